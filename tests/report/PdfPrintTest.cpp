// Grid prints to PDF read back: paper and orientation, custom pages and footers, texts kept apart.
#include "report/PrinterSource.h"
#include "report/ReportTestSupport.h"
#include "report/frm_PrinterConfig.h"

#include "support/AppFixture.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <algorithm>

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
    double widthPt; // the printed page: the laid-out page, wider than high
    double heightPt;
    const char* pdfPaper; // the paper name pdfinfo gives, "" for a custom page
    int lastColumn; // the last column of the first page
};

} // namespace

// Every listed paper and the custom page are laid out wider than high, and they are printed so
// whatever the orientation chosen: the printed page is the laid-out page, so the last column and
// the footer are on it.
TEST_F(PdfPrintTest, PaperOrientationPagesAndTexts)
{
    const PaperCase cases[] = {
        { "A4", 4, 841.9, 595.3, "A4", 7 }, { "A3", 3, 1190.6, 841.9, "A3", 7 },
        { "B4", 3, 1031.8, 728.5, "", 7 }, // 36.4 x 25.7 cm
        { "B5", 10, 728.5, 515.9, "", 6 }, // 25.7 x 18.2 cm: two pages across
        { "自定义", 3, 1014.8, 796.5, "", 7 }, // 35.8 x 28.1 cm from the boxes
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
            // The job is named by the report's title, as the PDF printer names its file.
            EXPECT_EQ(info.title, QStringLiteral("月度订单")) << label;
            EXPECT_NEAR(info.widthPt, c.widthPt, 1.0) << label;
            EXPECT_NEAR(info.heightPt, c.heightPt, 1.0) << label;
            if (*c.pdfPaper) {
                EXPECT_EQ(info.paper, QString::fromUtf8(c.pdfPaper)) << label;
            }

            // The texts at the page's right and bottom edges are on the page, not cut off.
            const QString first = reporttest::plainText(reporttest::pdfText(file, 1));
            EXPECT_TRUE(first.contains(QStringLiteral("月度订单"))) << label << first.toStdString();
            EXPECT_TRUE(first.contains(QStringLiteral("日期:2026-12"))) << label;
            for (const QString& cell : { QStringLiteral("r0c0"), QStringLiteral("r5c3"),
                     QStringLiteral("r0c%1").arg(c.lastColumn), QStringLiteral("r5c%1").arg(c.lastColumn) })
                EXPECT_TRUE(first.contains(cell)) << label << " " << cell.toStdString();
            EXPECT_TRUE(first.contains(QStringLiteral("第-1-页"))) << label;
            const QString last = reporttest::plainText(reporttest::pdfText(file, c.pages));
            EXPECT_TRUE(last.contains(QStringLiteral("第-%1-页").arg(c.pages))) << label;
            EXPECT_TRUE(last.contains(QStringLiteral("r0c7"))) << label << " fixed row heads every page";
            EXPECT_TRUE(last.contains(QStringLiteral("r120c7"))) << label << " last row on the last page";
        }
    }
    EXPECT_EQ(dialogs.texts().count(QStringLiteral("打印任务已提交！")), 10);
}

// A custom page laid out higher than wide is printed upright on paper of its own size.
TEST_F(PdfPrintTest, UprightCustomPage)
{
    FlexGrid grid;
    reporttest::fillGrid(grid.grid(), 40, 4, 2500, 300);
    frm_PrinterConfig dialog;
    dialog.MsfGrd = &grid;
    dialog.Title1(QStringLiteral("竖版报表"));
    dialog.txt_PageHeight->setText(QStringLiteral("20"));
    dialog.txt_PageWidth->setText(QStringLiteral("30"));
    dialog.Cmb_Orientation->setCurrentIndex(dialog.Cmb_Orientation->findText(QStringLiteral("竖打")));
    dialog.Cmd_Ok->click();
    ASSERT_EQ(m_printers->jobFiles().size(), 1u);
    const QString file = m_printers->jobFiles().back();
    const reporttest::PdfInfo info = reporttest::pdfInfo(file);
    EXPECT_EQ(info.pages, 1);
    EXPECT_NEAR(info.widthPt, 566.9, 1.0);
    EXPECT_NEAR(info.heightPt, 850.4, 1.0);
    const QString text = reporttest::plainText(reporttest::pdfText(file));
    EXPECT_TRUE(text.contains(QStringLiteral("竖版报表")));
    EXPECT_TRUE(text.contains(QStringLiteral("r39c3")));
    EXPECT_TRUE(text.contains(QStringLiteral("第-1-页")));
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

// Numbers in neighbouring cells are printed apart: each text keeps its margin from the line
// between the cells, so the extracted words stay two words inside their own cells.
TEST_F(PdfPrintTest, NeighbouringCellTextsKeepApart)
{
    const struct {
        int leftAlignment; // of the cell on the left of the line; its text ends at the line
        int rightAlignment; // of the cell on the right; its text starts at the line
        const char* leftText;
        const char* rightText;
    } cases[] = {
        { 7, 1, "123", "456" }, // right, centred | left, centred
        { 6, 0, "7.50", "8.25" }, // right, top | left, top
        { 9, 9, "2026", "x12" }, // general: a number goes right, a text left
        { 8, 2, "99", "100" }, // right | left, both wrapped from the top
    };
    constexpr int ColWidth = 1200;
    constexpr int BodyLeft = 10;
    FlexGrid grid;
    const int cols = 2 * int(std::size(cases));
    reporttest::fillGrid(grid.grid(), 2, cols, ColWidth, 300);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        grid.grid().setColAlignment(2 * i, cases[i].leftAlignment);
        grid.grid().setColAlignment(2 * i + 1, cases[i].rightAlignment);
        grid.grid().setTextMatrix(1, 2 * i, QString::fromUtf8(cases[i].leftText));
        grid.grid().setTextMatrix(1, 2 * i + 1, QString::fromUtf8(cases[i].rightText));
    }
    frm_PrinterConfig dialog;
    dialog.MsfGrd = &grid;
    dialog.Cmd_Ok->click();
    ASSERT_EQ(m_printers->jobFiles().size(), 1u);
    const std::vector<reporttest::PdfWord> words = reporttest::pdfWords(m_printers->jobFiles().back());
    const auto find = [&](const char* text) -> const reporttest::PdfWord* {
        for (const auto& w : words)
            if (w.text == QString::fromUtf8(text))
                return &w;
        return nullptr;
    };
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto& c = cases[i];
        const double linePt = (BodyLeft + (2 * i + 1) * ColWidth) / 20.0;
        const reporttest::PdfWord* left = find(c.leftText);
        const reporttest::PdfWord* right = find(c.rightText);
        ASSERT_TRUE(left && right) << c.leftText << " and " << c.rightText << " not read as two words";
        EXPECT_LE(left->xMax, linePt - 1.5) << c.leftText;
        EXPECT_GE(right->xMin, linePt + 1.5) << c.rightText;
        // Neither leaves its own cell.
        EXPECT_GE(left->xMin, linePt - ColWidth / 20.0) << c.leftText;
        EXPECT_LE(right->xMax, linePt + ColWidth / 20.0) << c.rightText;
    }
}

