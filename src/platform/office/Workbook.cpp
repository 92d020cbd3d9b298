#include "platform/office/Workbook.h"

#include <algorithm>

namespace office {

WorkbookError::WorkbookError(const QString& message)
    : platform::SourcedError(QStringLiteral("Excel"), message)
{
}

namespace {

    // A file may list a row's cells in any order; the list stays sorted for the look-up.
    void insertSorted(std::vector<UncalculatedFormulas::Place>& places, const UncalculatedFormulas::Place& place)
    {
        if (places.empty() || places.back() < place)
            places.push_back(place);
        else if (const auto at = std::lower_bound(places.begin(), places.end(), place);
                 at == places.end() || *at != place)
            places.insert(at, place);
    }

} // namespace

QString UncalculatedFormulas::storedResults() const
{
    if (placeholders.empty())
        return QStringLiteral("文件中保存的计算结果已过时");
    if (placeholders.size() < places.size())
        return QStringLiteral("文件中没有计算结果或保存的计算结果已过时");
    return QStringLiteral("文件中没有计算结果");
}

bool UncalculatedFormulas::isPlaceholder(int row, int column) const
{
    return std::binary_search(placeholders.begin(), placeholders.end(), Place { row, column });
}

bool UncalculatedFormulas::holdsEmptyText(int row, int column) const
{
    return std::binary_search(emptyTexts.begin(), emptyTexts.end(), Place { row, column });
}

void UncalculatedFormulas::add(const QString& sheetName, int row, int column, bool placeholder, bool emptyText)
{
    if (cells.size() < MostNamed)
        cells << sheetName + QLatin1Char('!') + columnLetters(column) + QString::number(row);
    ++count;
    const Place place { row, column };
    insertSorted(places, place);
    if (placeholder || emptyText)
        insertSorted(placeholders, place);
    if (emptyText)
        insertSorted(emptyTexts, place);
}

void UncalculatedFormulas::showBy(int row, int column, detail::DateForm form)
{
    const std::pair<Place, detail::DateForm> own { Place { row, column }, form };
    const auto at = std::lower_bound(ownForms.begin(), ownForms.end(), own,
        [](const auto& stored, const auto& wanted) { return stored.first < wanted.first; });
    if (at != ownForms.end() && at->first == own.first)
        at->second = form;
    else
        ownForms.insert(at, own);
}

std::optional<detail::DateForm> UncalculatedFormulas::ownForm(int row, int column) const
{
    const Place place { row, column };
    const auto at = std::lower_bound(ownForms.begin(), ownForms.end(), place,
        [](const auto& stored, const Place& wanted) { return stored.first < wanted; });
    if (at == ownForms.end() || at->first != place)
        return std::nullopt;
    return at->second;
}

const UncalculatedFormulas& Workbook::uncalculatedFormulas(const QString&) const
{
    static const UncalculatedFormulas none;
    return none;
}

QString sheetNameKey(const QString& name) { return name.toCaseFolded(); }

qsizetype sheetPosition(const QStringList& names, const QString& name)
{
    const QString key = sheetNameKey(name);
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (sheetNameKey(names.at(i)) == key)
            return i;
    }
    return -1;
}

int columnNumber(const QString& letters)
{
    if (letters.isEmpty() || letters.size() > 3)
        return 0;
    int number = 0;
    for (const QChar ch : letters) {
        const char16_t upper = ch.toUpper().unicode();
        if (upper < u'A' || upper > u'Z')
            return 0;
        number = number * 26 + (upper - u'A' + 1);
    }
    return number;
}

QString columnLetters(int number)
{
    QString letters;
    while (number > 0) {
        const int rest = (number - 1) % 26;
        letters.prepend(QChar(char16_t(u'A' + rest)));
        number = (number - 1) / 26;
    }
    return letters;
}

} // namespace office
