// The report print dialog (Frm_PicMove): defaults, papers, titles, copies, page choices and failures.
#include "report/Frm_PicMove.h"
#include "report/PrintError.h"
#include "report/PrinterSource.h"
#include "report/ReportTestSupport.h"
#include "report/UpDown.h"
#include "report/frm_PrinterConfig.h"

#include "support/AppFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Drives the print dialog through its own widgets and compares what it stores, reports and prints.
// The fixture puts a source of PDF-writing printers in place, so a click on the print button
// leaves files that can be counted and read back. Each test builds its dialog on the stack after
// the printers are set, hands it a grid where one is needed, and then checks the settings, the
// recorded message boxes or the files. Previews open as modal windows, so their checks are queued
// before the click that opens them.
class PrinterConfigTest : public testsupport::AppFixture {
protected:
    // The base fixture is set up first because the printer source writes its files under home().
    // PDF-B is named as the current printer while PDF-A is listed first, which lets the tests tell
    // the two choices apart.
    void SetUp() override
    {
        AppFixture::SetUp();
        installPrinters({ QStringLiteral("PDF-A"), QStringLiteral("PDF-B") }, QStringLiteral("PDF-B"));
    }
    // The printer source is set through a free function and not held by the fixture alone, so it
    // is taken away here before the base fixture goes down.
    void TearDown() override
    {
        setPrinterSource(nullptr);
        AppFixture::TearDown();
    }
    // Replaces the whole source, so printedFiles() afterwards knows only the jobs of the new one.
    // A test that wants other printers calls this before it builds its dialog, as the dialog
    // reports an empty list while it is being constructed.
    void installPrinters(const QStringList& names, const QString& current = {})
    {
        m_printers = std::make_shared<PdfPrinterSource>(home(), names, current);
        setPrinterSource(m_printers);
    }
    // A grid on a window of its own: 3 columns of 5000 twips, 60 rows: 2 x 2 pages on A4.
    FlexGrid* makeGrid(int rows = 60, int cols = 3, int colWidth = 5000)
    {
        // The grid of an earlier call is destroyed here, so a pointer from that call must not be
        // used again. The texts read "r<row>c<col>" with row 0 fixed, which lets a test find a
        // cell in the printed text.
        m_gridOwner = std::make_unique<FlexGrid>();
        reporttest::fillGrid(m_gridOwner->grid(), rows, cols, colWidth, 300);
        return m_gridOwner.get();
    }
    // Goes through the combo box so that the dialog reacts as to a user's choice. An entry that is
    // not listed gives index -1 and clears the selection, and choosing the entry already shown
    // changes nothing and so triggers no reaction.
    static void selectPaper(frm_PrinterConfig& dialog, const QString& entry)
    {
        dialog.Cmb_PaperSize->setCurrentIndex(dialog.Cmb_PaperSize->findText(entry));
    }
    // Keeps only the jobs whose file is really on disk, so a job that was started but wrote
    // nothing does not count as printed.
    std::vector<QString> printedFiles() const
    {
        std::vector<QString> files;
        for (const QString& f : m_printers->jobFiles())
            if (QFileInfo::exists(f))
                files.push_back(f);
        return files;
    }

    // Shared with the installed source, so the job list stays readable after the dialog has
    // printed.
    std::shared_ptr<PdfPrinterSource> m_printers;
    // Owned by the fixture so that the grid outlives the dialogs, which are locals of the test
    // body and hold a pointer to it.
    std::unique_ptr<FlexGrid> m_gridOwner;
};

} // namespace

