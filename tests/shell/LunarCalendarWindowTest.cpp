#include "shell/Frm_RiLi.h"
#include "shell/LunarCalendar.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLocale>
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
    EXPECT_EQ(window.Label7->text(), QLocale::system().toString(QDate(2011, 9, 4), QLocale::ShortFormat));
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

} // namespace
