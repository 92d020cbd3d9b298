// The order query's print: titles naming the period, nothing for an empty grid, a report read back from PDF.
#include "orders/Frm_ChaXdata.h"
#include "orders/OrderReport.h"

#include "orders/OrderQueryTestData.h"
#include "report/FlexGrid.h"
#include "report/PrinterSource.h"
#include "report/ReportTestSupport.h"
#include "report/frm_PrinterConfig.h"
#include "support/AppFixture.h"

#include <QApplication>
#include <QDateEdit>
#include <QFileInfo>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

using orders::QueryPeriod;
using orderstest::insertOrder;
using orderstest::order;

namespace {

// Checks what the order query hands to printing: first the titles worked out for each period, then
// the print button of a real query window. The window tests store two orders on a fixed day, fill
// the grid with query() and press print. Two of them catch the print dialog through
// recordHandOffs(), while the last lets it open and reads the resulting PDF.
TEST(OrderReportTitles, SubtitleNamesThePeriodChosen)
{
    struct Case {
        QueryPeriod period;
        QDate today;
        QDate from;
        QDate to;
        QString title2;
    };
    // Only TimeSpan uses the from and to dates, and it writes them without leading zeros, as in
    // 2026/3/1. The other periods are worked out from today: 10 February 2024 gives a month ending
    // on the 29th, as 2024 is a leap year.
    const Case cases[] = {
        { QueryPeriod::Today, { 2026, 12, 12 }, {}, {}, "日期:2026-12-12\r\n" },
        { QueryPeriod::All, { 2026, 12, 12 }, {}, {}, "日期:全部记录\r\n" },
        { QueryPeriod::ThisMonth, { 2024, 2, 10 }, {}, {}, "日期:2024-02-01---2024-02-29\r\n" },
        { QueryPeriod::ThisYear, { 2026, 12, 12 }, {}, {}, "日期:2026-01-01---2026-12-31\r\n" },
        { QueryPeriod::TimeSpan, { 2026, 12, 12 }, { 2026, 3, 1 }, { 2026, 3, 15 }, "日期:2026/3/1---2026/3/15\r\n" },
    };
    for (const Case& c : cases) {
        const orders::ReportTitles titles = orders::orderReportTitles(c.period, c.today, c.from, c.to);
        EXPECT_EQ(titles.title1, "Tamberlow------明细数据");
        EXPECT_EQ(titles.title2, c.title2) << int(c.period);
        EXPECT_EQ(titles.pageFoot, "");
    }
}

// The day the print tests run on, whatever the machine's clock says.
const QDate PrintDay(2026, 2, 12);

class OrderPrintTest : public testsupport::AppFixture {
protected:
    // The base set-up has to run first, since the orders need its database and the window its
    // session. Replacing QueryToday makes Today and ThisMonth find the two orders on whatever day
    // the test runs.
    void SetUp() override
    {
        AppFixture::SetUp();
        insertOrder(db(), order(PrintDay.toString("yyyy-MM-dd 09:15:00"), "张三", "100.50"));
        insertOrder(db(), order(PrintDay.toString("yyyy-MM-dd 10:20:00"), "李四", "20.25"));
        window = std::make_unique<orders::Frm_ChaXdata>(session());
        window->QueryToday = [] { return PrintDay; };
    }
    // The window goes before the base class takes down what it was built on. The printer source is
    // set for the whole process, so it is reset lest later tests print through this test's PDF
    // source.
    void TearDown() override
    {
        window.reset();
        report::setPrinterSource(nullptr);
        AppFixture::TearDown();
    }
    void recordHandOffs()
    {
        // The report print dialog, filled in by the query window, is read back instead of shown.
        dialogs.modal = [this](QDialog& shown) {
            auto* dialog = qobject_cast<report::frm_PrinterConfig*>(&shown);
            EXPECT_NE(dialog, nullptr);
            if (dialog) {
                const report::GridPrintSettings& settings = dialog->settings();
                handOffs.push_back({ dialog->MsfGrd.data(),
                    { settings.Title1Text, settings.Title2Text, settings.FootText }, dialog->parentWidget() });
            }
            // Answers as if the user had cancelled, so nothing is printed.
            return int(QDialog::Rejected);
        };
    }
    // The period's enum value is also the index of its radio button, so the two orders must agree.
    void query(QueryPeriod period)
    {
        window->XPRadioButton1[int(period)]->click();
        window->Comd_ChaX->click();
    }

