#include "platform/import/CalculatedResults.h"

#include <QDate>
#include <QRegularExpression>
#include <algorithm>
#include <optional>

namespace imports {

namespace {

    // What LibreOffice shows for a function it does not know.
    const QLatin1StringView UnknownFunction("#NAME?");

    using Place = office::UncalculatedFormulas::Place;

    // A date result of LibreOffice's copy as the day LibreOffice meant. LibreOffice counts its days
    // from 1899-12-30 throughout and saves a date as that serial; the copy is read as the
    // spreadsheet program counts serials, from 1900-01-01 as day 1 with a 29 February 1900 that
    // never was. From 1 March 1900 on the two agree; before it the reading is a day late: the day
    // meant is the one before ("1900-01-16" for DATE(1900,1,15), "1900-02-29" for
    // DATE(1900,2,28)), day 0 ("1900-01-00") LibreOffice's 1899-12-30. A copy in the 1904 date
    // system shows no day of 1900.
    QString libreOfficesDay(const QString& text)
    {
        static const QRegularExpression Early(QStringLiteral("^1900-0([12])-(\\d{2})"));
        const QRegularExpressionMatch match = Early.match(text);
        if (!match.hasMatch())
            return text;
        const int month = match.captured(1).toInt(), day = match.captured(2).toInt();
        const QDate meant = month == 1 && day == 0 ? QDate(1899, 12, 30)
            : month == 2 && day == 29              ? QDate(1900, 2, 28)
                                                   : QDate(1900, month, day).addDays(-1);
        if (!meant.isValid())
            return text;
        return meant.toString(QStringLiteral("yyyy-MM-dd")) + text.mid(match.capturedEnd());
    }

    struct Result {
        Place place;
        QString text;
        office::CellKind kind;
    };

    // A sheet as the file holds it, its formula cells without a result showing the calculated one.
    class SheetWithResults final : public office::Sheet {
    public:
        SheetWithResults(const office::Sheet& stored, std::vector<Result> results)
            : m_stored(stored)
            , m_results(std::move(results))
            , m_range(stored.usedRange())
        {
            // A formula without a result may be no cell of the file's reading at all (xlwt's empty
            // result): its result widens the range as a stored one would.
            for (const Result& result : m_results) {
                if (m_range.isEmpty()) {
                    m_range = { result.place.row, result.place.column, result.place.row, result.place.column };
                    continue;
                }
                m_range.firstRow = std::min(m_range.firstRow, result.place.row);
                m_range.lastRow = std::max(m_range.lastRow, result.place.row);
                m_range.firstColumn = std::min(m_range.firstColumn, result.place.column);
                m_range.lastColumn = std::max(m_range.lastColumn, result.place.column);
            }
        }

        QString name() const override { return m_stored.name(); }
        office::CellRange usedRange() const override { return m_range; }
        QString cellText(int row, int column) const override
        {
            const Result* result = find(row, column);
            return result ? result->text : m_stored.cellText(row, column);
        }
        office::CellKind cellKind(int row, int column) const override
        {
            const Result* result = find(row, column);
            return result ? result->kind : m_stored.cellKind(row, column);
        }

    private:
        const Result* find(int row, int column) const
        {
            const Place place { row, column };
            const auto at = std::lower_bound(m_results.begin(), m_results.end(), place,
                [](const Result& result, const Place& p) { return result.place < p; });
            return at != m_results.end() && at->place == place ? &*at : nullptr;
        }

        const office::Sheet& m_stored;
        std::vector<Result> m_results; // in order of rows, then columns
        office::CellRange m_range;
    };

    // A sheet of the file with what the calculation gave it: its results, and the formulas still
    // without one.
    struct CalculatedSheet {
        std::unique_ptr<SheetWithResults> sheet;
        office::UncalculatedFormulas left;
    };

    class WorkbookWithResults final : public office::Workbook {
    public:
        // `sheets` by the file's sheets' places; an entry without a sheet is read as the file holds it.
        WorkbookWithResults(std::shared_ptr<const office::Workbook> stored, std::vector<CalculatedSheet> sheets)
            : m_stored(std::move(stored))
            , m_names(m_stored->sheetNames())
            , m_sheets(std::move(sheets))
        {
        }

        QStringList sheetNames() const override { return m_names; }
        const office::Sheet* sheet(const QString& name) const override
        {
            const CalculatedSheet* calculated = find(name);
            return calculated ? calculated->sheet.get() : m_stored->sheet(name);
        }
        const office::UncalculatedFormulas& uncalculatedFormulas(const QString& sheetName) const override
        {
            const CalculatedSheet* calculated = find(sheetName);
            return calculated ? calculated->left : m_stored->uncalculatedFormulas(sheetName);
        }

    private:
        const CalculatedSheet* find(const QString& name) const
        {
            const qsizetype at = office::sheetPosition(m_names, name);
            if (at < 0 || size_t(at) >= m_sheets.size() || !m_sheets[size_t(at)].sheet)
                return nullptr;
            return &m_sheets[size_t(at)];
        }

        std::shared_ptr<const office::Workbook> m_stored;
        QStringList m_names;
        std::vector<CalculatedSheet> m_sheets;
    };

