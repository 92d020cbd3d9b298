#include "platform/select/PickList.h"

#include "platform/Nz.h"
#include "platform/db/AppDatabase.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace selection {

namespace {

    // The classes an ascending ORDER BY puts one after the other.
    enum class ValueClass { Null, Number, Text, Blob };

    ValueClass classOf(const QVariant& value)
    {
        if (value.isNull())
            return ValueClass::Null;
        switch (value.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::Double:
            return ValueClass::Number;
        case QMetaType::QByteArray:
            return ValueClass::Blob;
        default:
            return ValueClass::Text;
        }
    }

    template <typename T> int threeWay(const T& a, const T& b) { return a < b ? -1 : (b < a ? 1 : 0); }

    int compareNumbers(const QVariant& a, const QVariant& b)
    {
        if (a.typeId() != QMetaType::Double && b.typeId() != QMetaType::Double)
            return threeWay(a.toLongLong(), b.toLongLong());
        return threeWay(a.toDouble(), b.toDouble());
    }

} // namespace

PickAnswer answerFromRow(const QStringList& texts)
{
    PickAnswer answer;
    QString* results[] = { &answer.result1, &answer.result2, &answer.result3, &answer.result4, &answer.result5 };
    for (qsizetype k = 0; k < texts.size() && k < 5; ++k)
        *results[k] = texts.at(k);
    return answer;
}

PickTypeCode pickTypeCode(const QString& declaredType)
{
    const QString type = declaredType.toUpper();
    if (type.contains(QLatin1String("INT")))
        return PickTypeCode::WholeNumber;
    if (type.contains(QLatin1String("DATE")) || type.contains(QLatin1String("TIME")))
        return PickTypeCode::DateTime;
    return PickTypeCode::Other;
}

std::vector<int> pickColumnWidthsTwips(const std::vector<PickColumn>& columns)
{
    if (columns.size() == 3)
        return { 1000, 1500, 8000 };
    const int factor = columns.size() <= 2 ? 600 : 60;
    std::vector<int> widths;
    widths.reserve(columns.size());
    for (const PickColumn& column : columns) {
        const auto characters = static_cast<int>(column.name.toUcs4().size());
        widths.push_back(characters * factor + static_cast<int>(column.type));
    }
    return widths;
}

int comparePickValues(const QVariant& a, const QVariant& b)
{
    const ValueClass ca = classOf(a);
    const ValueClass cb = classOf(b);
    if (ca != cb)
        return threeWay(ca, cb);
    switch (ca) {
    case ValueClass::Null:
        return 0;
    case ValueClass::Number:
        return compareNumbers(a, b);
    case ValueClass::Blob:
        return threeWay(a.toByteArray(), b.toByteArray());
    case ValueClass::Text:
        break;
    }
    return threeWay(QString::compare(a.toString(), b.toString()), 0);
}

namespace {

    bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

    // The code point of the well-formed UTF-8 sequence at `at` (as QString::fromUtf8 reads it: no
    // overlong forms, no surrogates, nothing past U+10FFFF), or -1 for anything else.
    char32_t decodeAt(std::string_view text, size_t at)
    {
        if (at >= text.size())
            return char32_t(-1);
        const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
        const unsigned char lead = byte(at);
        size_t length = 0;
        char32_t code = 0;
        char32_t least = 0;
        if (lead < 0x80)
            return lead;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
            least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
            least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
            least = 0x10000;
        } else {
            return char32_t(-1);
        }
        if (at + length > text.size())
            return char32_t(-1);
        for (size_t i = 1; i < length; ++i) {
            if (!isContinuation(byte(at + i)))
                return char32_t(-1);
            code = (code << 6) | (byte(at + i) & 0x3F);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return char32_t(-1);
        return code;
    }

    size_t sequenceLength(char32_t code) { return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4; }

    // The first UTF-16 unit of a code point, and the code point: the order QString::compare gives
    // two differing code points at the same place.
    std::pair<char32_t, char32_t> utf16Order(char32_t code)
    {
        return { code < 0x10000 ? code : 0xD800 + ((code - 0x10000) >> 10), code };
    }

