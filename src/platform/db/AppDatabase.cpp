#include "platform/db/AppDatabase.h"

#include "platform/DataFolder.h"
#include "platform/db/ModuleMain.h"

#include <QFileInfo>
#include <vector>

namespace db {

namespace {
std::vector<SchemaPart>& registry()
{
    static std::vector<SchemaPart> parts;
    return parts;
}
} // namespace

QByteArray databaseKey() { return QByteArrayLiteral("kx7351"); }

QString databasePath() { return platform::dataPath(QStringLiteral("Vezaz.db")); }

void registerSchema(SchemaPart part)
{
    for (const SchemaPart& existing : registry()) {
        if (qstrcmp(existing.name, part.name) == 0)
            return;
    }
    registry().push_back(std::move(part));
}

void clearSchemaRegistry() { registry().clear(); }

std::unique_ptr<Database> openDatabase(const QString& path)
{
    const bool fresh = !QFileInfo::exists(path) || QFileInfo(path).size() == 0;
    auto database = std::make_unique<Database>(path, databaseKey());
    Transaction tx(*database);
    for (const SchemaPart& part : registry()) {
        if (part.createTables)
            part.createTables(*database);
    }
    if (fresh) {
        for (const SchemaPart& part : registry()) {
            if (part.seedFreshDatabase)
                part.seedFreshDatabase(*database);
        }
    }
    tx.commit();
    return database;
}

void openAppConnection()
{
    AppConnectionString = databasePath();
    AppConnection = openDatabase(AppConnectionString);
    ConnOpened = true;
}

void closeAppConnection() { AppConnection.reset(); }

std::unique_ptr<Database> openOtherConnection(const QString& path, Database::Mode mode)
{
    return std::make_unique<Database>(path, databaseKey(), mode);
}

} // namespace db
