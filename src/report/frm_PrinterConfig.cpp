/*
 * Lets the user set up a grid report, preview it and print it. Edits to paper, orientation, titles
 * and footer go into m_settings as they happen, while the printer, the copies and the chosen page
 * are read from the controls on a click. Print and preview both hand the settings and the grid to
 * PrintGrid, differing in the output they pass. The controls must exist before the settings are
 * reset, and the grid, titles and footer are filled in after construction. Failures end in
 * ShowPrintError, with the dialog usable again.
 */
#include "report/frm_PrinterConfig.h"

#include "platform/Geometry.h"
#include "platform/Nz.h"
#include "platform/ui/Dialogs.h"
#include "report/Frm_PicMove.h"
#include "report/PaperTable.h"
#include "report/PrintClsMod.h"
#include "report/PrintOutput.h"
#include "report/PrinterSource.h"
#include "report/UpDown.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>

namespace report {

using platform::setGeometryTwips;

namespace {

    QLabel* labelAt(QWidget* parent, const QString& text, int leftTwips, int topTwips)
    {
        // Positions are fixed twips with no layout manager, so the label has to be sized to its
        // text here.
        auto* label = new QLabel(text, parent);
        label->adjustSize();
        label->move(platform::twipsToPx(leftTwips), platform::twipsToPx(topTwips));
        return label;
    }

    QFrame* lineAt(QWidget* parent, int left, int top, int width, int height)
    {
        auto* frame = new QFrame(parent);
        frame->setFrameShape(QFrame::HLine);
        frame->setFrameShadow(QFrame::Sunken);
        setGeometryTwips(frame, left, top, width, height);
        return frame;
    }

    // A read-only number box with its stepper beside it; the stepper keeps the box's text.
    UpDown* stepperBox(QWidget* parent, QLineEdit*& box, int minimum, int maximum, int value, int left, int top,
        int boxWidth, int stepperLeft)
    {
        // The caller's pointer is set here, and the box must exist before the stepper that is
        // bound to it and writes its text.
        box = new QLineEdit(QString::number(value), parent);
        box->setReadOnly(true);
        setGeometryTwips(box, left, top, boxWidth, 285);
        auto* stepper = new UpDown(box, minimum, maximum, value, parent);
        setGeometryTwips(stepper, stepperLeft, top, 270, 285);
        return stepper;
    }

