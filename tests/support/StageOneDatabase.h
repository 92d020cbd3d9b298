#pragma once

#include <QString>

namespace testsupport {

// A database file as the program's first release left it: 1 KiB pages, no schema version
// (user_version 0), the tables of that release with the admin user, in write-ahead-log mode.
void makeStageOneDatabase(const QString& path);

// Every row of every table, as text, table by table: for checking that a copy lost nothing.
QStringList allRows(const QString& path);

} // namespace testsupport