    // What one press of the print button passed on. The grid is kept as a pointer, so a test can
    // tell that the window gave its own grid and not a copy.
    struct HandOff {
        report::FlexGrid* grid;
        orders::ReportTitles titles;
        QWidget* parent;
    };
    std::unique_ptr<orders::Frm_ChaXdata> window;
    std::vector<HandOff> handOffs;
};

TEST_F(OrderPrintTest, AnEmptyGridPrintsNothing)
{
    // No query has run, so the grid holds no orders. The hook is set all the same, so that a
    // dialog opened by mistake would be recorded.
    recordHandOffs();
    window->XPBut_Print->click();
    EXPECT_TRUE(handOffs.empty());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(OrderPrintTest, HandsTheGridWithTitlesOfThePeriodChosenWhenPressed)
{
    recordHandOffs();
    query(QueryPeriod::Today);
    // The button changes but no new query runs, so the grid still lists today's orders while the
    // first title says 全部记录. The title follows the button chosen at the moment of printing.
    window->XPRadioButton1[int(QueryPeriod::All)]->click();
    window->XPBut_Print->click();
    window->XPRadioButton1[int(QueryPeriod::Today)]->click();
    window->XPBut_Print->click();

    ASSERT_EQ(handOffs.size(), 2u);
    EXPECT_EQ(handOffs[0].grid, window->MSFGrid1);
    EXPECT_EQ(handOffs[0].parent, window.get());
    EXPECT_EQ(handOffs[0].titles.title1, "Tamberlow------明细数据");
    EXPECT_EQ(handOffs[0].titles.title2, "日期:全部记录\r\n");
    EXPECT_EQ(handOffs[0].titles.pageFoot, "");
    EXPECT_EQ(handOffs[1].titles.title2, "日期:2026-02-12\r\n");
    // General alignment and free merging stay on the grid on screen.
    for (int col = 0; col < window->MSFGrid1->cols(); ++col)
        EXPECT_EQ(window->MSFGrid1->colAlignment(col), report::flexAlignGeneral) << col;
    EXPECT_EQ(window->MSFGrid1->mergeCells(), report::flexMergeFree);
    EXPECT_FALSE(window->MSFGrid1->mergeRow(1));
    EXPECT_FALSE(window->MSFGrid1->mergeCol(4));
}

TEST_F(OrderPrintTest, PrintedReportReadsBackFromPdf)
{
    auto printers = std::make_shared<report::PdfPrinterSource>(home(), QStringList { "PDF" }, "PDF");
    report::setPrinterSource(printers);
    query(QueryPeriod::ThisMonth);
    // The heading row and the two orders.
    ASSERT_EQ(window->MSFGrid1->rows(), 3);

    bool dialogSeen = false;
    // The click on print does not return while the modal dialog is open, so the work on the dialog
    // is queued beforehand and runs inside the dialog's own event loop. A failed ASSERT leaves
    // just this lambda, which is why dialogSeen is checked afterwards.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<report::frm_PrinterConfig*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialogSeen = true;
        EXPECT_EQ(dialog->MsfGrd, window->MSFGrid1);
        dialog->Cmd_Ok->click();
        // Ends the modal loop, so that the click on print can return.
        dialog->close();
    });
    window->XPBut_Print->click();

    ASSERT_TRUE(dialogSeen);
    ASSERT_EQ(printers->jobFiles().size(), 1u);
    ASSERT_TRUE(QFileInfo::exists(printers->jobFiles()[0]));
    // The CJK fonts map some characters to their Kangxi radical forms in the PDF's text layer.
    const QString text = reporttest::pdfText(printers->jobFiles()[0]).normalized(QString::NormalizationForm_KC);
    EXPECT_TRUE(text.contains("Tamberlow------明细数据")) << text.toStdString();
    EXPECT_TRUE(text.contains("日期:2026-02-01---2026-02-28")) << text.toStdString();
    for (const char* expected : { "订单付款时间", "收货人姓名", "张三", "李四", "100.50", "20.25" })
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_EQ(dialogs.texts(), QStringList { "打印任务已提交！" });
}

} // namespace