TEST_F(PrinterConfigTest, LoadsWithItsDefaults)
{
    frm_PrinterConfig dialog;
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("打印参数设置"));
    // The two boxes are crossed with the stored page: the width box feeds PageHeight and the
    // height box feeds PageWidth. At 567 twips a centimetre, 28.1 gives 15932.7 and 35.8 gives
    // 20298.6.
    EXPECT_EQ(dialog.Cmb_PaperSize->currentText(), QStringLiteral("自定义"));
    EXPECT_EQ(dialog.txt_PageWidth->text(), QStringLiteral("28.1"));
    EXPECT_EQ(dialog.txt_PageHeight->text(), QStringLiteral("35.8"));
    EXPECT_EQ(dialog.Cmb_Orientation->currentText(), QStringLiteral("横打"));
    EXPECT_EQ(dialog.txt_PrintNumbers->text(), QStringLiteral("1"));
    EXPECT_EQ(dialog.txt_Printerfiger->text(), QStringLiteral("0"));
    EXPECT_TRUE(dialog.Opt_PrintFootDefault->isChecked());
    EXPECT_FALSE(dialog.txt_Foot->isEnabled());
    EXPECT_EQ(dialog.Cmb_PrinterName->count(), 2);
    // The first printer listed is preselected, although the source names PDF-B as the current one.
    EXPECT_EQ(dialog.Cmb_PrinterName->currentText(), QStringLiteral("PDF-A"));
    const GridPrintSettings& s = dialog.settings();
    EXPECT_EQ(s.PageWidth, 20298.6f);
    EXPECT_EQ(s.PageHeight, 15932.7f);
    EXPECT_EQ(s.Orientation, 1);
    EXPECT_EQ(s.PaperSize, 0);
    EXPECT_EQ(s.Title1Size, 12);
    EXPECT_TRUE(s.Title1Bold);
    EXPECT_EQ(s.Title2Size, 9);
    EXPECT_EQ(s.FootSize, 9);
    EXPECT_EQ(s.FootFont, QStringLiteral("宋体"));
    EXPECT_TRUE(s.FootText.isEmpty());
}

TEST_F(PrinterConfigTest, NoPrinterInstalled)
{
    // An empty list replaces the two printers of the fixture, and this has to happen before the
    // dialog is built because the message comes from its construction.
    installPrinters({});
    frm_PrinterConfig dialog;
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("您的计算机没有安装过打印机,现在无法打印所需的报表!"));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("错误提示"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Critical);
    EXPECT_EQ(dialogs.messages[0].buttons, ui::Buttons::Ok);

    // Printing then fails and says so; the preview still works.
    dialog.MsfGrd = makeGrid();
    dialog.Cmd_Ok->click();
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].title, QStringLiteral("错误提示"));
    // The error number stands on the first line of the message, so only that line is compared and
    // the wording after it stays free.
    EXPECT_TRUE(dialogs.messages[1].text.startsWith(QStringLiteral("482\r\n")));
    // Queued before the click, since the preview is modal and the click returns only after it has
    // closed. The handler closes the window by itself once the check has run.
    reporttest::onNextModal([](QWidget* w) { EXPECT_NE(qobject_cast<Frm_PicMove*>(w), nullptr); });
    dialog.Cmd_PrintView->click();
    EXPECT_EQ(dialogs.messages.size(), 2u);
}