    int compareAsQStrings(std::string_view a, std::string_view b)
    {
        return threeWay(QString::compare(QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size())),
                            QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size()))),
            0);
    }

    // Two UTF-8 texts in the order QString::compare gives them as UTF-16: byte order, except where
    // a code point past U+FFFF (a surrogate pair in UTF-16) meets one from U+E000 to U+FFFF.
    // Bytes that are no well-formed UTF-8 where the texts part are compared as QStrings.
    int compareUtf8AsUtf16(std::string_view a, std::string_view b)
    {
        // QString::fromUtf8 drops a byte-order mark at the start: such a text is compared as it reads.
        constexpr std::string_view Bom = "\xEF\xBB\xBF";
        if (a.starts_with(Bom) || b.starts_with(Bom))
            return compareAsQStrings(a, b);
        const size_t common = std::min(a.size(), b.size());
        size_t at = 0;
        while (at < common && a[at] == b[at])
            ++at;
        if (at == common) {
            if (a.size() == b.size())
                return 0;
            // One is the other's beginning: shorter first, when it ends on a whole code point.
            const std::string_view shorter = a.size() < b.size() ? a : b;
            const std::string_view longer = a.size() < b.size() ? b : a;
            bool whole = common == 0;
            if (!whole) {
                size_t lead = common - 1;
                while (lead > 0 && common - lead < 4 && isContinuation(static_cast<unsigned char>(shorter[lead])))
                    --lead;
                const char32_t last = decodeAt(shorter, lead);
                whole = last != char32_t(-1) && lead + sequenceLength(last) == common;
            }
            if (!whole || isContinuation(static_cast<unsigned char>(longer[common])))
                return compareAsQStrings(a, b);
            return a.size() < b.size() ? -1 : 1;
        }
        size_t start = at;
        while (start > 0 && at - start < 3
            && (isContinuation(static_cast<unsigned char>(a[start]))
                || isContinuation(static_cast<unsigned char>(b[start]))))
            --start;
        const char32_t codeA = decodeAt(a, start);
        const char32_t codeB = decodeAt(b, start);
        if (codeA == char32_t(-1) || codeB == char32_t(-1) || codeA == codeB)
            return compareAsQStrings(a, b);
        return threeWay(utf16Order(codeA), utf16Order(codeB));
    }

} // namespace

PickCells::PickCells(int columnCount)
    : m_bytes(std::max(0, columnCount))
    , m_kinds(static_cast<size_t>(std::max(0, columnCount)))
{
}

PickCells::Kind PickCells::kind(int row, int column) const
{
    return m_kinds[static_cast<size_t>(column)][static_cast<size_t>(row)];
}

qint64 PickCells::integer(int row, int column) const
{
    qint64 value = 0;
    const std::string_view stored = bytes(row, column);
    std::memcpy(&value, stored.data(), std::min(stored.size(), sizeof value));
    return value;
}

double PickCells::real(int row, int column) const
{
    double value = 0;
    const std::string_view stored = bytes(row, column);
    std::memcpy(&value, stored.data(), std::min(stored.size(), sizeof value));
    return value;
}

