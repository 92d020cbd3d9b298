// A picture of the orders window (客户订单信息), with what it must show.
#include "orders/Frm_khgl.h"

#include "orders/OrdersTestHelpers.h"

#include <gtest/gtest.h>

namespace {

class OrdersScreensTest : public orderstest::OrdersWindowFixture { };

TEST_F(OrdersScreensTest, Frm_khgl)
{
    for (int i = 1; i <= 12; ++i)
        insert(QStringLiteral("收货人%1").arg(i));
    open();
    window->XPFrame10->Text_qsdu->setText("2");
    EXPECT_TRUE(dialogs.messages.empty());
    testsupport::saveScreen(window.get(), "Frm_khgl");
}

} // namespace
