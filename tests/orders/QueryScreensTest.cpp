#include "orders/Frm_ChaXdata.h"

#include "orders/OrderQueryTestData.h"
#include "platform/ModuleMain.h"
#include "report/FlexGrid.h"
#include "support/AppFixture.h"

#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

class QueryScreensTest : public testsupport::AppFixture { };

TEST_F(QueryScreensTest, Frm_ChaXdata)
{
    for (int i = 1; i <= 30; ++i) {
        orderstest::insertOrder(appDb(),
            orderstest::order(QStringLiteral("2026-12-%1 10:15:00").arg(i, 2, 10, QLatin1Char('0')),
                QStringLiteral("收货人%1").arg(i), QString::number(i * 10.5, 'f', 2),
                i % 3 ? QStringLiteral("交易成功") : QStringLiteral("卖家已发货，等待买家确认"),
                QString::number(i % 4 * 5)));
    }
    orders::Frm_ChaXdata window;
    window.show();
    window.XPRadioButton1[1]->click();
    window.Comd_ChaX->click();
    EXPECT_EQ(window.MSFGrid1->rows(), 31);
    EXPECT_TRUE(dialogs.messages.empty());
    testsupport::saveScreen(&window, QStringLiteral("Frm_ChaXdata"));
}
