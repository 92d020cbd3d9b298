#include "warehouse/masterdata/MasterTable.h"

#include "platform/Decimal.h"
#include "platform/db/Database.h"

#include <algorithm>
#include <charconv>
#include <limits>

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

MasterRows::MasterRows(int columnCount)
    : m_columns(static_cast<size_t>(std::max(0, columnCount)))
{
}

std::string_view MasterRows::listedUtf8(int row, int column) const
{
    if (row < 0 || row >= m_rowCount || column < 0 || column >= columnCount())
        return {};
    const Column& cells = m_columns[static_cast<size_t>(column)];
    const size_t end = cells.ends[static_cast<size_t>(row)];
    const size_t start = row == 0 ? 0 : cells.ends[static_cast<size_t>(row) - 1];
    return std::string_view(cells.bytes).substr(start, end - start);
}

QString MasterRows::listedText(int row, int column) const
{
    const std::string_view bytes = listedUtf8(row, column);
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString MasterRows::text(int row, int column) const
{
    if (!m_changed.empty() && row >= 0 && column >= 0 && column < columnCount()) {
        const auto changed = m_changed.find(static_cast<size_t>(row) * m_columns.size() + static_cast<size_t>(column));
        if (changed != m_changed.end())
            return changed->second;
    }
    return listedText(row, column);
}

QStringList MasterRows::row(int row) const
{
    QStringList texts;
    texts.reserve(columnCount());
    for (int column = 0; column < columnCount(); ++column)
        texts << text(row, column);
    return texts;
}

std::vector<QStringList> MasterRows::lists() const
{
    std::vector<QStringList> rows;
    rows.reserve(static_cast<size_t>(m_rowCount));
    for (int r = 0; r < m_rowCount; ++r)
        rows.push_back(row(r));
    return rows;
}

void MasterRows::reserve(size_t rows, const std::vector<size_t>& bytes)
{
    for (size_t c = 0; c < m_columns.size(); ++c) {
        m_columns[c].ends.reserve(rows);
        if (c < bytes.size())
            m_columns[c].bytes.reserve(bytes[c]);
    }
}

void MasterRows::appendCell(int column, std::string_view utf8)
{
    Column& cells = m_columns[static_cast<size_t>(column)];
    cells.bytes.append(utf8);
    cells.ends.push_back(cells.bytes.size());
}

void MasterRows::appendRow(const QStringList& texts)
{
    for (int column = 0; column < columnCount(); ++column) {
        const QByteArray utf8 = texts.value(column).toUtf8();
        appendCell(column, std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
    }
    endRow();
}

void MasterRows::setText(int row, int column, const QString& text)
{
    if (row < 0 || row >= m_rowCount || column < 0 || column >= columnCount())
        return;
    const size_t cell = static_cast<size_t>(row) * m_columns.size() + static_cast<size_t>(column);
    if (text == listedText(row, column))
        m_changed.erase(cell);
    else
        m_changed[cell] = text;
}

void appendDecimalText(std::string& out, qint64 units)
{
    // Decimal::toString: the plain number, four places without their trailing zeros.
    const quint64 magnitude = units < 0 ? 0 - static_cast<quint64>(units) : static_cast<quint64>(units);
    char digits[32];
    char* end = digits + sizeof digits;
    char* first = end;
    quint64 places = magnitude % platform::Decimal::UnitsPerOne;
    if (places != 0) {
        int shown = 4;
        while (places % 10 == 0) {
            places /= 10;
            --shown;
        }
        for (int i = 0; i < shown; ++i, places /= 10)
            *--first = static_cast<char>('0' + places % 10);
        *--first = '.';
    }
    quint64 whole = magnitude / platform::Decimal::UnitsPerOne;
    do {
        *--first = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (units < 0)
        *--first = '-';
    out.append(first, static_cast<size_t>(end - first));
}

namespace {

    void appendText(MasterRows& rows, int column, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        rows.appendCell(column, std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
    }

    // Adds the text shownText gives for the statement's current value in `c`, straight from the
    // engine's bytes for the values a master table holds; any other value goes through shownText.
    void appendShown(
        MasterRows& rows, int c, const MasterColumn& column, const db::Statement& query, std::string& scratch)
    {
        switch (query.columnType(c)) {
        case db::ColumnType::Null:
            rows.appendCell(c, column.kind == ColumnKind::Flag ? std::string_view("0") : std::string_view());
            return;
        case db::ColumnType::Integer: {
            const qint64 value = query.columnInt64(c);
            // The one number no Decimal holds is refused as shownText refuses it.
            if (column.kind == ColumnKind::Decimal && value == std::numeric_limits<qint64>::min())
                break;
            if (column.kind == ColumnKind::Flag) {
                rows.appendCell(c, value != 0 ? std::string_view("-1") : std::string_view("0"));
                return;
            }
            scratch.clear();
            if (column.kind == ColumnKind::Decimal) {
                appendDecimalText(scratch, value);
            } else {
                char digits[24];
                const auto written = std::to_chars(digits, digits + sizeof digits, value);
                scratch.append(digits, written.ptr);
            }
            rows.appendCell(c, scratch);
            return;
        }
        case db::ColumnType::Text:
            if (column.kind == ColumnKind::Text || column.kind == ColumnKind::Integer) {
                rows.appendCell(c, query.columnUtf8(c));
                return;
            }
            break;
        case db::ColumnType::Float:
        case db::ColumnType::Blob:
            break;
        }
        appendText(rows, c, shownText(column, query.columnValue(c)));
    }

    constexpr int SampledRows = 256;
    // Bounds on what is reserved ahead, whatever the rowids say: past them the columns grow as needed.
    constexpr size_t MostReservedRows = 2'000'000;
    constexpr size_t MostReservedBytes = 64u << 20;

    size_t rowsAtMost(db::Database& database, const MasterTable& table)
    {
        db::Statement query = database.prepare(QStringLiteral("SELECT max(rowid) FROM %1").arg(table.table));
        if (!query.step() || query.columnType(0) != db::ColumnType::Integer)
            return 0;
        const qint64 largest = query.columnInt64(0);
        return largest > 0 ? static_cast<size_t>(std::min<qint64>(largest, MostReservedRows)) : 0;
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
    const int count = static_cast<int>(table.columns.size());
    MasterRows result(count);
    // The largest rowid bounds the number of rows (found in the table's index alone): room for them
    // is reserved, and touched only as rows come, so no column is copied as it grows.
    const size_t expected = rowsAtMost(database, table);
    result.reserve(expected);
    db::Statement query = database.prepare(sql);
    std::string scratch;
    while (query.step()) {
        for (int c = 0; c < count; ++c)
            appendShown(result, c, table.columns[static_cast<size_t>(c)], query, scratch);
        result.endRow();
        if (result.rowCount() == SampledRows && expected > SampledRows) {
            // The texts' room from the first rows' share, with a quarter more.
            std::vector<size_t> bytes;
            for (int c = 0; c < count; ++c)
                bytes.push_back(
                    std::min(MostReservedBytes, result.columnBytes(c) / SampledRows * expected / 4 * 5 + 64));
            result.reserve(expected, bytes);
        }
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
            if (column.kind == ColumnKind::Decimal && !platform::plainQuantity(text))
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
