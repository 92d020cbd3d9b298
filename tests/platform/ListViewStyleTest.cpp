#include "platform/ui/RecordList.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

struct StyleCase {
    const char* name;
    quint32 before;
    quint32 style;
    bool setIt;
    quint32 after;
};

TEST(ListViewStyleTest, SetOrsTheBitsAndNotSetTogglesThem)
{
    const StyleCase cases[] = {
        { "set a bit that is not set", 0x1, 8, true, 0x9 },
        { "set a bit that is set already", 0x9, 8, true, 0x9 },
        { "not set clears a bit that is set", 0x9, 8, false, 0x1 },
        { "not set sets a bit that is not set", 0x1, 8, false, 0x9 },
        { "several bits at once", 0x5, 0x6, false, 0x3 },
    };
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(c.name);
        ui::RecordListView view;
        view.setExtendedStyle(c.before);
        EXPECT_TRUE(SetListViewExStyle(&view, c.style, c.setIt));
        EXPECT_EQ(view.extendedStyle(), c.after);
        // Hover selection follows the mouse only while its bit is set.
        EXPECT_EQ(view.hasMouseTracking(), (c.after & ui::RecordListView::HoverSelection) != 0);
    }
    EXPECT_FALSE(SetListViewExStyle(nullptr, 8, true));
}

TEST(ListViewStyleTest, HoverSelectionSelectsTheRowUnderTheMouse)
{
    ui::RecordListView view;
    view.records()->setHeaders({ QStringLiteral("姓名") });
    view.records()->setRows(
        { { QStringLiteral("a"), QStringLiteral("1") }, { QStringLiteral("b"), QStringLiteral("2") } });
    view.resize(300, 200);
    view.show();
    SetListViewExStyle(&view, ui::RecordListView::HoverSelection, true);
    const QRect second = view.visualRect(view.records()->index(1, 0));
    ASSERT_TRUE(second.isValid());
    QMouseEvent move(QEvent::MouseMove, second.center(), view.viewport()->mapToGlobal(second.center()), Qt::NoButton,
        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &move);
    EXPECT_EQ(view.currentIndex().row(), 1);
}

} // namespace