TEST_F(PrinterConfigTest, PaperAndOrientationChoices)
{
    frm_PrinterConfig dialog;
    selectPaper(dialog, QStringLiteral("A4"));
    // The long side is stored as the width: 29.7 cm x 567 = 16839.9 and 21.0 cm x 567 = 11907
    // twips.
    EXPECT_EQ(dialog.settings().PageWidth, 16839.9f);
    EXPECT_EQ(dialog.settings().PageHeight, 11907.0f);
    EXPECT_EQ(dialog.settings().PaperSize, 9);
    // Index 0 is stored as 1 and index 1 as 2, so the stored orientation is the list index plus
    // one.
    dialog.Cmb_Orientation->setCurrentIndex(1);
    EXPECT_EQ(dialog.settings().Orientation, 2);
    dialog.Cmb_Orientation->setCurrentIndex(0);
    EXPECT_EQ(dialog.settings().Orientation, 1);

    // A3, then the custom page: the paper code of A3 stays.
    selectPaper(dialog, QStringLiteral("A3"));
    selectPaper(dialog, QStringLiteral("自定义"));
    EXPECT_EQ(dialog.settings().PaperSize, 8);
    EXPECT_EQ(dialog.settings().PageWidth, 20298.6f);
    EXPECT_EQ(dialog.settings().PageHeight, 15932.7f);

    // Letters in a size box leave that dimension, silently.
    dialog.txt_PageHeight->setText(QStringLiteral("abc"));
    // Only the dimension whose box holds a number moves: 20 x 567 = 11340 becomes the height,
    // while the width keeps the 20298.6 it had before the letters were typed.
    dialog.txt_PageWidth->setText(QStringLiteral("20"));
    EXPECT_EQ(dialog.settings().PageWidth, 20298.6f);
    EXPECT_EQ(dialog.settings().PageHeight, 11340.0f);

    // B5 leaves the code; typing into a size box applies the listed paper again.
    selectPaper(dialog, QStringLiteral("B5"));
    EXPECT_EQ(dialog.settings().PaperSize, 8);
    // The typed 30 would give 17010 twips, yet the height is 18.2 cm x 567 = 10319.4, the short
    // side of B5. A typed size therefore counts only while the custom entry is selected.
    dialog.txt_PageWidth->setText(QStringLiteral("30"));
    EXPECT_EQ(dialog.settings().PageHeight, 10319.4f);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(PrinterConfigTest, TitlesAndFooter)
{
    frm_PrinterConfig dialog;
    dialog.Title1(QStringLiteral("  订单报表  "));
    dialog.Title2(QStringLiteral(" 日期:2026-12-12\r\n"));
    EXPECT_EQ(dialog.settings().Title1Text, QStringLiteral("订单报表"));
    EXPECT_EQ(dialog.txt_Title1->text(), QStringLiteral("订单报表"));
    // Spaces around the text are dropped but the line break at its end stays, so the trimming of
    // the second title must not be widened to all white space.
    EXPECT_EQ(dialog.settings().Title2Text, QStringLiteral("日期:2026-12-12\r\n"));

    // Even an empty footer switches to the custom option. That is how a caller asks for no footer
    // text instead of the default one, since FootText is empty in both cases and only the option
    // differs.
    dialog.PageFoot(QString());
    EXPECT_TRUE(dialog.OptFootCustomer->isChecked());
    EXPECT_TRUE(dialog.txt_Foot->isEnabled());
    EXPECT_TRUE(dialog.lbl_FootLeft->isEnabled());
    EXPECT_TRUE(dialog.settings().FootText.isEmpty());
    dialog.txt_Foot->setText(QStringLiteral(" 本店 "));
    EXPECT_EQ(dialog.settings().FootText, QStringLiteral("本店"));
    dialog.Opt_PrintFootDefault->click();
    EXPECT_TRUE(dialog.settings().FootText.isEmpty());
    EXPECT_FALSE(dialog.txt_Foot->isEnabled());
    // Going back to the default footer clears the setting but leaves the typed text in its box, so
    // choosing the custom option again brings it back, trimmed once more.
    EXPECT_EQ(dialog.txt_Foot->text(), QStringLiteral(" 本店 "));
    dialog.OptFootCustomer->click();
    EXPECT_EQ(dialog.settings().FootText, QStringLiteral("本店"));
}

TEST_F(PrinterConfigTest, SteppersKeepTheirBoxes)
{
    frm_PrinterConfig dialog;
    // The box starts at 1, so two steps up give 3.
    dialog.UD_PrinterNumbers->upButton()->click();
    dialog.UD_PrinterNumbers->upButton()->click();
    EXPECT_EQ(dialog.txt_PrintNumbers->text(), QStringLiteral("3"));
    // The page number stops at its lower end, 0, where a step down has no effect. A value above
    // the range is pulled to its upper end, so 150 becomes 99 as long as no preview has set
    // another maximum.
    dialog.UD_Figer->downButton()->click();
    EXPECT_EQ(dialog.txt_Printerfiger->text(), QStringLiteral("0"));
    dialog.UD_Figer->setValue(150);
    EXPECT_EQ(dialog.txt_Printerfiger->text(), QStringLiteral("99"));
    EXPECT_TRUE(dialog.txt_PrintNumbers->isReadOnly());
}

TEST_F(PrinterConfigTest, EveryCopyIsAJobOfItsOwnOnTheChosenPrinter)
{
    frm_PrinterConfig dialog;
    dialog.MsfGrd = makeGrid();
    selectPaper(dialog, QStringLiteral("A4"));
    dialog.Cmb_Orientation->setCurrentIndex(1); // landscape, so the A4 page fits its paper
    // Three copies are expected as three files and not as one file with tripled pages, which is
    // why both the number of files and the pages in each are checked.
    dialog.UD_PrinterNumbers->setValue(3);
    dialog.Cmb_PrinterName->setCurrentIndex(0); // PDF-A, while PDF-B is the system's current printer
    dialog.Cmd_Ok->click();

    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("打印任务已提交！"));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("打印完成"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Information);
    const auto files = printedFiles();
    // A fatal check, but the loop below would also pass on an empty list, so the count has to be
    // established first.
    ASSERT_EQ(files.size(), 3u);
    for (const QString& file : files) {
        EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("PDF-A-")));
        // 3 columns of 5000 twips, 59 body rows: 2 pages down (32 rows a page), 1 across on A4.
        EXPECT_EQ(reporttest::pdfInfo(file).pages, 2);
    }
}