    // Mouse pointer as an hourglass for as long as it lives.
    class WaitCursor {
    public:
        // Qt stacks override cursors, so each one set needs exactly one restore. Doing it in the
        // destructor covers exceptions too: leaving the try block restores the pointer before the
        // handler shows its message.
        WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
        ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    };

} // namespace

frm_PrinterConfig::frm_PrinterConfig(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("打印参数设置"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(platform::twipsToPx(7020), platform::twipsToPx(4380));
    // The reset reads and writes the controls, so they have to be built first.
    buildControls();
    ResetPrintSettings();
    // Having no printers does not stop the dialog from opening. The message belongs to the parent
    // because the dialog itself is not shown yet.
    if (Cmb_PrinterName->count() == 0)
        ui::message(QStringLiteral("您的计算机没有安装过打印机,现在无法打印所需的报表!"), QStringLiteral("错误提示"),
            ui::Icon::Critical, ui::Buttons::Ok, parent);
}

frm_PrinterConfig::~frm_PrinterConfig() = default;

void frm_PrinterConfig::buildControls()
{
    Label3 = labelAt(this, QStringLiteral("选择打印机"), 390, 330);
    Cmb_PrinterName = new QComboBox(this);
    setGeometryTwips(Cmb_PrinterName, 1320, 270, 3735, 315);
    Label9 = labelAt(this, QStringLiteral("长"), 5250, 300);
    txt_PageWidth = new QLineEdit(QStringLiteral("28.1"), this);
    setGeometryTwips(txt_PageWidth, 5520, 270, 945, 285);
    Label8 = labelAt(this, QStringLiteral("厘米"), 6540, 330);

    Label1 = labelAt(this, QStringLiteral("打印份数"), 360, 840);
    UD_PrinterNumbers = stepperBox(this, txt_PrintNumbers, 1, 99, 1, 1290, 810, 405, 1710);
    Label5 = labelAt(this, QStringLiteral("方向"), 2010, 870);
    Cmb_Orientation = new QComboBox(this);
    // The order matters: ResetPrintSettings selects index 0, so the first entry is the default
    // orientation.
    Cmb_Orientation->addItems({ QStringLiteral("横打"), QStringLiteral("竖打") });
    setGeometryTwips(Cmb_Orientation, 2430, 810, 855, 300);
    Label4 = labelAt(this, QStringLiteral("纸张大小"), 3330, 870);
    Cmb_PaperSize = new QComboBox(this);
    Cmb_PaperSize->addItems(paperEntries());
    setGeometryTwips(Cmb_PaperSize, 4110, 810, 945, 300);
    Label7 = labelAt(this, QStringLiteral("宽"), 5280, 870);
    txt_PageHeight = new QLineEdit(QStringLiteral("35.8"), this);
    setGeometryTwips(txt_PageHeight, 5520, 840, 945, 285);
    Label10 = labelAt(this, QStringLiteral("厘米"), 6540, 900);
    Frame1_0 = lineAt(this, 180, 1320, 6765, 30);

    lbl_Title1 = labelAt(this, QStringLiteral("报表主标题"), 330, 1590);
    txt_Title1 = new QLineEdit(this);
    setGeometryTwips(txt_Title1, 1380, 1530, 3645, 315);
    Label2 = labelAt(this, QStringLiteral("副标题"), 360, 2040);
    txt_Title2 = new QLineEdit(this);
    setGeometryTwips(txt_Title2, 1380, 1980, 3645, 315);
    Opt_PrintFootDefault = new QRadioButton(QStringLiteral("缺省页脚(包含当前页数、打印日期和时间)"), this);
    setGeometryTwips(Opt_PrintFootDefault, 300, 2580, 4035, 345);
    Opt_PrintFootDefault->setChecked(true);
    OptFootCustomer = new QRadioButton(QStringLiteral("自定义"), this);
    setGeometryTwips(OptFootCustomer, 300, 3120, 1335, 315);
    lbl_FootLeft = labelAt(this, QStringLiteral("页脚"), 1890, 3180);
    lbl_FootLeft->setEnabled(false);
    txt_Foot = new QLineEdit(this);
    setGeometryTwips(txt_Foot, 2400, 3150, 2655, 315);
    txt_Foot->setEnabled(false);

    Frame2 = new QGroupBox(QStringLiteral("打印文档详细内容"), this);
    setGeometryTwips(Frame2, 5190, 1530, 1725, 1965);
    lbl_PageCount = labelAt(Frame2, QStringLiteral("总页数："), 120, 360);
    lbl_LCount = labelAt(Frame2, QStringLiteral("横向页数："), 120, 660);
    lbl_PCount = labelAt(Frame2, QStringLiteral("纵向页数："), 120, 960);
    Label6 = labelAt(Frame2, QStringLiteral("指定页"), 120, 1560);
    // 0 means all pages, as PrintGrid treats a number outside the report that way. The limit of 99
    // holds until a preview sets it to the real page count.
    UD_Figer = stepperBox(Frame2, txt_Printerfiger, 0, 99, 0, 810, 1500, 510, 1320);
    Frame1_1 = lineAt(this, 150, 3630, 6765, 30);

    Cmd_PrintView = new QPushButton(QStringLiteral("报表预览(&V)"), this);
    setGeometryTwips(Cmd_PrintView, 780, 3840, 1545, 375);
    Cmd_Ok = new QPushButton(QStringLiteral("打印(&Y)"), this);
    setGeometryTwips(Cmd_Ok, 3390, 3870, 1395, 345);
    Cmd_Cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    setGeometryTwips(Cmd_Cancel, 5070, 3870, 1395, 345);
    // Buttons in a QDialog are auto-default, so without this Enter in a text box could start a
    // print or close the dialog.
    Cmd_Ok->setAutoDefault(false);
    Cmd_PrintView->setAutoDefault(false);
    Cmd_Cancel->setAutoDefault(false);

    // Connected only now, after the boxes are filled, because paperStep reads all three controls
    // and must not run while some are still missing.
    connect(Cmb_PaperSize, &QComboBox::currentIndexChanged, this, [this] { paperStep(); });
    connect(txt_PageWidth, &QLineEdit::textChanged, this, [this] { paperStep(); });
    connect(txt_PageHeight, &QLineEdit::textChanged, this, [this] { paperStep(); });
    connect(Cmb_Orientation, &QComboBox::currentIndexChanged, this,
        [this] { m_settings.Orientation = orientationCode(Cmb_Orientation->currentText()); });
    // The settings hold the trimmed text, while the box keeps what was typed, so blanks can still
    // be entered between words.
    connect(txt_Title1, &QLineEdit::textChanged, this,
        [this](const QString& text) { m_settings.Title1Text = trimBlanks(text); });
    connect(txt_Title2, &QLineEdit::textChanged, this,
        [this](const QString& text) { m_settings.Title2Text = trimBlanks(text); });
    connect(txt_Foot, &QLineEdit::textChanged, this,
        [this](const QString& text) { m_settings.FootText = trimBlanks(text); });
    // The clicked signal comes from the user and not from setChecked, so code that selects a
    // button has to set the enabled states itself, as PageFoot does.
    connect(Opt_PrintFootDefault, &QRadioButton::clicked, this, [this] {
        lbl_FootLeft->setEnabled(false);
        txt_Foot->setEnabled(false);
        m_settings.FootText.clear();
    });
    connect(OptFootCustomer, &QRadioButton::clicked, this, [this] {
        lbl_FootLeft->setEnabled(true);
        txt_Foot->setEnabled(true);
        // Choosing the default footer clears only the setting, so the text still in the box is
        // taken up again here.
        m_settings.FootText = trimBlanks(txt_Foot->text());
    });
    connect(Cmd_PrintView, &QPushButton::clicked, this, &frm_PrinterConfig::Cmd_PrintView_Click);
    connect(Cmd_Ok, &QPushButton::clicked, this, &frm_PrinterConfig::Cmd_Ok_Click);
    connect(Cmd_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frm_PrinterConfig::ResetPrintSettings()
{
    m_settings.FootText.clear();
    m_settings.FootBold = false;
    m_settings.FootFont = QStringLiteral("宋体");
    m_settings.FootSize = 9;
    m_settings.Title1Text.clear();
    m_settings.Title1Bold = true;
    m_settings.Title1Font = QStringLiteral("宋体");
    m_settings.Title1Size = 12;
    m_settings.Title2Text.clear();
    m_settings.Title2Bold = false;
    m_settings.Title2Font = QStringLiteral("宋体");
    m_settings.Title2Size = 9;
    m_settings.PaperSize = 0;
    Cmb_PrinterName->clear();
    UD_PrinterNumbers->setValue(1);
    Cmb_PaperSize->setCurrentIndex(0);
    // Setting index 0 sends no signal when it is already current, so the paper is applied
    // directly. The orientation below is stored by hand for the same reason.
    paperStep();
    Cmb_Orientation->setCurrentIndex(0);
    m_settings.Orientation = orientationCode(Cmb_Orientation->currentText());
    txt_Title1->clear();
    txt_Title2->clear();
    FillPrinterList(Cmb_PrinterName);
}

// Selects the first printer listed, which need not be the system's default. The result is 0 when
// there are none.
int frm_PrinterConfig::FillPrinterList(QComboBox* list)
{
    list->clear();
    list->addItems(printerSource().printerNames());
    if (list->count() > 0)
        list->setCurrentIndex(0);
    return list->count();
}

// Falls back from the named printer to the default one and throws when neither opens. The result
// is never null, which PrinterOutput relies on because it uses the printer without checking.
std::unique_ptr<QPrinter> frm_PrinterConfig::FindPrinterByName(const QString& name) const
{
    auto printer = printerSource().openPrinter(name);
    if (!printer)
        printer = printerSource().openDefaultPrinter();
    if (!printer)
        throw PrintError(
            PrintError::PrinterFailure, QStringLiteral("Printer"), QStringLiteral("没有安装打印机，无法打印报表。"));
    return printer;
}

void frm_PrinterConfig::paperStep()
{
    // The index is -1 when no paper is selected; the settings then keep their last paper.
    if (Cmb_PaperSize->currentIndex() < 0)
        return;
    // The height box goes before the width box. Both are plain strings, so the compiler would not
    // notice a swap.
    applyPaper(m_settings, Cmb_PaperSize->currentText(), txt_PageHeight->text(), txt_PageWidth->text());
}

void frm_PrinterConfig::Title1(const QString& tTitle1)
{
    // Stored directly as well as through the box, because setText sends no textChanged when the
    // text is already the same.
    m_settings.Title1Text = trimBlanks(tTitle1);
    txt_Title1->setText(m_settings.Title1Text);
}

void frm_PrinterConfig::Title2(const QString& tTitle2)
{
    m_settings.Title2Text = trimBlanks(tTitle2);
    txt_Title2->setText(m_settings.Title2Text);
}

void frm_PrinterConfig::PageFoot(const QString& tPageFoot)
{
    m_settings.FootText = trimBlanks(tPageFoot);
    txt_Foot->setText(m_settings.FootText);
    // Checking the button in code does not run its clicked handler, so the label and the box are
    // enabled by hand below. An empty footer still selects the custom choice.
    OptFootCustomer->setChecked(true);
    lbl_FootLeft->setEnabled(true);
    txt_Foot->setEnabled(true);
    m_settings.FootText = trimBlanks(txt_Foot->text());
}

void frm_PrinterConfig::setBusy(bool busy)
{
    // A click on the dialog while pages are drawn would start a second job inside the first.
    Cmd_Ok->setEnabled(!busy);
    Cmd_PrintView->setEnabled(!busy);
    Cmd_Cancel->setEnabled(!busy);
}

// Each copy is a print job of its own: 3 copies open the printer and call PrintGrid three times.
// If the second fails, the first has already been sent, the third is not tried and the completion
// message is not shown.
void frm_PrinterConfig::Cmd_Ok_Click()
{
    setBusy(true);
    try {
        WaitCursor wait;
        const int copies = txt_PrintNumbers->text().toInt();
        for (int copy = 1; copy <= copies; ++copy) {
            // Created inside the loop so that each copy's output is destroyed, and its job ended,
            // before the next printer is opened. The opener lets begin switch to a printer named
            // in the job.
            PrinterOutput output(FindPrinterByName(Cmb_PrinterName->currentText()),
                [](const QString& name) { return printerSource().openPrinter(name); });
            const int page = txt_Printerfiger->text().toInt();
            // Without a grid, null is passed on and PrintGrid raises the error, so this case is
            // reported like the other failures.
            PrintGrid(m_settings, MsfGrd ? &MsfGrd->grid() : nullptr, output, page);
        }
    } catch (...) {
        // The buttons are freed before the message, and the return keeps the completion message
        // from following an error.
        setBusy(false);
        ShowPrintError(this);
        return;
    }
    setBusy(false);
    ui::message(
        QStringLiteral("打印任务已提交！"), QStringLiteral("打印完成"), ui::Icon::Information, ui::Buttons::Ok, this);
}

void frm_PrinterConfig::Cmd_PrintView_Click()
{
    setBusy(true);
    // Created outside the try block so that the handler can delete it. Delete-on-close does not
    // help there, because a preview that failed is never shown or closed.
    auto* preview = new Frm_PicMove(this);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    try {
        WaitCursor wait;
        PictureOutput output;
        output.setBackground(preview->pictureBackground());
        const int page = txt_Printerfiger->text().toInt();
        const GridPrintResult result = PrintGrid(m_settings, MsfGrd ? &MsfGrd->grid() : nullptr, output, page);
        // With 3 row pages and 2 column pages the total is 6.
        const int pages = result.RowPages * result.ColPages;
        lbl_PageCount->setText(QStringLiteral("总页数: %1").arg(pages));
        lbl_PCount->setText(QStringLiteral("纵向页数: %1").arg(result.RowPages));
        lbl_LCount->setText(QStringLiteral("横向页数: %1").arg(result.ColPages));
        // The labels were sized for their shorter starting text, so they must grow or the numbers
        // would be cut off.
        lbl_PageCount->adjustSize();
        lbl_PCount->adjustSize();
        lbl_LCount->adjustSize();
        // Lowering the maximum also pulls back the chosen page: with 9 selected and 6 pages, the
        // box drops to 6.
        UD_Figer->setMaximum(pages);
        preview->setPicture(output.image());
    } catch (...) {
        delete preview;
        setBusy(false);
        ShowPrintError(this);
        return;
    }
    setBusy(false);
    preview->setWindowState(Qt::WindowMaximized);
    // Blocks until the preview is closed. It then deletes itself, so the pointer must not be used
    // after this call.
    preview->exec();
}

bool frm_PrinterConfig::printReport(
    FlexGrid* grid, const QString& title1, const QString& title2, int columnAlignment, QWidget* parent)
{
    // A grid with one row or none counts as having nothing to print, and false is returned without
    // opening the dialog.
    if (!grid || grid->rows() <= 1)
        return false;
    frm_PrinterConfig dialog(parent);
    // These changes are made on the caller's own grid and stay after the dialog closes: every
    // column gets the same alignment, and merging is set to free.
    for (int c = 0; c < grid->cols(); ++c)
        grid->setColAlignment(c, columnAlignment);
    grid->setMergeCells(flexMergeFree);
    // Set after construction, because the constructor resets the titles and the footer.
    dialog.MsfGrd = grid;
    dialog.Title1(title1);
    dialog.Title2(title2);
    dialog.PageFoot(QString());
    ui::execModal(dialog);
    // True means the dialog was shown, not that anything was printed; cancelling gives the same
    // result.
    return true;
}

} // namespace report
