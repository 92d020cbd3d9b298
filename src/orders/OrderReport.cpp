/*
 * Builds the title lines of a printed order list from the chosen period, and sets a grid up for
 * printing. The two jobs are independent: nothing passes from one function to the other. Today,
 * this month and this year are worked out from `today` alone; `from` and `to` count only for a
 * time span.
 */
#include "orders/OrderReport.h"

#include "report/FlexGridModel.h"

#include <QLocale>

namespace orders {

namespace {
    const QString DatePrefix = QStringLiteral("日期:");
    const QString LineEnd = QStringLiteral("\r\n");
    const QString IsoDate = QStringLiteral("yyyy-MM-dd");

    QString isoRange(QDate first, QDate last)
    {
        return first.toString(IsoDate) + QStringLiteral("---") + last.toString(IsoDate);
    }
} // namespace

ReportTitles orderReportTitles(QueryPeriod period, QDate today, QDate from, QDate to)
{
    ReportTitles titles;
    titles.title1 = QStringLiteral("Tamberlow------明细数据");
    switch (period) {
    case QueryPeriod::Today:
        titles.title2 = DatePrefix + today.toString(IsoDate) + LineEnd;
        break;
    case QueryPeriod::TimeSpan: {
        const QLocale locale; // the program's (Chinese), not the machine's
        titles.title2 = DatePrefix + locale.toString(from, QLocale::ShortFormat) + QStringLiteral("---")
            + locale.toString(to, QLocale::ShortFormat) + LineEnd;
        break;
    }
    // A month's or a year's list names its own period, not "all records".
    case QueryPeriod::ThisMonth:
        // The last day comes from daysInMonth, so leap years come out right: 2024-02-10 gives
        // 2024-02-01---2024-02-29.
        titles.title2 = DatePrefix
            + isoRange(QDate(today.year(), today.month(), 1), QDate(today.year(), today.month(), today.daysInMonth()))
            + LineEnd;
        break;
    case QueryPeriod::ThisYear:
        titles.title2 = DatePrefix + isoRange(QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)) + LineEnd;
        break;
    case QueryPeriod::All:
        titles.title2 = DatePrefix + QStringLiteral("全部记录") + LineEnd;
        break;
    }
    return titles;
}

void prepareGridForPrint(report::FlexGridModel& grid)
{
    // Alignment is a setting of each column, merging one of the whole grid, so a grid without
    // columns still gets the merging.
    for (int col = 0; col < grid.cols(); ++col)
        grid.setColAlignment(col, report::flexAlignGeneral);
    grid.setMergeCells(report::flexMergeFree);
}

} // namespace orders
