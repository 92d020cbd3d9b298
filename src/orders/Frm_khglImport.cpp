// The workbook import of the orders window: the letter boxes, the button "读取下一条并保存" and the
// shared import frame "Excel数据导入". The reading itself is OrderImport's; here the boxes are read
// and filled.

#include "orders/Frm_khgl.h"

#include "platform/Geometry.h"
#include "platform/db/Session.h"
#include "platform/import/ColumnImportFrame.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HandlerFailure.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orders {

namespace {

    // The two single-row reads use this wording for a missing sheet name; reading everything uses
    // the slightly different one below it.
    const QString SheetMissingText = QStringLiteral("请您输入想要读取Excel文件内的工作表名!");
    const QString SheetMissingTextOfReadAll = QStringLiteral("请您输入想要读取Excel文件内的表名!");

} // namespace

// Runs after the entry boxes exist, because each letter box from index 1 on takes its height on
// the form from the Text_kh box with the same index.
void Frm_khgl::buildImportControls()
{
    // The letter list must have at least BoxCount entries, since at() does not tolerate an index
    // past the end.
    const QStringList& letters = defaultOrderColumnLetters();
    for (int k = 0; k < BoxCount; ++k) {
        Text_col[k] = new QLineEdit(letters.at(k), XPFrame2);
        Text_col[k]->setAlignment(Qt::AlignCenter);
        // Boxes 1 to 6 stand beside the left column of entries and boxes 7 to 12 beside the right
        // one, so k = 6 gets 3600 and k = 7 gets 8700.
        const int left = k <= 6 ? 3600 : 8700;
        // geometry() answers in pixels while setGeometryTwips expects twips, hence the
        // multiplication.
        const int top = k == 0 ? 0 : Text_kh[k]->geometry().top() * platform::TwipsPerPixel;
        platform::setGeometryTwips(Text_col[k], left, top, 615, 270);
        imports::upperCaseOnLeaving(Text_col[k]);
    }
    // Box 0 is hidden but stays in the array, so that index k means the same field in the letters,
    // the letter boxes and the entry boxes.
    Text_col[0]->setVisible(false);
    auto* letterLabel1 = new QLabel(QStringLiteral("列标号"), XPFrame2);
    platform::setGeometryTwips(letterLabel1, 3600, 2460, 900, 255);
    auto* letterLabel2 = new QLabel(QStringLiteral("列标号"), XPFrame2);
    platform::setGeometryTwips(letterLabel2, 8700, 2520, 900, 255);

    But读取下一条 = makeButton(XPFrame2, QStringLiteral("读取下一条并保存"), 1440, 2880, 1995, 375);

    // The frame works on the same columns() object that the reads below use, so a workbook opened
    // through the frame is the one they read.
    XPFrame10 = new imports::ColumnImportFrame(m_import.columns(), QStringLiteral("sheet1"), true, XPFrame2);
    platform::setGeometryTwips(XPFrame10, 10560, 240, 3495, 2775);

    connect(XPFrame10->But读取Excel, &QPushButton::clicked, this, &Frm_khgl::OpenExcelWorkbook);
    connect(XPFrame10->But关闭Excel, &QPushButton::clicked, this, &Frm_khgl::CloseExcelWorkbook);
    connect(XPFrame10->XPBut_Next, &QPushButton::clicked, this, &Frm_khgl::ReadNextExcelRow);
    connect(But读取下一条, &QPushButton::clicked, this, &Frm_khgl::ReadExcelRowAndSave);
    connect(XPFrame10->XPBut读取全部, &QPushButton::clicked, this, &Frm_khgl::ReadAllExcelRows);
}

void Frm_khgl::setReadButtonsEnabled(bool enabled)
{
    But读取下一条->setEnabled(enabled);
    XPFrame10->XPBut读取全部->setEnabled(enabled);
    XPFrame10->XPBut_Next->setEnabled(enabled);
}

// Gives BoxCount letters in box order, the hidden box 0 included, so positions match the texts of
// boxTexts().
QStringList Frm_khgl::columnLetters() const
{
    QStringList letters;
    for (const QLineEdit* box : Text_col)
        letters << box->text();
    return letters;
}