TEST_F(PrinterConfigTest, OnePageByItsNumber)
{
    frm_PrinterConfig dialog;
    // Three columns of 8000 twips need 24000, more than the page width of 20298.6. Two fit (16000)
    // and the third goes to a second page across.
    dialog.MsfGrd = makeGrid(60, 3, 8000);
    dialog.Title1(QStringLiteral("单页"));
    // Pages are numbered downwards first: 1 and 2 are the upper and lower rows of the first two
    // columns, and 3 is the upper rows of the third column. The header text r0c2 must therefore
    // appear and r0c0 must not.
    dialog.UD_Figer->setValue(3); // default page: 2 down, 2 across; page 3 is column page 2
    dialog.Cmd_Ok->click();
    const auto files = printedFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(reporttest::pdfInfo(files[0]).pages, 1);
    const QString text = reporttest::pdfText(files[0]);
    EXPECT_TRUE(text.contains(QStringLiteral("r0c2"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("r0c0")));
    // The extracted text can hold radical look-alikes and extra spaces, so it is folded by
    // plainText() before the page number is looked for.
    EXPECT_TRUE(reporttest::plainText(text).contains(QStringLiteral("第-3-页"))) << text.toStdString();
}

// Print and preview report a failure under "错误提示" with the arrow pointer back, print nothing,
// open no preview and leave the dialog usable; a column or row that can never be placed ends the
// pagination with its error rather than looping.
TEST_F(PrinterConfigTest, FailuresAreReportedAndNothingIsPrinted)
{
    // Both sizes are chosen against the default page of 20298.6 x 15932.7 twips: a column of 30000
    // is wider than the page and a row of 20000 is taller than it.
    const struct {
        const char* name;
        int colWidth;
        int tallRowHeight; // 0: every row 300 twips
        bool setGrid;
        int number;
    } cases[] = {
        { "no grid", 1000, 0, false, 91 },
        { "column wider than the page", 30000, 0, true, PrintError::ColumnTooWide },
        { "row taller than the room under the fixed rows", 1000, 20000, true, PrintError::RowTooTall },
    };
    for (const auto& c : cases) {
        for (const bool preview : { false, true }) {
            const std::string label = std::string(c.name) + (preview ? " (preview)" : " (print)");
            dialogs.messages.clear();
            // A new dialog for each run, so a failure cannot profit from state left by the run
            // before. It is gone before the next makeGrid() call destroys its grid.
            frm_PrinterConfig dialog;
            if (c.setGrid) {
                dialog.MsfGrd = makeGrid(10, 2, c.colWidth);
                if (c.tallRowHeight > 0)
                    dialog.MsfGrd->grid().setRowHeight(5, c.tallRowHeight);
            }
            (preview ? dialog.Cmd_PrintView : dialog.Cmd_Ok)->click();
            // No handler is queued for a modal window here, so a preview that opened in spite of
            // the error would have nothing to close it and the click would not return.
            ASSERT_EQ(dialogs.messages.size(), 1u) << label;
            EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("错误提示")) << label;
            EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Information) << label;
            EXPECT_EQ(dialogs.messages[0].buttons, ui::Buttons::Ok) << label;
            const QStringList lines = dialogs.messages[0].text.split(QStringLiteral("\r\n"));
            ASSERT_EQ(lines.size(), 3) << label;
            EXPECT_EQ(lines[0], QString::number(c.number)) << label;
            EXPECT_EQ(QApplication::overrideCursor(), nullptr) << label;
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << label;
            // The job list is shared by all runs of the loop, so a file written by an earlier case
            // would show up here too.
            EXPECT_TRUE(printedFiles().empty()) << label;
            EXPECT_TRUE(dialog.Cmd_Ok->isEnabled()) << label;
            EXPECT_TRUE(dialog.Cmd_PrintView->isEnabled()) << label;
        }
    }
}

