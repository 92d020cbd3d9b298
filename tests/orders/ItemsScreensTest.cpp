// Pictures of the shipping-item list and the customer archive windows, with what each must show.
#include "orders/CustomerArchive.h"
#include "orders/Frm_khdagl.h"
#include "orders/Frm_材料.h"
#include "orders/ItemRepository.h"
#include "support/AppFixture.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// Stores sample rows, opens the item list and the customer archive on them and saves a picture of
// each window. The rows go in before the window is built, so they are there however early it reads
// them. Apart from the picture, a test passes when no message was raised.
class ItemsScreensTest : public testsupport::AppFixture { };

TEST_F(ItemsScreensTest, ShippingItemList)
{
    orders::ItemRepository items(db());
    items.insert({ QStringLiteral("00001"), QStringLiteral("茶杯"), QStringLiteral("2"), QStringLiteral("易碎") });
    items.insert({ QStringLiteral("00002"), QStringLiteral("茶叶 250g"), QStringLiteral("1"), QString() });
    orders::Frm_材料 window(session());
    window.show();
    // show() leaves paint events waiting. Running them first lets any message they raise reach the
    // check below, and the picture shows a painted window.
    QApplication::processEvents();
    EXPECT_TRUE(dialogs.messages.empty());
    testsupport::saveScreen(&window, QStringLiteral("Frm_材料"));
}

TEST_F(ItemsScreensTest, CustomerArchive)
{
    orders::CustomerArchive archive(db());
    archive.save(
        { QStringLiteral("tb_zhang"), QStringLiteral("张三"), QStringLiteral("12345678"), QStringLiteral("13900000000"),
            QStringLiteral("绿茶"), QStringLiteral("北京市海淀区"), QStringLiteral("老客户") },
        QDateTime::currentDateTime());
    orders::Frm_khdagl window(session());
    window.show();
    QApplication::processEvents();
    EXPECT_TRUE(dialogs.messages.empty());
    testsupport::saveScreen(&window, QStringLiteral("Frm_khdagl"));
}

} // namespace
