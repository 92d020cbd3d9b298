// The print library's preview window: one at a time, its own copy of the cells, settings, print buttons.
#include "printdll/CPrintFrame.h"
#include "printdll/CPrintListView.h"
#include "printdll/PrintListModel.h"
#include "printdll/PrintSettingsDialog.h"
#include "printdll/QuillonFixture.h"
#include "printdll/QuillonTable.h"
#include "printdll/TablePrinter.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <gtest/gtest.h>

#include <thread>

using namespace quillon;

namespace {

// Drives the print library as its host does: SetPrintDataWidth and AddPrintData fill a buffer the
// library keeps between calls, and ShowPrint opens a CPrintFrame on it, returning 1, or 0 when it
// opens none. The tests then read the frame's list and click its buttons. Message boxes end up in
// dialogs.messages, and a modal dialog is handed to the dialogs.modal callback, which plays the
// user and returns the dialog's result. Only one preview can be open, so a test has to call
// closePreviews() before it opens another.
class PreviewWindowTest : public quillontest::QuillonFixture {
protected:
    // Nothing marks the end of a row in the buffer: the width alone divides the cells, so a call
    // with fewer cells than the width leaves a row unfinished.
    static void addRow(const QStringList& cells)
    {
        for (const QString& cell : cells)
            AddPrintData(cell.toUtf8().constData());
    }
    // Gives null unless exactly one preview is open and it is a CPrintFrame, so callers check the
    // result before using it. The return value is checked with EXPECT because ASSERT needs a
    // function returning void.
    static CPrintFrame* openPreview(const char* title = "库存查询")
    {
        EXPECT_EQ(ShowPrint(title), 1);
        const QList<QWidget*> open = previews();
        return open.size() == 1 ? qobject_cast<CPrintFrame*>(open.front()) : nullptr;
    }
    // Read from the list behind the view and returned as a copy, which stays valid after the frame
    // closes.
    static QStringList headings(const CPrintFrame& frame) { return frame.view->list()->headings(); }
    static std::vector<QStringList> rows(const CPrintFrame& frame) { return frame.view->list()->rows(); }
};

} // namespace