TEST_F(PrinterConfigTest, EscapeClosesTheDialog)
{
    frm_PrinterConfig dialog;
    // Shown without exec(), so the key press can be sent from the test itself and the result read
    // right after it.
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(PrinterConfigTest, PreviewShowsThePageCounts)
{
    frm_PrinterConfig dialog;
    dialog.MsfGrd = makeGrid(60, 3, 8000);
    QSize pictureSize;
    reporttest::onNextModal([&](QWidget* w) {
        auto* preview = qobject_cast<Frm_PicMove*>(w);
        // Inside the handler a failed assertion leaves only the handler and not the test; the
        // window is still closed afterwards.
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->windowTitle(), QStringLiteral("打印预览"));
        pictureSize = preview->Pic_Control->size();
        // Dragging the picture moves it with the mouse inside the window.
        QWidget* picture = preview->Pic_Control;
        // The picture is held at (50, 50) and pulled to (20, 10), both in its own coordinates. The
        // difference of (-30, -40) is its new position, as it starts at (0, 0).
        const QPointF grab(50, 50);
        QMouseEvent press(
            QEvent::MouseButtonPress, grab, picture->mapToGlobal(grab), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(picture, &press);
        const QPointF to(20, 10);
        // A move carries no button that caused it, only the set of buttons held down, so the left
        // button is named in the second place alone.
        QMouseEvent move(QEvent::MouseMove, to, picture->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(picture, &move);
        QMouseEvent release(
            QEvent::MouseButtonRelease, to, picture->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(picture, &release);
        EXPECT_EQ(picture->pos(), QPoint(-30, -40));
    });
    dialog.Cmd_PrintView->click();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(dialog.lbl_PageCount->text(), QStringLiteral("总页数: 4"));
    EXPECT_EQ(dialog.lbl_PCount->text(), QStringLiteral("纵向页数: 2"));
    EXPECT_EQ(dialog.lbl_LCount->text(), QStringLiteral("横向页数: 2"));
    // The preview narrows the page stepper from its initial 99 to the number of pages just laid
    // out, here 2 x 2 = 4.
    EXPECT_EQ(dialog.UD_Figer->maximum(), 4);
    // Two pages across and two down of 35.8 x 28.1 cm at 15 twips a pixel.
    EXPECT_EQ(pictureSize, QSize(2706, 2124));

    // With one page chosen the picture holds that page alone: 20298.6 / 15 gives 1353 and 15932.7
    // / 15 gives 1062 pixels, half of the full picture each way.
    dialog.UD_Figer->setValue(3);
    reporttest::onNextModal([&](QWidget* w) { pictureSize = qobject_cast<Frm_PicMove*>(w)->Pic_Control->size(); });
    dialog.Cmd_PrintView->click();
    EXPECT_EQ(pictureSize, QSize(1353, 1062));
}

TEST_F(PrinterConfigTest, ReportPrintProtocol)
{
    // A grid with nothing but its header row is refused with false. No handler is queued, because
    // no dialog may open for it.
    FlexGrid* headerOnly = makeGrid(1, 3);
    EXPECT_FALSE(frm_PrinterConfig::printReport(headerOnly, QStringLiteral("t"), QStringLiteral("s")));

    // This call destroys the header-only grid, so the first pointer is dead from here on.
    FlexGrid* grid = makeGrid(5, 3);
    bool opened = false;
    reporttest::onNextModal([&](QWidget* w) {
        auto* dialog = qobject_cast<frm_PrinterConfig*>(w);
        ASSERT_NE(dialog, nullptr);
        opened = true;
        EXPECT_EQ(dialog->MsfGrd.data(), grid);
        EXPECT_EQ(dialog->settings().Title1Text, QStringLiteral("订单查询"));
        EXPECT_EQ(dialog->settings().Title2Text, QStringLiteral("日期:2026-12-01\r\n"));
        EXPECT_TRUE(dialog->OptFootCustomer->isChecked());
        // The footer option is the custom one with no text, so a report printed this way asks for
        // an empty footer and not for the default.
        EXPECT_TRUE(dialog->settings().FootText.isEmpty());
    });
    EXPECT_TRUE(frm_PrinterConfig::printReport(
        grid, QStringLiteral("订单查询"), QStringLiteral("日期:2026-12-01\r\n"), flexAlignGeneral));
    // Without this flag the test would pass even if no dialog had opened, as the checks above run
    // only inside the handler.
    EXPECT_TRUE(opened);
    // Alignment and merging are set on the caller's own grid and are still there after the dialog
    // has closed.
    EXPECT_EQ(grid->colAlignment(2), flexAlignGeneral);
    EXPECT_EQ(grid->mergeCells(), flexMergeFree);
}
