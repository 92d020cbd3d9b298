// Pictures of the order query window and of its print dialog, with what each must show.
#include "orders/Frm_ChaXdata.h"

#include "orders/OrderQueryTestData.h"
#include "report/FlexGrid.h"
#include "report/PrinterSource.h"
#include "report/frm_PrinterConfig.h"
#include "support/AppFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

// Runs the order query window, and the print dialog it opens, on orders inserted into the
// fixture's database, and saves a picture of each. The orders go in before the window's query
// button is clicked, since the tests judge what that click puts in the grid.
class QueryScreensTest : public testsupport::AppFixture {
protected:
    void TearDown() override
    {
        // The printer source is set through a free function and not held by the fixture, so one
        // left installed would carry over into later tests. It is dropped before the base teardown
        // because it was built on this test's home().
        report::setPrinterSource(nullptr);
        AppFixture::TearDown();
    }
};

TEST_F(QueryScreensTest, Frm_ChaXdata)
{
    // Padding to two digits keeps the dates well formed: i = 1 gives 2026-12-01. Every third order
    // gets the shipped status, and the last value cycles through 5, 10, 15, 0.
    for (int i = 1; i <= 30; ++i) {
        orderstest::insertOrder(db(),
            orderstest::order(QStringLiteral("2026-12-%1 10:15:00").arg(i, 2, 10, QLatin1Char('0')),
                QStringLiteral("收货人%1").arg(i), QString::number(i * 10.5, 'f', 2),
                i % 3 ? QStringLiteral("交易成功") : QStringLiteral("卖家已发货，等待买家确认"),
                QString::number(i % 4 * 5)));
    }
    orders::Frm_ChaXdata window(session());
    window.show();
    window.XPRadioButton1[1]->click();
    window.Comd_ChaX->click();
    EXPECT_EQ(window.MSFGrid1->rows(), 31);
    EXPECT_TRUE(dialogs.messages.empty());
    testsupport::saveScreen(&window, QStringLiteral("Frm_ChaXdata"));
}

// The report print dialog as the order query's 打印输出 hands it the grid and the titles.
TEST_F(QueryScreensTest, Frm_ChaXdata_PrintDialog)
{
    report::setPrinterSource(std::make_shared<report::PdfPrinterSource>(home(), QStringList { "PDF" }, "PDF"));
    for (int i = 1; i <= 3; ++i) {
        orderstest::insertOrder(db(),
            orderstest::order(QStringLiteral("2026-12-%1 10:15:00").arg(i, 2, 10, QLatin1Char('0')),
                QStringLiteral("收货人%1").arg(i)));
    }
    orders::Frm_ChaXdata window(session());
    window.show();
    window.XPRadioButton1[1]->click();
    window.Comd_ChaX->click();

    bool seen = false;
    // The print click blocks inside the modal dialog's own event loop, so the checks are queued
    // beforehand and run from that loop. Closing the dialog at their end lets the click return.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<report::frm_PrinterConfig*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = true;
        EXPECT_EQ(dialog->txt_Title1->text(), "Tamberlow------明细数据");
        EXPECT_TRUE(dialogs.messages.empty());
        testsupport::saveScreen(dialog, QStringLiteral("Frm_ChaXdata_PrintDialog"));
        dialog->close();
    });
    window.XPBut_Print->click();
    // A failed ASSERT inside the lambda leaves only the lambda, and the lambda might not run at
    // all; this flag catches both.
    EXPECT_TRUE(seen);
}