void Frm_khgl::OpenExcelWorkbook()
{
    switch (XPFrame10->openWorkbook(imports::WorkbookAndTextFilter, false)) {
    case imports::ColumnImportFrame::OpenOutcome::Opened:
        setReadButtonsEnabled(true);
        break;
    case imports::ColumnImportFrame::OpenOutcome::Failed:
        // A file that is no readable workbook: nothing to read from.
        setReadButtonsEnabled(false);
        break;
    // Leaving the dialog without a file changes nothing here: the read buttons keep the state they
    // had.
    case imports::ColumnImportFrame::OpenOutcome::Cancelled:
    case imports::ColumnImportFrame::OpenOutcome::NoFile:
        break;
    }
}

void Frm_khgl::CloseExcelWorkbook()
{
    // A running import still needs the workbook, so a click during the run is dropped.
    if (XPFrame10->busy())
        return;
    XPFrame10->closeWorkbook();
    But读取下一条->setEnabled(false);
    XPFrame10->But读取Excel->setEnabled(true);
}

// Callers must have checked that a file name is present; this method does not test it.
void Frm_khgl::readStartRowIntoBoxes(const imports::ImportSettings& settings)
{
    // The read gets the current box texts to write into, so an entry it does not assign goes back
    // to its box unchanged.
    QStringList values = boxTexts();
    qint64 next = 0;
    try {
        next = m_import.columns().readNextRow(settings, values);
    } catch (...) {
        // The boxes read before the failing cell keep their new texts; the start row stays.
        showInBoxes(values);
        throw;
    }
    showInBoxes(values);
    XPFrame10->setStartRow(next);
}

void Frm_khgl::ReadNextExcelRow()
{
    if (XPFrame10->busy())
        return;
    try {
        XPFrame10->checkSettings(SheetMissingText);
        const imports::ImportSettings settings = XPFrame10->settings(columnLetters());
        // With no file chosen only the read is skipped; the handler still goes on to the next
        // step.
        if (!m_import.columns().fileName().isEmpty())
            readStartRowIntoBoxes(settings);
        // The operator looks at the row and stores it with 保存.
        XPBut_BaoC->setEnabled(true);
    } catch (const std::exception& error) {
        XPFrame10->showReadError(error);
    }
}

void Frm_khgl::ReadExcelRowAndSave()
{
    if (XPFrame10->busy())
        return;
    try {
        XPFrame10->checkSettings(SheetMissingText);
        const imports::ImportSettings settings = XPFrame10->settings(columnLetters());
        if (m_import.columns().fileName().isEmpty())
            return;
        // This moves the start row on before the order is stored. If row 3 is then refused, the
        // frame already shows 4 and the boxes still hold row 3, so another click reads the
        // following row.
        readStartRowIntoBoxes(settings);
        try {
            storeOrder();
        } catch (const platform::Refusal& refusal) {
            // The row number comes from the settings taken before the read, because the frame's
            // start row has moved on by now.
            throw refusalOfRow(settings.startRow, refusal);
        }
        // Reached only once the order is stored; after a refusal the list and the boxes stay as
        // they are.
        LoadOrderList();
        newRecordStep();
    } catch (const std::exception& error) {
        XPFrame10->showReadError(error);
    }
}

void Frm_khgl::ReadAllExcelRows()
{
    if (XPFrame10->busy())
        return;
    try {
        // Checked in a try of its own, so that a refusal leaves the boxes as they were, before the
        // new-record step below.
        XPFrame10->checkSettings(SheetMissingTextOfReadAll);
    } catch (const platform::Refusal& refusal) {
        ui::showRefusal(refusal, this);
        return;
    }
    newRecordStep();
    // Declared outside the try because the catch below shows the row that the import last wrote
    // into it.
    QStringList values;
    try {
        const imports::ImportSettings settings = XPFrame10->settings(columnLetters());
        if (m_import.columns().fileName().isEmpty())
            return;
        const imports::AllRowsResult result
            = XPFrame10->readAllRows([&](const imports::ColumnImport::Advance& advance) {
                  return m_import.importAllRows(m_session.database(), settings, values, advance);
              });
        // The start row moves on for a run that stopped early too; the reload and the completion
        // message are kept for a run that reached the end.
        XPFrame10->setStartRow(result.nextRow);
        if (result.reachedEnd()) {
            LoadOrderList();
            ui::message(QStringLiteral("读取全部记录，保存完成！"), QStringLiteral("系统提示"), ui::Icon::Information,
                ui::Buttons::Ok, this);
        }
    } catch (const std::exception& error) {
        // Nothing of the run is stored; the boxes show the row that could not be stored.
        showInBoxes(values);
        ui::reportHandlerFailure(QStringLiteral("XPBut_BaoC_Click："), error, this);
    }
}

} // namespace orders
