#include "waybill/WaybillSchema.h"

#include "platform/db/Database.h"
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
                database.execute(QStringLiteral("ALTER TABLE Basic_beizhu ADD COLUMN %1")
                                     .arg(printModeColumnDefinition(*carrier)));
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

    double layoutValue(const CarrierDefinition& carrier, const WaybillField& field, const QString& letter)
    {
        // What a save right after opening stores: a combo field's Left, Top and Width are its
        // box's (the proxy takes them at load), its Height the proxy's own.
        const BoxGeometry& box = field.design;
        if (letter == QLatin1String("X"))
            return box.left;
        if (letter == QLatin1String("Y"))
            return box.top;
        if (letter == QLatin1String("W"))
            return box.width;
        const ComboProxy* proxy = carrier.proxyFor(field.name);
        return proxy ? proxy->design.height : box.height;
    }

    // The loader reads by position, so the column order is the format: XY, the fields in layout
    // order, allup, a spare column, allleft. The spare column is a key the database fills in.
    void createLayoutTable(db::Database& database, const CarrierDefinition& carrier)
    {
        if (tableExists(database, carrier.layoutTable()))
            return;
        QStringList columns { QStringLiteral("XY TEXT") };
        QStringList names { QStringLiteral("XY") };
        for (const WaybillField& field : carrier.fields) {
            columns << quotedIdentifier(field.name) + QStringLiteral(" REAL");
            names << quotedIdentifier(field.name);
        }
        columns << QStringLiteral("allup REAL") << QStringLiteral("id INTEGER PRIMARY KEY")
                << QStringLiteral("allleft REAL");
        const QString table = quotedIdentifier(carrier.layoutTable());
        database.execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns.join(QStringLiteral(", "))));

        names << QStringLiteral("allup") << QStringLiteral("allleft");
        const QString parameters = QStringLiteral("?, ").repeated(names.size() - 1) + QStringLiteral("?");
        db::Statement insert = database.prepare(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(QStringLiteral(", ")), parameters));
        for (const QString& letter : layoutRowLetters()) {
            int index = 1;
            insert.bind(index++, letter);
            for (const WaybillField& field : carrier.fields)
                insert.bind(index++, layoutValue(carrier, field, letter));
            if (letter == QLatin1String("X")) {
                insert.bind(index++, 0.0);
                insert.bind(index++, 0.0);
            } else {
                insert.bindNull(index++);
                insert.bindNull(index++);
            }
            insert.exec();
            insert.reset();
        }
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

const QStringList& layoutRowLetters()
{
    static const QStringList letters = { QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("H"),
        QStringLiteral("W") };
    return letters;
}

QString quotedIdentifier(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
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
