/*
 * Reads and writes a carrier's layout table, turning box geometry kept by field into one row per
 * letter and back. Reading fetches each letter's row separately, so a missing row leaves just its
 * own part of the result unset. Saving checks both offsets first, then deletes the old rows and
 * inserts the new ones inside one transaction. Fields are matched to columns by name in both
 * directions.
 */
#include "waybill/LayoutTable.h"

#include "platform/Nz.h"
#include "platform/Refusal.h"
#include "platform/db/Database.h"
#include "waybill/PrintOffsets.h"
#include "waybill/WaybillTableNames.h"

#include <QStringList>

#include <cmath>

namespace waybill {

namespace {

    const QString OffsetTitle = QStringLiteral("操作无效报告");

    // One row as read. The offsets are filled for the letter X alone and stay unset for the
    // others.
    struct LetterRow {
        LayoutRow values;
        std::optional<QString> allup;
        std::optional<QString> allleft;
    };

    QString offsetText(const QVariant& value) { return value.isNull() ? QStringLiteral("0") : NzStr(value); }

    std::optional<LetterRow> readLetter(db::Database& database, const CarrierDefinition& carrier, const QString& letter)
    {
        // A table name cannot be a bound parameter, so it goes into the text as a quoted
        // identifier, while the letter is bound.
        db::Statement row = database.prepare(QStringLiteral("SELECT * FROM %1 WHERE XY = ? ORDER BY rowid LIMIT 1")
                                                 .arg(quotedIdentifier(carrier.layoutTable())));
        row.bind(1, letter);
        if (!row.step())
            return std::nullopt;
        // Column names are lowered here and field names at the lookup, so a difference in case
        // does not lose a field.
        QHash<QString, int> columns;
        for (int c = 0; c < row.columnCount(); ++c)
            columns.insert(row.columnName(c).toLower(), c);
        LetterRow result;
        for (const WaybillField& field : carrier.fields) {
            const int c = columns.value(field.name.toLower(), -1);
            if (c < 0)
                continue;
            const QVariant value = row.columnValue(c);
            bool number = false;
            const double d = value.toDouble(&number);
            // The finite test is needed besides the conversion, because a text such as "inf" or
            // "nan" converts successfully.
            if (!value.isNull() && number && std::isfinite(d))
                result.values.insert(field.name, d);
        }
        if (letter == QLatin1String("X")) {
            const int up = columns.value(QStringLiteral("allup"), -1);
            const int left = columns.value(QStringLiteral("allleft"), -1);
            // A table without the offset column reads as "0", the same as a Null in it.
            result.allup = up >= 0 ? offsetText(row.columnValue(up)) : QStringLiteral("0");
            result.allleft = left >= 0 ? offsetText(row.columnValue(left)) : QStringLiteral("0");
        }
        return result;
    }

    // The offset as stored: Null for an empty box, else the number the box spells.
    QVariant storedOffset(const QString& text, OffsetAxis axis)
    {
        // Tested before trimming: a box holding only blanks is not empty here, goes on to
        // offsetTwips() and is refused there.
        if (text.isEmpty())
            return {};
        try {
            // Called for its checks, and the twips are dropped. For "2.5" it works out 120, yet
            // 2.5 is what gets stored, since the table keeps millimetres.
            offsetTwips(text, axis);
        } catch (const OffsetRefused& refused) {
            throw platform::Refusal(refused.description(), OffsetTitle, platform::MessageIcon::Exclamation);
        }
        return text.trimmed().toDouble();
    }

    double letterValue(const BoxGeometry& box, const QString& letter)
    {
        if (letter == QLatin1String("X"))
            return box.left;
        if (letter == QLatin1String("Y"))
            return box.top;
        if (letter == QLatin1String("H"))
            return box.height;
        // Reached by W, and by any letter not tested above, so a new row letter needs a test of
        // its own.
        return box.width;
    }

} // namespace

StoredLayout readLayout(db::Database& database, const CarrierDefinition& carrier)
{
    StoredLayout layout;
    if (auto x = readLetter(database, carrier, QStringLiteral("X"))) {
        layout.left = x->values;
        layout.allup = x->allup;
        layout.allleft = x->allleft;
    }
    if (auto y = readLetter(database, carrier, QStringLiteral("Y")))
        layout.top = y->values;
    if (auto h = readLetter(database, carrier, QStringLiteral("H")))
        layout.height = h->values;
    if (auto w = readLetter(database, carrier, QStringLiteral("W")))
        layout.width = w->values;
    return layout;
}

void saveLayout(db::Database& database, const CarrierDefinition& carrier, const LayoutToSave& layout)
{
    const QVariant allup = storedOffset(layout.allup, OffsetAxis::Vertical);
    const QVariant allleft = storedOffset(layout.allleft, OffsetAxis::Horizontal);

    // Opened after both offsets have passed, and covering the delete as well as the inserts.
    db::Transaction transaction(database);
    database.execute(QStringLiteral("DELETE FROM %1").arg(quotedIdentifier(carrier.layoutTable())));
    insertLayoutRows(database, carrier, layout.boxes, allup, allleft);
    transaction.commit();
}

void insertLayoutRows(db::Database& database, const CarrierDefinition& carrier,
    const QHash<QString, BoxGeometry>& boxes, const QVariant& allup, const QVariant& allleft)
{
    // This order of names is the order in which the values are bound below, so the two must change
    // together. With 10 fields there are 13 names: XY, the fields and the two offsets, giving 12
    // times "?, " and a final "?".
    QStringList names { QStringLiteral("XY") };
    for (const WaybillField& field : carrier.fields)
        names << quotedIdentifier(field.name);
    names << QStringLiteral("allup") << QStringLiteral("allleft");
    const QString parameters = QStringLiteral("?, ").repeated(names.size() - 1) + QStringLiteral("?");
    db::Statement insert = database.prepare(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(quotedIdentifier(carrier.layoutTable()), names.join(QStringLiteral(", ")), parameters));
    for (const QString& letter : layoutRowLetters()) {
        int index = 1;
        insert.bind(index++, letter);
        for (const WaybillField& field : carrier.fields)
            insert.bind(index++, letterValue(boxes.value(field.name, field.design), letter));
        const bool x = letter == QLatin1String("X");
        insert.bind(index++, x ? allup : QVariant());
        insert.bind(index++, x ? allleft : QVariant());
        insert.exec();
        // The one prepared statement serves all the rows and has to be reset before it is bound
        // again.
        insert.reset();
    }
}

} // namespace waybill