TEST_F(PreviewWindowTest, ShowsTheTableInACentredWindowAndReturnsAtOnce)
{
    SetPrintDataWidth(3);
    addRow({ QStringLiteral("货物编号"), QStringLiteral("ab"), QString() });
    addRow({ "1", "2", "3" });
    addRow({ QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙") });
    // Width 3 divides the eleven cells into a heading row, two items and these two left over,
    // which make no item.
    addRow({ "incomplete", "row" });

    CPrintFrame* frame = openPreview();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(previewOpen, 1);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("数据打印"));
    // Centred in an area of 1280 by 1024: 340 + 600 + 340 is 1280, and 287 + 450 + 287 is 1024.
    EXPECT_EQ(frame->geometry(), QRect(340, 287, 600, 450));
    EXPECT_FALSE(frame->isModal());
    EXPECT_FALSE(frame->windowIcon().pixmap(32, 32).isNull());
    EXPECT_EQ(frame->windowIcon().availableSizes(), (QList<QSize> { QSize(32, 32) }));
    EXPECT_EQ(frame->printButton->text(), QStringLiteral("打印..."));
    EXPECT_EQ(frame->previewButton->text(), QStringLiteral("打印预览"));
    EXPECT_EQ(frame->settingsButton->text(), QStringLiteral("打印设置"));
    EXPECT_LT(frame->printButton->x(), frame->previewButton->x());
    EXPECT_LT(frame->previewButton->x(), frame->settingsButton->x());

    // Headings from the first row, 12 pixels for every GBK byte of the heading; only complete
    // rows are items.
    CPrintListView* view = frame->view;
    EXPECT_EQ(headings(*frame), (QStringList { QStringLiteral("货物编号"), "ab", "" }));
    // The four Chinese characters take two GBK bytes each, so 8 * 12 = 96; "ab" gives 2 * 12 = 24
    // and the empty heading 0.
    EXPECT_EQ(view->columnWidths(), (std::vector<int> { 96, 24, 0 }));
    EXPECT_EQ(rows(*frame),
        (std::vector<QStringList> {
            { "1", "2", "3" }, { QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙") } }));
    EXPECT_EQ(view->selectionBehavior(), QAbstractItemView::SelectRows);
    // The mask drops the vertical flags, so only the horizontal alignment is compared.
    EXPECT_EQ(view->model()->headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
        int(Qt::AlignLeft));
    EXPECT_EQ(
        view->model()->index(0, 1).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, int(Qt::AlignLeft));
    EXPECT_EQ(view->font().family(), QStringLiteral("Noto Serif CJK SC"));
    // pixelSize() is -1 for a font sized in points, so this also shows that the size was set in
    // pixels.
    EXPECT_EQ(view->font().pixelSize(), 16);
    EXPECT_TRUE(dialogs.messages.empty());
}

// One preview at a time: a second call returns 0 without a word; once the window is closed the
// next call opens a new one. The window shows the cells it was given, whatever the host does to
// the buffer afterwards.
TEST_F(PreviewWindowTest, OnePreviewAtATimeWithItsOwnCopyOfTheCells)
{
    SetPrintDataWidth(2);
    addRow({ "h1", "h2" });
    addRow({ "old", "cells" });
    CPrintFrame* frame = openPreview();
    ASSERT_NE(frame, nullptr);

    // The buffer gets other cells and another width while the window is open. A frame that still
    // read it would show one column instead of two.
    ClearPrintData();
    SetPrintDataWidth(1);
    addRow({ "new" });
    addRow({ "cells" });
    EXPECT_EQ(ShowPrint("again"), 0);
    EXPECT_EQ(previews().size(), 1);
    // A resize can make the list fill again, so the cells are compared only after one.
    frame->resize(500, 400);
    EXPECT_EQ(headings(*frame), (QStringList { "h1", "h2" }));
    EXPECT_EQ(rows(*frame), (std::vector<QStringList> { { "old", "cells" } }));
    // The refused call brought the title "again", which must not reach the open window.
    EXPECT_EQ(frame->pageTitle, QStringLiteral("库存查询"));

    closePreviews();
    EXPECT_EQ(previewOpen, 0);
    // The new window takes the buffer as it stands now: width 1, "new" as the heading and "cells"
    // as the only item.
    CPrintFrame* next = openPreview("again");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(headings(*next), (QStringList { "new" }));
    EXPECT_EQ(rows(*next), (std::vector<QStringList> { { "cells" } }));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(PreviewWindowTest, OddTablesOpenWithoutHarm)
{
    struct Case {
        const char* name;
        int width; // 1: no SetPrintDataWidth after the clear
        std::vector<const char*> cells;
        QStringList headings;
        size_t items;
    };
    // The null-cell case has width 2 and four cells, so two become headings and two make one item.
    // With a width of 0 or less there are no columns, and the item count is one less than the
    // number of cells: three cells give 2, two give 1.
    const Case cases[] = {
        { "an empty buffer: one empty column, no items", 1, {}, { "" }, 0 },
        { "a null cell is an empty cell", 2, { nullptr, "b", "c", nullptr }, { "", "b" }, 1 },
        { "width 0: no columns", 0, { "a", "b", "c" }, {}, 2 },
        { "negative width: no columns", -3, { "a", "b" }, {}, 1 },
        { "headings only: no items", 2, { "a", "b" }, { "a", "b" }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearPrintData();
        // For the empty buffer the width stays as ClearPrintData left it, and the preview has one
        // column.
        if (c.width != 1)
            SetPrintDataWidth(c.width);
        for (const char* cell : c.cells)
            AddPrintData(cell);
        CPrintFrame* frame = openPreview();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(headings(*frame), c.headings);
        EXPECT_EQ(rows(*frame).size(), c.items);
        // A window left open would make ShowPrint return 0 for the next case.
        closePreviews();
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

// A window can be made only on the GUI thread: a call from another thread returns 0, says so
// there, and leaves the library free for the next preview.
TEST_F(PreviewWindowTest, APreviewThatCannotBeMadeIsReportedAndBlocksNothing)
{
    // Starts at a value ShowPrint is not expected to return, so the 0 below has to come from the
    // call.
    std::int32_t result = -1;
    // join() keeps the GUI thread busy until ShowPrint has returned, so the call cannot wait for
    // anything on that thread. It also makes result ready to read.
    std::thread([&result] { result = ShowPrint("elsewhere"); }).join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(previewOpen, 0);
    // Runs what the other thread queued for the GUI thread, so that the message is there to be
    // checked.
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("创建打印线程失败!"));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Quillon"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Exclamation);
    EXPECT_EQ(dialogs.messages[0].buttons, ui::Buttons::Ok);
    EXPECT_TRUE(previews().empty());

    // Would fail if the failed attempt had left the library marked as having a preview open.
    EXPECT_NE(openPreview(), nullptr);
}

// The list fills when first shown and refills on a resize only while it has no items: a column
// width the user changed stays in a list with items, and goes back in one without.
TEST_F(PreviewWindowTest, ResizingRefillsOnlyAnEmptyList)
{
    struct Case {
        const char* name;
        bool withItems;
        int widthAfterResize;
    };
    // 48 is the width the heading gives: two characters of two GBK bytes, 4 * 12. With an item in
    // the list, the 300 set below stays.
    for (const Case& c : { Case { "with items", true, 300 }, Case { "without items", false, 48 } }) {
        SCOPED_TRACE(c.name);
        ClearPrintData();
        SetPrintDataWidth(1);
        addRow({ QStringLiteral("编号") });
        if (c.withItems)
            addRow({ "1" });
        CPrintFrame* frame = openPreview();
        ASSERT_NE(frame, nullptr);
        // Takes the place of the user dragging the column's edge.
        frame->view->header()->resizeSection(0, 300);
        // Differs from the 600 by 450 the window opens with, so a resize really happens.
        frame->resize(640, 480);
        EXPECT_EQ(frame->view->columnWidths(), std::vector<int> { c.widthAfterResize });
        closePreviews();
    }
}

TEST_F(PreviewWindowTest, SettingsTakenOnOkAndLeftOnCancel)
{
    SetPrintDataWidth(1);
    addRow({ "h" });
    CPrintFrame* frame = openPreview("first title");
    ASSERT_NE(frame, nullptr);

    PrintSettings seen;
    QString seenTitle;
    bool modalToPreview = false;
    // Called while click() runs below, so the locals it captures by reference are still alive.
    // What it returns counts as the dialog's result.
    dialogs.modal = [&](QDialog& d) {
        auto& dialog = dynamic_cast<PrintSettingsDialog&>(d);
        // Read before the edits below, so this holds what the dialog opened with: the default
        // settings and the title given to ShowPrint.
        seen = dialog.settings();
        seenTitle = dialog.pageTitle();
        modalToPreview = dialog.parentWidget() == frame && dialog.windowModality() == Qt::WindowModal;
        dialog.titleEdit->setText(QStringLiteral("new title"));
        dialog.leftMarginEdit->setText(QStringLiteral("250"));
        dialog.lineSpacingList->setCurrentIndex(2);
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        font.setPixelSize(20);
        // The font and colour answers have to be in place before fontButton is clicked, because
        // that one click asks for both.
        dialogs.font(font);
        dialogs.color(QColor(Qt::red));
        dialog.fontButton->click();
        dialog.accept();
        return dialog.result();
    };
    frame->settingsButton->click();
    EXPECT_EQ(seen, PrintSettings {});
    EXPECT_EQ(seenTitle, QStringLiteral("first title"));
    EXPECT_TRUE(modalToPreview);
    EXPECT_EQ(frame->pageTitle, QStringLiteral("new title"));
    EXPECT_EQ(frame->view->settings.leftMargin, 250);
    EXPECT_EQ(frame->view->settings.lineSpacing, 2);
    EXPECT_EQ(frame->view->settings.textColor, QColor(Qt::red));
    // As in a Windows LOGFONT, a negative height means the character height, so 20 pixels are kept
    // as -20.
    EXPECT_EQ(frame->view->settings.logFont.height, -20);
    EXPECT_EQ(frame->view->font().family(), QStringLiteral("Noto Sans CJK SC"));
    EXPECT_EQ(frame->view->font().pixelSize(), 20);

    // A copy, so that a change to the view's settings during the cancelled dialog would show in
    // the comparison.
    const PrintSettings before = frame->view->settings;
    dialogs.modal = [&](QDialog& d) {
        auto& dialog = dynamic_cast<PrintSettingsDialog&>(d);
        dialog.titleEdit->setText(QStringLiteral("not taken"));
        dialog.rightMarginEdit->setText(QStringLiteral("5"));
        dialog.reject();
        return dialog.result();
    };
    frame->settingsButton->click();
    EXPECT_EQ(frame->view->settings, before);
    EXPECT_EQ(frame->pageTitle, QStringLiteral("new title"));
}

// "打印..." prints through the print dialog (modal to the preview only); "打印预览" shows the
// same pages in the print preview.
TEST_F(PreviewWindowTest, PrintAndPreviewButtons)
{
    // Fills the buffer through the three library calls passed in as lambdas.
    quillontest::sendTable(
        80, [] { ClearPrintData(); }, [](int n) { SetPrintDataWidth(n); }, [](const char* t) { AddPrintData(t); });
    CPrintFrame* frame = openPreview();
    ASSERT_NE(frame, nullptr);

    const QString pdf = path(QStringLiteral("table.pdf"));
    int expectedPages = 0;
    dialogs.modal = [&](QDialog& d) {
        auto& dialog = dynamic_cast<QPrintDialog&>(d);
        EXPECT_EQ(dialog.parentWidget(), frame);
        EXPECT_EQ(dialog.windowModality(), Qt::WindowModal);
        // Sends the pages to a file instead of a printer. It is set before the callback returns
        // Accepted, since printing starts after that.
        dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog.printer()->setOutputFileName(pdf);
        // Worked out on the printer as just set up, with the frame's own settings, texts and
        // column widths, so the count belongs to the pages about to be printed.
        expectedPages = layoutForPrinter(
            *dialog.printer(), frame->view->settings, frame->view->texts(), frame->view->columnWidths())
                            .pagesDown;
        return int(QDialog::Accepted);
    };
    frame->printButton->click();
    ASSERT_TRUE(QFileInfo::exists(pdf));
    EXPECT_EQ(expectedPages, 3);
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), { pdf });
    ASSERT_TRUE(info.waitForFinished(30000));
    // The line break after the 3 keeps a count such as 30 from matching.
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+3\\n")));

    int previewPages = 0;
    dialogs.modal = [&](QDialog& d) {
        auto& preview = dynamic_cast<QPrintPreviewDialog&>(d);
        EXPECT_EQ(preview.windowModality(), Qt::WindowModal);
        auto* widget = preview.findChild<QPrintPreviewWidget*>();
        if (widget) {
            // The pages are generated here, and pageCount() is read only afterwards, because the
            // callback runs in place of showing the dialog.
            widget->updatePreview();
            previewPages = widget->pageCount();
        }
        return int(QDialog::Rejected);
    };
    frame->previewButton->click();
    EXPECT_EQ(previewPages, 3);

    // Cancelling the print dialog prints nothing.
    QFile::remove(pdf);
    dialogs.modal = [](QDialog&) { return int(QDialog::Rejected); };
    frame->printButton->click();
    // The file from the first print was removed before this click, so one found here would have
    // been printed despite the cancel.
    EXPECT_FALSE(QFileInfo::exists(pdf));
}
