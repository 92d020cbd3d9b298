// Pictures of the report print dialog and its preview, with what each must show.
#include "report/Frm_PicMove.h"
#include "report/PrinterSource.h"
#include "report/ReportTestSupport.h"
#include "report/frm_PrinterConfig.h"

#include "support/AppFixture.h"

#include <QPushButton>
#include <gtest/gtest.h>

using namespace report;

// Fills a grid with sample orders, opens the print dialog on it, then its preview, and saves a
// picture of each window. The few checks make sure that the pictures show a working state: no
// message box came up and the preview really was maximised. The printers are set after the base
// fixture and removed before it goes down.
class ReportScreensTest : public testsupport::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        setPrinterSource(std::make_shared<PdfPrinterSource>(
            home(), QStringList { QStringLiteral("Office Laser"), QStringLiteral("Warehouse Label") }));
    }
    void TearDown() override
    {
        setPrinterSource(nullptr);
        AppFixture::TearDown();
    }
};

TEST_F(ReportScreensTest, PrintDialogAndPreview)
{
    FlexGrid grid;
    grid.setCols(5);
    grid.setRows(41);
    const QStringList heads { QStringLiteral("用户编号"), QStringLiteral("收货人姓名"), QStringLiteral("联系手机"),
        QStringLiteral("应付货款"), QStringLiteral("订单状态") };
    grid.setRowTexts(0, heads);
    for (int c = 0; c < 5; ++c)
        grid.setColWidth(c, c == 1 ? 2400 : 1800);
    // Row 3 reads 3, 客户3, 13800000003, 37.50 and 待付款; rows whose number is not a multiple of 3 are
    // marked 已发货.
    for (int r = 1; r < 41; ++r)
        grid.setRowTexts(r,
            { QString::number(r), QStringLiteral("客户%1").arg(r),
                QStringLiteral("1380000%1").arg(r, 4, 10, QLatin1Char('0')), QString::number(r * 12.5, 'f', 2),
                r % 3 ? QStringLiteral("已发货") : QStringLiteral("待付款") });
    testsupport::saveScreen(&grid, "FlexGrid");

    frm_PrinterConfig dialog;
    // The dialog works on this grid by pointer, so the grid is declared first and outlives it.
    dialog.MsfGrd = &grid;
    dialog.Title1(QStringLiteral("订单查询报表"));
    dialog.Title2(QStringLiteral("日期:2026-12-01至2026-12-12\r\n"));
    dialog.show();
    EXPECT_TRUE(dialogs.messages.empty());
    testsupport::saveScreen(&dialog, "frm_PrinterConfig");

    bool shown = false;
    reporttest::onNextModal([&](QWidget* w) {
        auto* preview = qobject_cast<Frm_PicMove*>(w);
        ASSERT_NE(preview, nullptr);
        shown = true;
        // The window system maximises the window a moment after it shows.
        for (int i = 0; i < 100 && preview->width() < 1000; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        // The wait above gives up after 100 rounds of at most 10 ms, so a window that never grows
        // fails here instead of hanging the test.
        EXPECT_TRUE(preview->isMaximized());
        EXPECT_GE(preview->width(), 1000);
        testsupport::saveScreen(preview, "Frm_PicMove");
    });
    dialog.Cmd_PrintView->click();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(dialogs.messages.empty());
}
