#include "warehouse/masterdata/MasterTable.h"

#include "platform/Decimal.h"
#include "platform/db/Database.h"
#include "platform/db/LoadedRow.h"
#include "report/ListFiller.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>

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
    : m_texts(std::max(0, columnCount))
    , m_inexact(static_cast<size_t>(std::max(0, columnCount)), false)
{
}

std::string_view MasterRows::listedUtf8(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return m_texts.utf8(stored(row), column);
}

QString MasterRows::listedText(int row, int column) const
{
    if (!m_restored.empty() && row >= 0 && row < rowCount() && column >= 0 && column < columnCount()) {
        const auto restored = m_restored.find(stored(row));
        if (restored != m_restored.end())
            return restored->second.value(column);
    }
    const std::string_view bytes = listedUtf8(row, column);
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString MasterRows::text(int row, int column) const
{
    if (!m_changed.empty() && row >= 0 && row < rowCount() && column >= 0 && column < columnCount()) {
        const auto changed = m_changed.find(
            static_cast<size_t>(stored(row)) * static_cast<size_t>(columnCount()) + static_cast<size_t>(column));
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
    rows.reserve(static_cast<size_t>(rowCount()));
    for (int r = 0; r < rowCount(); ++r)
        rows.push_back(row(r));
    return rows;
}

void MasterRows::appendCell(int column, std::string_view utf8, platform::ValueKind kind, bool exact)
{
    m_texts.appendUtf8(column, utf8);
    m_kinds.push_back(kind);
    if (!exact)
        m_inexact[static_cast<size_t>(column)] = true;
}

void MasterRows::endRow(qint64 rowid)
{
    m_texts.endRow();
    m_rowids.push_back(rowid);
    m_order.push_back(static_cast<int>(m_order.size()));
}

void MasterRows::reserve(size_t rows)
{
    m_kinds.reserve(rows * static_cast<size_t>(columnCount()));
    m_rowids.reserve(rows);
    m_order.reserve(rows);
}

void MasterRows::appendRow(const QStringList& texts)
{
    for (int column = 0; column < columnCount(); ++column) {
        const QByteArray utf8 = texts.value(column).toUtf8();
        appendCell(column, std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
    }
    endRow(0);
    m_appendedTexts = true;
}

void MasterRows::setText(int row, int column, const QString& text)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    const size_t cell
        = static_cast<size_t>(stored(row)) * static_cast<size_t>(columnCount()) + static_cast<size_t>(column);
    if (text == listedText(row, column))
        m_changed.erase(cell);
    else
        m_changed[cell] = text;
}

void MasterRows::setListed(int row, const QStringList& texts)
{
    if (row < 0 || row >= rowCount())
        return;
    for (int column = 0; column < columnCount(); ++column)
        m_changed.erase(
            static_cast<size_t>(stored(row)) * static_cast<size_t>(columnCount()) + static_cast<size_t>(column));
    m_restored[stored(row)] = texts;
}

namespace {

    template <typename T> int threeWay(const T& a, const T& b) { return a < b ? -1 : (b < a ? 1 : 0); }

    // SQLite's NOCASE: the bytes with A-Z read as a-z, then the shorter first.
    int compareNoCase(std::string_view a, std::string_view b)
    {
        const size_t common = std::min(a.size(), b.size());
        for (size_t i = 0; i < common; ++i) {
            const auto fold = [](char c) {
                const auto byte = static_cast<unsigned char>(c);
                return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
            };
            const unsigned char x = fold(a[i]);
            const unsigned char y = fold(b[i]);
            if (x != y)
                return x < y ? -1 : 1;
        }
        return threeWay(a.size(), b.size());
    }

    // The whole number a listed number cell's text stands for: a Decimal column's in units, a
    // flag's as 1 or 0, any other as written.
    qint64 listedNumber(std::string_view text, ColumnKind kind)
    {
        if (kind == ColumnKind::Flag)
            return text == "0" ? 0 : 1;
        if (kind == ColumnKind::Decimal)
            return platform::Decimal::fromText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())))
                .units();
        qint64 value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    }

} // namespace

