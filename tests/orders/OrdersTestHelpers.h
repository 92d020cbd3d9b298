// The orders window on a fresh database, typing an order in, clicking a row, reading Basic_Khgl back.
#pragma once

// Shared by the orders window tests: the window on a fresh database, typing an order into the
// boxes, clicking a list row, reading what Basic_Khgl holds.

#include "orders/Frm_khgl.h"
#include "orders/OrderRepository.h"
#include "platform/ui/RecordList.h"
#include "support/AppFixture.h"
#include "support/TextRows.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace orderstest {

class OrdersWindowFixture : public testsupport::AppFixture {
protected:
    void TearDown() override
    {
        window.reset();
        AppFixture::TearDown();
    }

    orders::Frm_khgl* open()
    {
        window = std::make_unique<orders::Frm_khgl>(session());
        window->show();
        return window.get();
    }

    // Fills Text_kh(1) to Text_kh(12); the payment time box gets a date unless given, the three
    // amount boxes (7, 8 and 12) numbers.
    void type(const QString& name, const QString& paid = QStringLiteral("2026-12-01 08:30:00"))
    {
        for (int k = 1; k < orders::Frm_khgl::BoxCount; ++k)
            window->Text_kh[k]->setText(
                (k == 7 || k == 8 || k == 12) ? QStringLiteral("%1.50").arg(k) : QStringLiteral("t%1").arg(k));
        window->Text_kh[1]->setText(name);
        window->Text_kh[10]->setText(paid);
    }

    qint64 insert(const QString& name)
    {
        orders::OrderFields fields;
        fields[0] = name;
        fields[orders::PaymentTimeField] = QStringLiteral("2026-12-01");
        return orders::OrderRepository(db()).insert(orders::checkOrder(fields));
    }

    std::vector<QStringList> stored() { return testsupport::rowsOf(orders::OrderRepository(db()).listRows()); }

    QStringList storedNames()
    {
        QStringList names;
        for (const QStringList& row : stored())
            names << row.value(1);
        return names;
    }

    ui::RecordListModel* list() { return window->ListView1->records(); }

    // The message `index` as the dialog script recorded it.
    void expectMessage(
        size_t index, const QString& text, const QString& title, ui::Icon icon, ui::Buttons buttons = ui::Buttons::Ok)
    {
        ASSERT_GT(dialogs.messages.size(), index) << dialogs.texts().join(" | ").toStdString();
        const ui::MessageRequest& message = dialogs.messages[index];
        EXPECT_EQ(message.text, text);
        EXPECT_EQ(message.title, title);
        EXPECT_EQ(message.icon, icon);
        EXPECT_EQ(message.buttons, buttons);
    }

    void clickRow(int row)
    {
        ui::RecordListView* view = window->ListView1;
        const QRect rect = view->visualRect(list()->index(row, 2));
        click(view->viewport(), rect.center());
    }

    void clickEmptyListArea()
    {
        ui::RecordListView* view = window->ListView1;
        click(view->viewport(), QPoint(5, view->viewport()->height() - 5));
    }

    // A left click as the window system delivers it: press, then release, at a point of `widget`.
    static void click(QWidget* widget, QPoint at)
    {
        const QPointF local(at);
        const QPointF global(widget->mapToGlobal(at));
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &release);
    }

    static void pressKey(QWidget* widget, Qt::Key key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &release);
    }

    std::unique_ptr<orders::Frm_khgl> window;
};

} // namespace orderstest
