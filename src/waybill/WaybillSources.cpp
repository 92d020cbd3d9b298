/*
 * Reads the texts that fill a waybill's boxes and stores the carrier's print mode. Names from the
 * carrier definition pass through quotedIdentifier into the SQL, while keys and modes are bound. A
 * look-up goes in steps: lookUpKeys gives the choices, lookUpRow reads the row of one key, and
 * rowTargets turns that row into box texts. rowTargets finds a value by its position in the
 * source's column list, so a row must keep the order columnList gave the SELECT.
 */
#include "waybill/WaybillSources.h"

#include "platform/Nz.h"
#include "platform/db/Database.h"
#include "waybill/WaybillSchema.h"

#include <QSet>

namespace waybill {

namespace {

    QString columnList(const QStringList& columns)
    {
        QStringList quoted;
        for (const QString& column : columns)
            quoted << quotedIdentifier(column);
        return quoted.join(QLatin1Char(','));
    }

    void addOnce(QStringList& names, QSet<QString>& seen, const QString& name)
    {
        // Blankness is tested on the trimmed text but names are compared as they stand, so "A" and
        // "A " both stay.
        if (trimBlanks(name).isEmpty() || seen.contains(name))
            return;
        seen.insert(name);
        names << name;
    }

} // namespace

std::optional<SenderDefaults> readSenderDefaults(db::Database& database)
{
    db::Statement row = database.prepare(QStringLiteral("SELECT * FROM Basic_beizhu LIMIT 1"));
    if (!row.step())
        return std::nullopt;
    SenderDefaults defaults;
    // Keyed by the names the result reports, so a print-mode column added for a new carrier is
    // read without a change here.
    for (int c = 0; c < row.columnCount(); ++c)
        defaults.columns.insert(row.columnName(c), NzStr(row.columnValue(c)));
    return defaults;
}

bool templateModeSelected(const SenderDefaults& defaults, const CarrierDefinition& carrier)
{
    return defaults.value(carrier.printModeColumn()) == TemplatePrintMode;
}

void storePrintMode(db::Database& database, const CarrierDefinition& carrier, bool templateMode)
{
    // No WHERE is needed, as the table's key admits only id 1.
    db::Statement update = database.prepare(
        QStringLiteral("UPDATE Basic_beizhu SET %1 = ?").arg(quotedIdentifier(carrier.printModeColumn())));
    update.bind(1, templateMode ? TemplatePrintMode : DirectPrintMode);
    update.exec();
}

QStringList senderNames(db::Database& database, const CarrierDefinition& carrier)
{
    QStringList names;
    QSet<QString> seen;
    db::Statement defaults = database.prepare(QStringLiteral("SELECT 寄件人姓名 FROM Basic_beizhu"));
    while (defaults.step())
        addOnce(names, seen, NzStr(defaults.columnValue(0)));
    // A sender-name field that is unknown or not stored has no column in the record table, and
    // selecting it would fail; only the default sender is offered then.
    const WaybillField* field = carrier.field(carrier.senderName.field);
    if (field && field->stored) {
        const QString column = quotedIdentifier(field->name);
        db::Statement recorded
            = database.prepare(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %1 IS NOT NULL ORDER BY %1")
                                   .arg(column, quotedIdentifier(carrier.recordTable())));
        while (recorded.step())
            addOnce(names, seen, NzStr(recorded.columnValue(0)));
    }
    return names;
}

QStringList lookUpKeys(db::Database& database, const RowSource& lookUp)
{
    const QString key = quotedIdentifier(lookUp.keyColumn);
    db::Statement rows = database.prepare(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %1 IS NOT NULL ORDER BY %1")
                                              .arg(key, quotedIdentifier(lookUp.table)));
    QStringList keys;
    QSet<QString> seen;
    // DISTINCT has already dropped equal values; addOnce also drops blank ones and those that
    // become equal only as text.
    while (rows.step())
        addOnce(keys, seen, NzStr(rows.columnValue(0)));
    return keys;
}

std::optional<QStringList> lookUpRow(db::Database& database, const RowSource& lookUp, const QString& key)
{
    db::Statement rows = database.prepare(
        QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %3 = ?")
            .arg(columnList(lookUp.columns), quotedIdentifier(lookUp.table), quotedIdentifier(lookUp.keyColumn)));
    rows.bind(1, key);
    if (!rows.step())
        return std::nullopt;
    QStringList row;
    for (int c = 0; c < rows.columnCount(); ++c)
        row << NzStr(rows.columnValue(c));
    return row;
}

QString pickerStatement(const RowSource& picker)
{
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(columnList(picker.columns), quotedIdentifier(picker.table));
    if (!picker.orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + quotedIdentifier(picker.orderBy);
    return sql;
}

std::vector<std::pair<QString, QString>> rowTargets(
    const CarrierDefinition& carrier, const RowSource& source, const QStringList& row)
{
    // Compares addresses, not contents: the source must be the carrier's own contentsPicker
    // object, since a copy of it would get plain column texts.
    const bool madeContents
        = carrier.contentsPicker && &source == &*carrier.contentsPicker && bool(carrier.hooks.contentsText);
    std::vector<std::pair<QString, QString>> targets;
    for (const ColumnTarget& target : source.targets) {
        if (madeContents && target.field == source.trigger) {
            const QString text = carrier.hooks.contentsText(row);
            // A null text gives the box no entry at all, while an empty one that is not null is
            // passed on.
            if (!text.isNull())
                targets.emplace_back(target.field, text);
            continue;
        }
        // indexOf gives -1 for a column the source does not select, and the row may be shorter
        // than the list; both give a null text instead of a read out of range.
        const qsizetype at = source.columns.indexOf(target.column);
        targets.emplace_back(target.field, at >= 0 && at < row.size() ? row.at(at) : QString());
    }
    return targets;
}

} // namespace waybill
