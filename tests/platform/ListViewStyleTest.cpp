// The record list's style bits, hover selection and the row each left click reports.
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

TEST(RecordListClickTest, EveryLeftClickReportsTheSelectedRowOrNone)
{
    ui::RecordListView view;
    view.resize(400, 300);
    view.records()->setHeaders({ QStringLiteral("名") });
    view.records()->setRows(
        { { QStringLiteral("甲"), QStringLiteral("k1") }, { QStringLiteral("乙"), QStringLiteral("k2") } });
    view.show();
    QCoreApplication::processEvents();
    std::vector<std::pair<QString, int>> clicks;
    QObject::connect(&view, &ui::RecordListView::recordClicked,
        [&clicks](const QString& key, int row) { clicks.emplace_back(key, row); });

    const auto click = [&view](QPoint at, Qt::MouseButton button) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), view.viewport()->mapToGlobal(QPointF(at)), button,
            button, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), view.viewport()->mapToGlobal(QPointF(at)), button,
            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &release);
    };
    const QPoint secondRow = view.visualRect(view.records()->index(1, 0)).center();
    click(secondRow, Qt::LeftButton);
    click(secondRow, Qt::RightButton);
    click(QPoint(5, view.viewport()->height() - 5), Qt::LeftButton);
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0], std::make_pair(QStringLiteral("k2"), 1));
    // Empty space: the selection goes, and the click still counts.
    EXPECT_EQ(clicks[1], std::make_pair(QString(), -1));
    EXPECT_EQ(view.selectedRow(), -1);
}

} // namespace
