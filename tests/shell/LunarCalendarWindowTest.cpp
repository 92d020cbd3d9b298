// The calendar window (Frm_RiLi): today and the selection shown, its size, all six week rows visible.
#include "shell/Frm_RiLi.h"
#include "shell/LunarCalendar.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTableView>
#include <gtest/gtest.h>

using shell::LunarDateText;

namespace {

TEST(FrmRiLiTest, ShowsTodayAndFollowsTheSelection)
{
    // Read the clock on both sides, so a run across midnight still knows which day the window took.
    const QDate before = QDate::currentDate();
    Frm_RiLi window;
    const QDate after = QDate::currentDate();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("日历表"));
    const QDate today = window.MonthView1->selectedDate();
    EXPECT_TRUE(today == before || today == after);
    EXPECT_EQ(window.Label4->text(), QStringLiteral("今天： ") + LunarDateText(today));
    EXPECT_NE(LunarDateText(today), shell::LunarOutOfRangeText);
    EXPECT_EQ(window.Label8->text(), LunarDateText(today));

    window.MonthView1->setSelectedDate(QDate(2011, 9, 4));
    // The program speaks Chinese whatever the machine's locale: the short date is zh_CN's.
    EXPECT_EQ(window.Label7->text(), QStringLiteral("2011/9/4"));
    EXPECT_EQ(window.Label8->text(), QStringLiteral("辛卯年(兔) 八月初七"));

    window.MonthView1->setSelectedDate(QDate(1900, 6, 1));
    EXPECT_EQ(window.Label8->text(), shell::LunarOutOfRangeText);
    window.MonthView1->setSelectedDate(QDate(2020, 5, 23));
    EXPECT_EQ(window.Label8->text(), QStringLiteral("庚子年(鼠) 闰四月初一"));
}

TEST(FrmRiLiTest, KeepsItsSize)
{
    Frm_RiLi window;
    window.show();
    const QSize size = window.size();
    window.resize(size.width() + 200, size.height() + 100);
    EXPECT_EQ(window.size(), size);
    EXPECT_EQ(size, QSize(8760 / 15, 3240 / 15));
}

TEST(FrmRiLiTest, AllSixWeekRowsAreVisibleWhateverTheDesktopFont)
{
    const QFont desktopFont = QApplication::font();
    for (const double points : { 9.0, 11.0, 14.0 }) {
        QFont font = desktopFont;
        font.setPointSizeF(points);
        QApplication::setFont(font);
        Frm_RiLi window;
        window.show();
        QApplication::processEvents();
        const auto* days = window.MonthView1->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
        ASSERT_NE(days, nullptr);
        // The day-name row and six week rows.
        ASSERT_EQ(days->model()->rowCount(), 7);
        const int lastRowBottom = days->rowViewportPosition(6) + days->rowHeight(6);
        EXPECT_LE(lastRowBottom, days->viewport()->height()) << points << " pt";
        EXPECT_GE(days->rowHeight(6), QFontMetrics(days->font()).height()) << points << " pt";
        EXPECT_LE(window.MonthView1->geometry().bottom(), window.Label4->geometry().top()) << points << " pt";
    }
    QApplication::setFont(desktopFont);
}

} // namespace
