#pragma once

namespace db {
class Database;
}

namespace shell {

// Registers every subsystem's tables with the database layer, in a fixed order. Called once
// before the shared connection opens (and by the test fixtures).
void registerAllSchemas();

// The tables the shell owns: the user table 用户管理 and the settings tables.
void createShellTables(db::Database& db);
void seedShellTables(db::Database& db);

} // namespace shell
