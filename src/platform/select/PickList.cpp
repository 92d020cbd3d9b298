#include "platform/select/PickList.h"

#include "platform/Nz.h"
#include "platform/db/AppDatabase.h"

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

int PickList::rowCount() const { return columns.empty() ? 0 : static_cast<int>(cells.size() / columns.size()); }

const QVariant& PickList::value(int row, int column) const
{
    return cells.at(static_cast<size_t>(row) * columns.size() + static_cast<size_t>(column));
}

QString PickList::text(int row, int column) const { return NzStr(value(row, column)); }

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
    while (statement.step()) {
        for (int column = 0; column < columnCount; ++column)
            list.cells.push_back(statement.columnValue(column));
    }
    return list;
}

} // namespace selection