    // Whether a format counts time on (a duration): its number is no day of the calendar.
    bool countsTimeOn(office::detail::DateForm form)
    {
        using office::detail::DateForm;
        switch (form) {
        case DateForm::Duration:
        case DateForm::DurationTenths:
        case DateForm::DurationHundredths:
        case DateForm::DurationThousandths:
        case DateForm::HoursMinutesElapsed:
        case DateForm::HoursElapsed:
        case DateForm::MinutesElapsed:
        case DateForm::MinutesAloneElapsed:
        case DateForm::SecondsElapsed:
            return true;
        default:
            return false;
        }
    }

    // A number or date result as the cell's own number format shows it, where the reader knows
    // that format. LibreOffice shows a formula's result in a cell formatted General by the format
    // it infers from the formula (a date for "=B2+1" over a date, a date and time for "=NOW()",
    // a time of day for the difference of two dates and times), and saves that format with it;
    // the spreadsheet program infers one only for a formula typed in, and shows a file it opens by
    // the cells' own formats: a General cell its number, a date cell its date. The result is the
    // number the copy holds, never what LibreOffice's format shows of it ("12:00:00" of 1.5 days,
    // "2024年5月8日", a time to the second).
    // `earlyDay`: the copy shows the result as a day of January or February 1900.
    void showByOwnForm(const office::UncalculatedFormulas& uncalculated, const Place& place, bool date1904,
        const office::Sheet& calculated, bool earlyDay, QString& text, office::CellKind& kind)
    {
        const std::optional<office::detail::DateForm> own = uncalculated.ownForm(place.row, place.column);
        if (!own || (kind != office::CellKind::Number && kind != office::CellKind::Date))
            return;
        std::optional<double> serial = calculated.cellNumber(place.row, place.column);
        if (!serial)
            return;
        // A day of January or February 1900 is one of LibreOffice's count, as libreOfficesDay reads
        // a date result; so is a number in a cell the file shows as a day: the spreadsheet
        // program's serial of that day is one less. A time of day stands on no day.
        const bool day = kind == office::CellKind::Date
            ? earlyDay
            : *own != office::detail::DateForm::None && !countsTimeOn(*own) && *serial >= 1;
        if (!date1904 && day && *serial >= 0 && *serial < 61)
            *serial -= 1;
        const bool date
            = *own != office::detail::DateForm::None && office::detail::isDateSerialShown(*serial, date1904);
        text = office::detail::formattedNumberText(*serial, *own, date1904);
        kind = date ? office::CellKind::Date : office::CellKind::Number;
    }

    CalculatedSheet calculatedSheet(const office::Sheet& stored, const office::UncalculatedFormulas& uncalculated,
        const office::Sheet& calculated, bool date1904)
    {
        CalculatedSheet sheet;
        std::vector<Result> results;
        results.reserve(uncalculated.places.size());
        for (const Place& place : uncalculated.places) {
            office::CellKind kind = calculated.cellKind(place.row, place.column);
            const QString shown = calculated.cellText(place.row, place.column);
            QString text = kind == office::CellKind::Date ? libreOfficesDay(shown) : shown;
            if (kind != office::CellKind::Error || text != UnknownFunction) {
                showByOwnForm(uncalculated, place, date1904, calculated, text != shown, text, kind);
                results.push_back({ place, text, kind });
                continue;
            }
            // LibreOffice lacks the function: the file's result stands, a placeholder is none.
            if (uncalculated.isPlaceholder(place.row, place.column))
                sheet.left.add(stored.name(), place.row, place.column, true);
        }
        sheet.sheet = std::make_unique<SheetWithResults>(stored, std::move(results));
        return sheet;
    }

} // namespace

std::unique_ptr<office::Workbook> withCalculatedResults(
    std::shared_ptr<const office::Workbook> asStored, const std::vector<const office::Sheet*>& calculated)
{
    const QStringList names = asStored->sheetNames();
    std::vector<CalculatedSheet> sheets(size_t(names.size()));
    for (qsizetype i = 0; i < names.size() && size_t(i) < calculated.size(); ++i) {
        const office::Sheet* stored = asStored->sheet(names.at(i));
        if (calculated[size_t(i)] && stored)
            sheets[size_t(i)] = calculatedSheet(
                *stored, asStored->uncalculatedFormulas(names.at(i)), *calculated[size_t(i)], asStored->date1904());
    }
    return std::make_unique<WorkbookWithResults>(std::move(asStored), std::move(sheets));
}

std::unique_ptr<office::Workbook> withStoredResults(
    std::shared_ptr<const office::Workbook> asStored, const QString& sheetName)
{
    const QStringList names = asStored->sheetNames();
    std::vector<CalculatedSheet> sheets(size_t(names.size()));
    const qsizetype at = office::sheetPosition(names, sheetName);
    if (const office::Sheet* stored = asStored->sheet(sheetName); stored && at >= 0)
        sheets[size_t(at)].sheet = std::make_unique<SheetWithResults>(*stored, std::vector<Result>());
    return std::make_unique<WorkbookWithResults>(std::move(asStored), std::move(sheets));
}

} // namespace imports