QVariant PickCells::value(int row, int column) const
{
    switch (kind(row, column)) {
    case Kind::Null:
        return {};
    case Kind::Integer:
        return QVariant::fromValue<qlonglong>(integer(row, column));
    case Kind::Float:
        return real(row, column);
    case Kind::Text: {
        const std::string_view text = bytes(row, column);
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    case Kind::Blob: {
        const std::string_view blob = bytes(row, column);
        return QByteArray(blob.data(), static_cast<qsizetype>(blob.size()));
    }
    }
    return {};
}

void PickCells::reserve(size_t rows)
{
    for (std::vector<Kind>& kinds : m_kinds)
        kinds.reserve(rows);
}

void PickCells::appendBytes(int column, Kind kind, const void* data, size_t size)
{
    m_kinds[static_cast<size_t>(column)].push_back(kind);
    m_bytes.appendUtf8(column, std::string_view(static_cast<const char*>(data), size));
}

void PickCells::endRow()
{
    m_bytes.endRow();
    ++m_rowCount;
}

void PickCells::appendNull(int column) { appendBytes(column, Kind::Null, nullptr, 0); }

void PickCells::appendInteger(int column, qint64 value) { appendBytes(column, Kind::Integer, &value, sizeof value); }

void PickCells::appendReal(int column, double value) { appendBytes(column, Kind::Float, &value, sizeof value); }

void PickCells::appendText(int column, std::string_view utf8)
{
    appendBytes(column, Kind::Text, utf8.data(), utf8.size());
}

void PickCells::appendBlob(int column, std::string_view bytes)
{
    appendBytes(column, Kind::Blob, bytes.data(), bytes.size());
}

void PickCells::append(int column, const QVariant& value)
{
    if (value.isNull()) {
        appendNull(column);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        appendInteger(column, value.toLongLong());
        return;
    case QMetaType::Double:
        appendReal(column, value.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray blob = value.toByteArray();
        appendBlob(column, std::string_view(blob.constData(), static_cast<size_t>(blob.size())));
        return;
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        appendText(column, std::string_view(text.constData(), static_cast<size_t>(text.size())));
        return;
    }
    }
}

void PickCells::sortRowsAscending(std::vector<int>& rows, int column) const
{
    if (column < 0 || column >= columnCount())
        return;
    const std::vector<Kind>& kinds = m_kinds[static_cast<size_t>(column)];
    // Each row's bytes found once, not at every comparison.
    std::vector<std::string_view> cells(static_cast<size_t>(m_rowCount));
    for (int row : rows)
        cells[static_cast<size_t>(row)] = bytes(row, column);
    const auto number = [&](int row) {
        const Kind kind = kinds[static_cast<size_t>(row)];
        qint64 integral = 0;
        double fractional = 0;
        const std::string_view stored = cells[static_cast<size_t>(row)];
        if (kind == Kind::Integer) {
            std::memcpy(&integral, stored.data(), std::min(stored.size(), sizeof integral));
            return static_cast<double>(integral);
        }
        std::memcpy(&fractional, stored.data(), std::min(stored.size(), sizeof fractional));
        return fractional;
    };
    const auto whole = [&](int row) {
        qint64 value = 0;
        const std::string_view stored = cells[static_cast<size_t>(row)];
        std::memcpy(&value, stored.data(), std::min(stored.size(), sizeof value));
        return value;
    };
    const auto compare = [&](int a, int b) {
        const Kind kindA = kinds[static_cast<size_t>(a)];
        const Kind kindB = kinds[static_cast<size_t>(b)];
        const int rankA = platform::orderRank(kindA);
        const int rankB = platform::orderRank(kindB);
        if (rankA != rankB)
            return threeWay(rankA, rankB);
        switch (kindA) {
        case Kind::Null:
            return 0;
        case Kind::Integer:
        case Kind::Float:
            if (kindA == Kind::Integer && kindB == Kind::Integer)
                return threeWay(whole(a), whole(b));
            return threeWay(number(a), number(b));
        case Kind::Text:
            return compareUtf8AsUtf16(cells[static_cast<size_t>(a)], cells[static_cast<size_t>(b)]);
        case Kind::Blob:
            break;
        }
        return threeWay(cells[static_cast<size_t>(a)], cells[static_cast<size_t>(b)]);
    };
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return compare(a, b) < 0; });
}

int PickList::rowCount() const { return columns.empty() ? 0 : cells.rowCount(); }

QVariant PickList::value(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return cells.value(row, column);
}

QString PickList::text(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    if (cells.kind(row, column) == PickCells::Kind::Text) {
        const std::string_view text = cells.bytes(row, column);
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    return NzStr(cells.value(row, column));
}

QStringList PickList::rowTexts(int row) const
{
    QStringList texts;
    for (int column = 0; column < columnCount(); ++column)
        texts << text(row, column);
    return texts;
}

PickList loadPickList(const QString& databasePath, const QString& sql, const QVariantList& params)
{
    const auto database = db::openOtherConnection(databasePath, db::Database::Mode::ReadOnly);
    db::Statement statement = database->prepare(sql);
    for (int i = 0; i < params.size(); ++i)
        statement.bind(i + 1, params.at(i));
    PickList list;
    const int columnCount = statement.columnCount();
    for (int column = 0; column < columnCount; ++column)
        list.columns.push_back({ statement.columnName(column), pickTypeCode(statement.columnDeclaredType(column)) });
    // Each cell goes straight from the engine's bytes into its column's buffer.
    list.cells = PickCells(columnCount);
    while (statement.step()) {
        for (int column = 0; column < columnCount; ++column) {
            switch (statement.columnType(column)) {
            case db::ColumnType::Null:
                list.cells.appendNull(column);
                break;
            case db::ColumnType::Integer:
                list.cells.appendInteger(column, statement.columnInt64(column));
                break;
            case db::ColumnType::Float:
                list.cells.appendReal(column, statement.columnDouble(column));
                break;
            case db::ColumnType::Text:
                list.cells.appendText(column, statement.columnUtf8(column));
                break;
            case db::ColumnType::Blob: {
                const QByteArray blob = statement.columnBlob(column);
                list.cells.appendBlob(column, std::string_view(blob.constData(), static_cast<size_t>(blob.size())));
                break;
            }
            }
        }
        list.cells.endRow();
    }
    return list;
}

} // namespace selection
