#include "report/PrinterSource.h"
#include "report/ReportTestSupport.h"
#include "report/frm_PrinterConfig.h"

#include "support/AppFixture.h"

#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace report;

namespace {

class PdfPrintTest : public testsupport::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        m_printers = std::make_shared<PdfPrinterSource>(home(), QStringList { QStringLiteral("PDF") });
        setPrinterSource(m_printers);
    }
    void TearDown() override
    {
        setPrinterSource(nullptr);
        AppFixture::TearDown();
    }
    std::shared_ptr<PdfPrinterSource> m_printers;
};

struct PaperCase {
    const char* paper;
    int pages; // 8 columns of 2000 twips, a fixed row and 120 rows of 300 twips
    double shortPt; // the paper the printer is set to, short and long side in points
    double longPt;
    bool footerOnLandscapePaper; // the custom page is higher than A4 across: its footer falls off
};

} // namespace

TEST_F(PdfPrintTest, PaperOrientationPagesAndTexts)
{
    const PaperCase cases[] = {
        { "A4", 4, 595.3, 841.9, true }, { "A3", 3, 841.9, 1190.6, true }, { "B4", 3, 708.7, 1000.6, true },
        { "B5", 10, 515.9, 728.5, true },
        { "自定义", 3, 595.3, 841.9, false }, // no paper code: the printer keeps its own (A4)
    };
    FlexGrid grid;
    reporttest::fillGrid(grid.grid(), 121, 8, 2000, 300);
    int job = 0;
    for (const PaperCase& c : cases) {
        for (const QString& orientation : { QStringLiteral("横打"), QStringLiteral("竖打") }) {
            const std::string label = std::string(c.paper) + " " + orientation.toStdString();
            frm_PrinterConfig dialog;
            dialog.MsfGrd = &grid;
            dialog.Title1(QStringLiteral("月度订单"));
            dialog.Title2(QStringLiteral("日期:2026-12\r\n"));
            dialog.Cmb_PaperSize->setCurrentIndex(dialog.Cmb_PaperSize->findText(QString::fromUtf8(c.paper)));
            dialog.Cmb_Orientation->setCurrentIndex(dialog.Cmb_Orientation->findText(orientation));
            dialog.Cmd_Ok->click();
            ASSERT_EQ(m_printers->jobFiles().size(), size_t(++job)) << label;
            const QString file = m_printers->jobFiles().back();
            ASSERT_TRUE(QFileInfo::exists(file)) << label;

            const reporttest::PdfInfo info = reporttest::pdfInfo(file);
            EXPECT_EQ(info.pages, c.pages) << label;
            // "横打" hands the printer the upright code 1, "竖打" the landscape code 2.
            const bool landscape = orientation == QStringLiteral("竖打");
            EXPECT_NEAR(info.widthPt, landscape ? c.longPt : c.shortPt, 1.0) << label;
            EXPECT_NEAR(info.heightPt, landscape ? c.shortPt : c.longPt, 1.0) << label;

            const QString first = reporttest::plainText(reporttest::pdfText(file, 1));
            EXPECT_TRUE(first.contains(QStringLiteral("月度订单"))) << label << first.toStdString();
            EXPECT_TRUE(first.contains(QStringLiteral("日期:2026-12"))) << label;
            EXPECT_TRUE(first.contains(QStringLiteral("r0c3"))) << label;
            EXPECT_TRUE(first.contains(QStringLiteral("r5c3"))) << label;
            const bool footerShown = !landscape || c.footerOnLandscapePaper;
            EXPECT_EQ(first.contains(QStringLiteral("第-1-页")), footerShown) << label;
            const QString last = reporttest::plainText(reporttest::pdfText(file, c.pages));
            EXPECT_EQ(last.contains(QStringLiteral("第-%1-页").arg(c.pages)), footerShown) << label;
            EXPECT_TRUE(last.contains(QStringLiteral("r0c"))) << label << " fixed row heads every page";
        }
    }
    EXPECT_EQ(dialogs.texts().count(QStringLiteral("打印任务已提交！")), 10);
}

TEST_F(PdfPrintTest, CustomFooterAndEmptyGrid)
{
    FlexGrid grid;
    reporttest::fillGrid(grid.grid(), 1, 0, 1000, 300, 0);
    frm_PrinterConfig dialog;
    dialog.MsfGrd = &grid;
    dialog.Title1(QStringLiteral("空白报表"));
    dialog.PageFoot(QStringLiteral("本店专用"));
    dialog.Cmb_PaperSize->setCurrentIndex(dialog.Cmb_PaperSize->findText(QStringLiteral("A4")));
    dialog.Cmb_Orientation->setCurrentIndex(1);
    dialog.Cmd_Ok->click();
    ASSERT_EQ(m_printers->jobFiles().size(), 1u);
    const QString file = m_printers->jobFiles().back();
    EXPECT_EQ(reporttest::pdfInfo(file).pages, 1);
    const QString text = reporttest::plainText(reporttest::pdfText(file));
    EXPECT_TRUE(text.contains(QStringLiteral("空白报表")));
    EXPECT_TRUE(text.contains(QStringLiteral("本店专用")));
    EXPECT_FALSE(text.contains(QStringLiteral("第-1-页")));
}
