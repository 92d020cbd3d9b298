#include "waybill/WaybillSchema.h"

#include "platform/db/Database.h"
#include "waybill/LayoutTable.h"
#include "waybill/carriers/Carriers.h"

#include <QSet>

namespace waybill {

namespace {

    bool tableExists(db::Database& database, const QString& table)
    {
        return db::scalar(database,
            QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"), { table })
            .has_value();
    }

    QSet<QString> columnsOf(db::Database& database, const QString& table)
    {
        QSet<QString> columns;
        db::Statement info = database.prepare(QStringLiteral("PRAGMA table_info(%1)").arg(quotedIdentifier(table)));
        while (info.step())
            columns.insert(info.columnText(1).toLower());
        return columns;
    }

    QString textLiteral(const QString& text)
    {
        // Only for the fixed default texts of the column definitions, which take no parameters.
        QString quoted = text;
        quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QLatin1Char('\'') + quoted + QLatin1Char('\'');
    }

    QString printModeColumnDefinition(const CarrierDefinition& carrier)
    {
        return quotedIdentifier(carrier.printModeColumn()) + QStringLiteral(" TEXT DEFAULT ")
            + textLiteral(DirectPrintMode);
    }

    // One row, made with the table: every sender text empty and every carrier printing directly.
    // The key admits only 1, and a trigger refuses deleting it, so the row can be neither doubled
    // nor lost; every reader and writer takes this row.
    void createSenderDefaults(db::Database& database, const std::vector<const CarrierDefinition*>& carriers)
    {
        if (!tableExists(database, QStringLiteral("Basic_beizhu"))) {
            QStringList columns { QStringLiteral("id INTEGER PRIMARY KEY NOT NULL DEFAULT 1 CHECK (id = 1)") };
            for (const QString& column : senderDefaultColumns())
                columns << quotedIdentifier(column) + QStringLiteral(" TEXT DEFAULT ''");
            for (const CarrierDefinition* carrier : carriers)
                columns << printModeColumnDefinition(*carrier);
            database.execute(QStringLiteral("CREATE TABLE Basic_beizhu (%1)").arg(columns.join(QStringLiteral(", "))));
            database.execute(QStringLiteral("INSERT INTO Basic_beizhu (id) VALUES (1)"));
        } else {
            // A carrier added since the file was made brings its print-mode column.
            const QSet<QString> existing = columnsOf(database, QStringLiteral("Basic_beizhu"));
            for (const CarrierDefinition* carrier : carriers) {
                if (existing.contains(carrier->printModeColumn().toLower()))
                    continue;
                database.execute(
                    QStringLiteral("ALTER TABLE Basic_beizhu ADD COLUMN %1").arg(printModeColumnDefinition(*carrier)));
            }
        }
        database.execute(QStringLiteral("CREATE TRIGGER IF NOT EXISTS Basic_beizhu_keeps_its_row"
                                        " BEFORE DELETE ON Basic_beizhu"
                                        " BEGIN SELECT RAISE(ABORT, 'Basic_beizhu keeps its one row'); END"));
    }

    void createRecordTable(db::Database& database, const CarrierDefinition& carrier)
    {
        QStringList columns { QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT"), QStringLiteral("jilutime TEXT") };
        for (const QString& field : carrier.storedFields())
            columns << quotedIdentifier(field) + QStringLiteral(" TEXT");
        const QString table = quotedIdentifier(carrier.recordTable());
        database.execute(
            QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(table, columns.join(QStringLiteral(", "))));
        // The records query lists and deletes by print time.
        database.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (jilutime)")
                             .arg(quotedIdentifier(carrier.recordTable() + QStringLiteral("_jilutime")), table));
    }

    // The column order of the shop's files: XY, the fields in layout order, allup, a spare column,
    // allleft. The spare column is a key the database fills in. The rows start with the created
    // geometry and no offsets: what a save right after opening stores, a combo field's Height being
    // its proxy's own.
    void createLayoutTable(db::Database& database, const CarrierDefinition& carrier)
    {
        if (tableExists(database, carrier.layoutTable()))
            return;
        QStringList columns { QStringLiteral("XY TEXT") };
        for (const WaybillField& field : carrier.fields)
            columns << quotedIdentifier(field.name) + QStringLiteral(" REAL");
        columns << QStringLiteral("allup REAL") << QStringLiteral("id INTEGER PRIMARY KEY")
                << QStringLiteral("allleft REAL");
        database.execute(QStringLiteral("CREATE TABLE %1 (%2)")
                             .arg(quotedIdentifier(carrier.layoutTable()), columns.join(QStringLiteral(", "))));

        QHash<QString, BoxGeometry> boxes;
        for (const WaybillField& field : carrier.fields) {
            BoxGeometry box = field.design;
            if (const ComboProxy* proxy = carrier.proxyFor(field.name))
                box.height = proxy->design.height;
            boxes.insert(field.name, box);
        }
        insertLayoutRows(database, carrier, boxes, 0.0, 0.0);
    }

} // namespace

const QStringList& senderDefaultColumns()
{
    static const QStringList columns = { QStringLiteral("jjbeizhu1"), QStringLiteral("jjbeizhu2"),
        QStringLiteral("jjbeizhu3"), QStringLiteral("jjbeizhu4"), QStringLiteral("寄件人姓名"),
        QStringLiteral("寄件人电话"), QStringLiteral("省徵"), QStringLiteral("市"), QStringLiteral("区镇"),
        QStringLiteral("单位地址"), QStringLiteral("单位名称"), QStringLiteral("邮编"), QStringLiteral("手机") };
    return columns;
}

void createWaybillTablesFor(db::Database& database, const std::vector<const CarrierDefinition*>& carriers)
{
    createSenderDefaults(database, carriers);
    for (const CarrierDefinition* carrier : carriers) {
        createRecordTable(database, *carrier);
        createLayoutTable(database, *carrier);
    }
}

void createWaybillTables(db::Database& database) { createWaybillTablesFor(database, carriers::allCarriers()); }

} // namespace waybill