bool MasterRows::sortListed(int column, ColumnKind kind, bool ascending, bool noCase)
{
    if (column < 0 || column >= columnCount() || m_inexact[static_cast<size_t>(column)] || m_appendedTexts
        || !m_changed.empty() || !m_restored.empty())
        return false;
    // Each row's sort key once: its kind's rank, its number or its bytes, its rowid.
    struct Key {
        int rank;
        qint64 number;
        std::string_view text;
        qint64 rowid;
    };
    const size_t count = m_rowids.size();
    const auto columns = static_cast<size_t>(columnCount());
    std::vector<Key> keys(count);
    for (size_t r = 0; r < count; ++r) {
        const platform::ValueKind cellKind = m_kinds[r * columns + static_cast<size_t>(column)];
        const std::string_view text = m_texts.utf8(static_cast<qsizetype>(r), column);
        Key& key = keys[r];
        key.rank = platform::orderRank(cellKind);
        key.number = cellKind == platform::ValueKind::Integer ? listedNumber(text, kind) : 0;
        key.text = cellKind == platform::ValueKind::Integer ? std::string_view() : text;
        key.rowid = m_rowids[r];
    }
    const auto compare = [&](const Key& a, const Key& b) {
        if (a.rank != b.rank)
            return threeWay(a.rank, b.rank);
        if (a.number != b.number)
            return threeWay(a.number, b.number);
        return noCase ? compareNoCase(a.text, b.text) : a.text.compare(b.text);
    };
    std::sort(m_order.begin(), m_order.end(), [&](int a, int b) {
        const Key& x = keys[static_cast<size_t>(a)];
        const Key& y = keys[static_cast<size_t>(b)];
        const int order = compare(x, y);
        if (order != 0)
            return ascending ? order < 0 : order > 0;
        return x.rowid < y.rowid;
    });
    return true;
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

    // Adds the text shownText gives for the statement's current value in `c`, straight from the
    // engine's bytes for the values a master table holds; any other value goes through shownText,
    // and its text may not give the value back.
    void appendShown(
        MasterRows& rows, int c, const MasterColumn& column, const db::Statement& query, std::string& scratch)
    {
        using platform::ValueKind;
        ValueKind kind = ValueKind::Text;
        switch (query.columnType(c)) {
        case db::ColumnType::Null:
            rows.appendCell(
                c, column.kind == ColumnKind::Flag ? std::string_view("0") : std::string_view(), ValueKind::Null);
            return;
        case db::ColumnType::Integer: {
            kind = ValueKind::Integer;
            const qint64 value = query.columnInt64(c);
            // The one number no Decimal holds is refused as shownText refuses it.
            if (column.kind == ColumnKind::Decimal && value == std::numeric_limits<qint64>::min())
                break;
            if (column.kind == ColumnKind::Flag) {
                rows.appendCell(
                    c, value != 0 ? std::string_view("-1") : std::string_view("0"), kind, value == 0 || value == 1);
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
            rows.appendCell(c, scratch, kind);
            return;
        }
        case db::ColumnType::Text:
            if (column.kind == ColumnKind::Text || column.kind == ColumnKind::Integer) {
                rows.appendCell(c, query.columnUtf8(c));
                return;
            }
            break;
        case db::ColumnType::Float:
            kind = ValueKind::Float;
            break;
        case db::ColumnType::Blob:
            kind = ValueKind::Blob;
            break;
        }
        const QByteArray utf8 = shownText(column, query.columnValue(c)).toUtf8();
        rows.appendCell(c, std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), kind, false);
    }

} // namespace

