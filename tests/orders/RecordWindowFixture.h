// The record windows on a fresh database: clicks on their record list and the states of their buttons.
#pragma once

// Shared by the tests of the record windows (the typed suite over all three, and the shipping-item
// list's and the customer archive's own): the window on a fresh database, clicks on its record
// list, and the enabled states of its record buttons.

#include "platform/ui/RecordList.h"
#include "support/AppFixture.h"

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTest>
#include <array>
#include <memory>

namespace orderstest {

// 保存, 修改, 打勾删除 enabled.
using RecordButtons = std::array<bool, 3>;
inline constexpr RecordButtons SaveOnly { true, false, false };
inline constexpr RecordButtons ChangeAndDelete { false, true, true };

template <class Window> class RecordWindowFixture : public testsupport::AppFixture {
protected:
    void TearDown() override
    {
        window.reset();
        AppFixture::TearDown();
    }

    Window* open()
    {
        window = std::make_unique<Window>(testsupport::session());
        window->show();
        return window.get();
    }

    ui::RecordListModel* list() { return window->ListView1->records(); }

    // A click on a list row: the row becomes the selected one, then the click handler runs.
    void clickRow(int row)
    {
        window->ListView1->selectionModel()->select(
            list()->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        window->ListView1_Click();
    }

    // A real mouse click on a row of the list, as the operator makes it.
    void mouseClickRow(int row)
    {
        const QRect cell = window->ListView1->visualRect(list()->index(row, 0));
        QTest::mouseClick(window->ListView1->viewport(), Qt::LeftButton, {}, cell.center());
        QCoreApplication::processEvents();
    }

    // A click that selects no row.
    void clickEmptySpace()
    {
        window->ListView1->selectionModel()->clearSelection();
        window->ListView1_Click();
    }

    RecordButtons recordButtons() const
    {
        return { window->XPBut_BaoC->isEnabled(), window->XPBut_XiuGai->isEnabled(), window->Comd_Del->isEnabled() };
    }

    // The message shown at `index`, with its exact text, title, icon and buttons.
    void expectMessage(
        size_t index, const QString& text, const QString& title, ui::Icon icon, ui::Buttons buttons = ui::Buttons::Ok)
    {
        ASSERT_LT(index, dialogs.messages.size()) << text.toStdString();
        EXPECT_EQ(dialogs.messages[index].text, text);
        EXPECT_EQ(dialogs.messages[index].title, title);
        EXPECT_EQ(dialogs.messages[index].icon, icon);
        EXPECT_EQ(dialogs.messages[index].buttons, buttons);
    }

    // The question before a ticked delete.
    void expectDeleteQuestion(size_t index)
    {
        expectMessage(index, QStringLiteral("确认要删除-->>打勾选择的客户记录吗？"), QStringLiteral("警告"),
            ui::Icon::Question, ui::Buttons::OkCancel);
    }

    // The texts of one list column, top to bottom.
    QStringList listColumn(int column)
    {
        QStringList out;
        for (int r = 0; r < list()->rowCount(); ++r)
            out << list()->text(r, column);
        return out;
    }

    std::unique_ptr<Window> window;
};

} // namespace orderstest