namespace {

// A text wider than its cell, and what of it must read back from the printed page.
struct NarrowCellCase {
    const char* note;
    const char* text;
    int alignment;
    int colWidth; // twips
    const char* reads; // what the page must hold, whitespace aside
    bool whole; // the text's every character stays inside its cell
};

} // namespace

// A cell too narrow for its text draws it smaller; a figure is never cut, and any other text keeps
// its start (it is cut, if at all, at its end).
TEST_F(PdfPrintTest, ATextWiderThanItsCellIsDrawnSmallerAndKeepsItsStart)
{
    const NarrowCellCase cases[] = {
        // Right-aligned as the general alignment puts a text that starts with a digit; it needs
        // about twice its cell, past the floor any other text stops at.
        { "telephone", "0755-77748230", flexAlignGeneral, 700, "0755-77748230", true },
        { "account", "13825267841", flexAlignRightCenter, 800, "13825267841", true },
        // A balance sheet's header, centred: its opening code is what tells the goods apart.
        { "goods header", "(HW101)羊毛呢大衣", flexAlignCenterCenter, 900, "(HW101)羊毛呢大衣", false },
        // Far too long for one line of its cell even at the floor: its start stays.
        { "address", "Room1203-BlockB-KexingSciencePark-No15KejiRoad-Nanshan-Shenzhen", flexAlignRightCenter, 1500,
            "Room1203-Block", false },
    };
    // The cell's column lies after a first column of 1500 twips, from the body's left edge.
    constexpr int BodyLeft = 10;
    for (const NarrowCellCase& c : cases) {
        SCOPED_TRACE(c.note);
        FlexGrid grid;
        reporttest::fillGrid(grid.grid(), 2, 3, 1500, 300);
        grid.grid().setColWidth(1, c.colWidth);
        grid.grid().setColAlignment(1, c.alignment);
        grid.grid().setTextMatrix(1, 1, QString::fromUtf8(c.text));
        frm_PrinterConfig dialog;
        dialog.MsfGrd = &grid;
        dialog.Title1(QStringLiteral("窄列"));
        dialog.Cmd_Ok->click();
        ASSERT_FALSE(m_printers->jobFiles().empty());
        const QString text = reporttest::plainText(reporttest::pdfText(m_printers->jobFiles().back()));
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.reads))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("r1c2"))) << "the next cell is there as it was";
        // The page's text holds what was cut off too: where the words lie tells what shows.
        const double cellLeftPt = (BodyLeft + 1500) / 20.0;
        const double cellRightPt = cellLeftPt + c.colWidth / 20.0;
        const QString start = QString::fromUtf8(c.reads).left(4);
        const std::vector<reporttest::PdfWord> words = reporttest::pdfWords(m_printers->jobFiles().back());
        const auto first = std::find_if(
            words.begin(), words.end(), [&](const reporttest::PdfWord& w) { return w.text.startsWith(start); });
        ASSERT_NE(first, words.end());
        EXPECT_GE(first->xMin, cellLeftPt) << "the start is inside the cell";
        if (c.whole) {
            EXPECT_LE(first->xMax, cellRightPt) << "so is the end";
        }
    }
}