MasterRows listRows(
    db::Database& database, const MasterTable& table, const MasterOrder& order, const QString& defaultOrder)
{
    QString sql = QStringLiteral("SELECT %1, rowid FROM %2").arg(selectList(table), table.table);
    if (order.column >= 0 && order.column < static_cast<int>(table.columns.size())) {
        sql += QStringLiteral(" ORDER BY %1 %2")
                   .arg(table.columns[static_cast<size_t>(order.column)].name,
                       order.ascending ? QStringLiteral("ASC") : QStringLiteral("DESC"));
    } else {
        sql += defaultOrder.isEmpty() ? QStringLiteral(" ORDER BY rowid") : QStringLiteral(" ORDER BY ") + defaultOrder;
    }
    const int count = static_cast<int>(table.columns.size());
    MasterRows result(count);
    // The texts grow by chunks and copy nothing as they grow; the kinds and keys take room for the
    // rows the largest rowid allows for.
    result.reserve(static_cast<size_t>(report::rowBound(database, table.table)));
    db::Statement query = database.prepare(sql);
    std::string scratch;
    while (query.step()) {
        for (int c = 0; c < count; ++c)
            appendShown(result, c, table.columns[static_cast<size_t>(c)], query, scratch);
        result.endRow(query.columnInt64(count));
    }
    return result;
}

namespace {

    QString quotedName(QString name)
    {
        return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    }

    // Whether an index of `table` starts with `column`.
    bool leadsAnIndex(db::Database& database, const QString& table, const QString& column)
    {
        QStringList indexes;
        db::Statement list = database.prepare(QStringLiteral("PRAGMA index_list(%1)").arg(quotedName(table)));
        while (list.step())
            indexes << list.columnText(1);
        for (const QString& index : indexes) {
            db::Statement info = database.prepare(QStringLiteral("PRAGMA index_info(%1)").arg(quotedName(index)));
            if (info.step() && info.columnText(2) == column)
                return true;
        }
        return false;
    }

} // namespace

bool sortListedRows(db::Database& database, const MasterTable& table, MasterRows& rows, const MasterOrder& order)
{
    if (order.column < 0 || order.column >= static_cast<int>(table.columns.size()))
        return false;
    const MasterColumn& column = table.columns[static_cast<size_t>(order.column)];
    const std::optional<QString> collation = database.columnCollation(table.table, column.name);
    if (!collation)
        return false;
    const bool noCase = collation->compare(QLatin1String("NOCASE"), Qt::CaseInsensitive) == 0;
    if (!noCase && collation->compare(QLatin1String("BINARY"), Qt::CaseInsensitive) != 0)
        return false;
    if (leadsAnIndex(database, table.table, column.name))
        return false;
    return rows.sortListed(order.column, column.kind, order.ascending, noCase);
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

db::LoadedRow listedRow(const MasterTable& table, const QStringList& listed)
{
    db::RowShape shape;
    shape.table = table.table;
    shape.keyColumn = table.columns[static_cast<size_t>(table.keyColumn)].name;
    for (const MasterColumn& column : table.columns)
        shape.columns << column.name;
    // The grid lists each value as shownText shows it, a quantity in units as its decimal text.
    shape.shown = [columns = table.columns](int column, const QVariant& value) {
        return shownText(columns[static_cast<size_t>(column)], value);
    };
    return { std::move(shape), listed.value(table.keyColumn), listed };
}

void storeRow(db::Database& database, const MasterTable& table, const QString& key, const QStringList& values,
    const QStringList& listed)
{
    db::Transaction transaction(database);
    if (!key.isEmpty() && !listed.isEmpty())
        listedRow(table, listed).require(database);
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
        transaction.commit();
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
    transaction.commit();
}

int deleteRow(db::Database& database, const MasterTable& table, const QString& key)
{
    return db::exec(database,
        QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
            .arg(table.table, table.columns[static_cast<size_t>(table.keyColumn)].name),
        { key });
}

} // namespace warehouse
