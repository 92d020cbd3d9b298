// The layout check the window tests use: overlaps, captions over boxes and texts wider than their control.
#include "support/LayoutCheck.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using testsupport::LayoutFault;
using testsupport::LayoutFinding;

template <class W> W* placed(W* widget, const QRect& where)
{
    widget->setGeometry(where);
    return widget;
}

bool found(const std::vector<LayoutFinding>& findings, LayoutFault fault, const QWidget* first, const QWidget* second)
{
    for (const LayoutFinding& f : findings)
        if (f.fault == fault && ((f.first == first && f.second == second) || (f.first == second && f.second == first)))
            return true;
    return false;
}

// A caption held by the window over a box held by a group box beside it: the two are not
// siblings, yet the caption hides the box's text.
TEST(LayoutCheckTest, ACaptionOverABoxInsideAGroupBoxIsFound)
{
    QWidget window;
    window.resize(400, 200);
    auto* group = placed(new QGroupBox(QStringLiteral("收货人"), &window), { 10, 10, 200, 120 });
    auto* box = placed(new QLineEdit(group), { 10, 40, 120, 24 });
    auto* caption = placed(new QLabel(QStringLiteral("电话"), &window), { 40, 52, 60, 20 });
    window.show();
    const std::vector<LayoutFinding> findings = testsupport::layoutFindings(&window);
    EXPECT_TRUE(found(findings, LayoutFault::Overlap, caption, box));
    // The group box is drawn round the whole caption: that is no fault.
    EXPECT_FALSE(found(findings, LayoutFault::Overlap, caption, group));
}

// Two plain panels, each holding a button clear of the other's, laid over each other: the lower
// panel's part under the upper one cannot be reached.
TEST(LayoutCheckTest, PlainPanelsThatOverlapAreFound)
{
    QWidget window;
    window.resize(400, 200);
    auto* left = placed(new QWidget(&window), { 0, 0, 220, 100 });
    auto* right = placed(new QWidget(&window), { 150, 0, 220, 100 });
    placed(new QPushButton(QStringLiteral("保存"), left), { 10, 10, 80, 30 });
    placed(new QPushButton(QStringLiteral("返回"), right), { 120, 10, 80, 30 });
    window.show();
    EXPECT_TRUE(found(testsupport::layoutFindings(&window), LayoutFault::Overlap, left, right));
}

// A caption or button whose one-line text is wider than itself shows it cut, as a CJK font wider
// than the designed one does.
TEST(LayoutCheckTest, ATextWiderThanItsControlIsFound)
{
    QWidget window;
    window.resize(400, 200);
    auto* caption = placed(new QLabel(QStringLiteral("货物列的宽度："), &window), { 10, 10, 30, 20 });
    auto* button = placed(new QPushButton(QStringLiteral("清除上次平衡结果"), &window), { 10, 50, 40, 30 });
    window.show();
    const std::vector<LayoutFinding> findings = testsupport::layoutFindings(&window);
    EXPECT_TRUE(found(findings, LayoutFault::TextTooWide, caption, nullptr));
    EXPECT_TRUE(found(findings, LayoutFault::TextTooWide, button, nullptr));
}

// The same controls with room, a frame round its box and panels side by side: nothing is found.
TEST(LayoutCheckTest, AWindowWithRoomForEverythingIsClear)
{
    QWidget window;
    window.resize(600, 300);
    auto* group = placed(new QGroupBox(QStringLiteral("收货人"), &window), { 10, 10, 260, 120 });
    placed(new QLabel(QStringLiteral("电话"), group), { 10, 40, 60, 24 });
    placed(new QLineEdit(group), { 80, 40, 150, 24 });
    auto* left = placed(new QWidget(&window), { 0, 140, 290, 100 });
    auto* right = placed(new QWidget(&window), { 290, 140, 290, 100 });
    placed(new QPushButton(QStringLiteral("清除上次平衡结果"), left), { 10, 10, 260, 30 });
    placed(new QLabel(QStringLiteral("货物列的宽度："), right), { 10, 10, 260, 20 });
    window.show();
    const std::vector<LayoutFinding> findings = testsupport::layoutFindings(&window);
    EXPECT_TRUE(findings.empty()) << findings.size() << " findings, the first on "
                                  << (findings.empty() ? "" : findings.front().first->metaObject()->className());
}

} // namespace
