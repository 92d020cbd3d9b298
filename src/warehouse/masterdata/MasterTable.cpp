#include "warehouse/masterdata/MasterTable.h"

#include "platform/Decimal.h"
#include "platform/db/Database.h"
#include "warehouse/stock/StockService.h"

namespace warehouse {

CellRefused::CellRefused(const QString& text)
    : platform::Refusal(text, {}, platform::MessageIcon::Information)
{
}

bool HeaderSortAscending::flip(int position)
{
    if (position < 0 || position >= Positions)
        return true;
    m_flags[position] = !m_flags[position];
    return m_flags[position];
}

namespace {

    QString selectList(const MasterTable& table)
    {
        QStringList names;
        for (const MasterColumn& column : table.columns)
            names << column.name;
        return names.join(QLatin1Char(','));
    }

} // namespace

MasterRows listRows(
    db::Database& database, const MasterTable& table, const MasterOrder& order, const QString& defaultOrder)
{
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(selectList(table), table.table);
    if (order.column >= 0 && order.column < static_cast<int>(table.columns.size())) {
        sql += QStringLiteral(" ORDER BY %1 %2")
                   .arg(table.columns[static_cast<size_t>(order.column)].name,
                       order.ascending ? QStringLiteral("ASC") : QStringLiteral("DESC"));
    } else {
        sql += defaultOrder.isEmpty() ? QStringLiteral(" ORDER BY rowid") : QStringLiteral(" ORDER BY ") + defaultOrder;
    }
    MasterRows result;
    db::Statement query = database.prepare(sql);
    const int count = static_cast<int>(table.columns.size());
    while (query.step()) {
        QStringList row;
        row.reserve(count);
        for (int c = 0; c < count; ++c)
            row << shownText(table.columns[static_cast<size_t>(c)], query.columnValue(c));
        result.rows.push_back(std::move(row));
    }
    return result;
}

QVariant storedValue(const MasterColumn& column, const QString& text)
{
    switch (column.kind) {
    case ColumnKind::Text:
        return text;
    case ColumnKind::Flag:
        if (text.trimmed() == QStringLiteral("-1"))
            return 1;
        if (text.trimmed() == QStringLiteral("0") || text.isEmpty())
            return 0;
        throw CellRefused(column.caption + QStringLiteral("只能是-1或0!"));
    case ColumnKind::Integer:
    case ColumnKind::Decimal:
        if (text.trimmed().isEmpty())
            return {};
        try {
            const platform::Decimal value = platform::Decimal::fromText(text);
            // A limit is a stock quantity: what a document may hold, no sign, at most four places.
            if (column.kind == ColumnKind::Decimal && !plainQuantity(text))
                throw CellRefused(column.caption + QStringLiteral(" 请填写数值类型!"));
            if (column.kind == ColumnKind::Decimal)
                return QVariant::fromValue<qint64>(value.units());
            if (value != value.rounded(0))
                throw CellRefused(QStringLiteral("请输入有效数字！"));
            return QVariant::fromValue<qint64>(value.units() / platform::Decimal::UnitsPerOne);
        } catch (const platform::DecimalError&) {
            throw CellRefused(QStringLiteral("请输入有效数字！"));
        }
    }
    return text;
}

QString shownText(const MasterColumn& column, const QVariant& value)
{
    if (value.isNull())
        return column.kind == ColumnKind::Flag ? QStringLiteral("0") : QString();
    switch (column.kind) {
    case ColumnKind::Flag:
        return value.toLongLong() != 0 ? QStringLiteral("-1") : QStringLiteral("0");
    case ColumnKind::Decimal:
        return platform::Decimal::fromUnits(value.toLongLong()).toString();
    default:
        return value.toString();
    }
}

void storeRow(db::Database& database, const MasterTable& table, const QString& key, const QStringList& values)
{
    QVariantList params;
    QStringList names;
    for (size_t c = 0; c < table.columns.size(); ++c) {
        const MasterColumn& column = table.columns[c];
        if (!key.isEmpty() && static_cast<int>(c) == table.keyColumn)
            continue;
        names << column.name;
        params << storedValue(column, values.value(static_cast<qsizetype>(c)));
    }
    if (key.isEmpty()) {
        QStringList marks;
        for (qsizetype i = 0; i < names.size(); ++i)
            marks << QStringLiteral("?");
        db::exec(database,
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table.table, names.join(','), marks.join(',')),
            params);
        return;
    }
    QStringList sets;
    for (const QString& name : names)
        sets << name + QStringLiteral(" = ?");
    params << key;
    db::exec(database,
        QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
            .arg(table.table, sets.join(','), table.columns[static_cast<size_t>(table.keyColumn)].name),
        params);
}

int deleteRow(db::Database& database, const MasterTable& table, const QString& key)
{
    return db::exec(database,
        QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
            .arg(table.table, table.columns[static_cast<size_t>(table.keyColumn)].name),
        { key });
}

} // namespace warehouse
