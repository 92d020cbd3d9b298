// The goods import of the goods page: a workbook read one sheet row at a time into the goods entry
// boxes, where the operator checks the goods and stores it with 增加新货物. Nothing is stored here.

#include "warehouse/pages/GoodsPage.h"

#include "platform/Geometry.h"
#include "platform/import/ColumnImportFrame.h"
#include "platform/ui/Dialogs.h"
#include "warehouse/pages/PageControls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace warehouse {

namespace {

    // Shared by opening and by reading the next row, so an empty sheet name gives the same text in
    // both.
    const QString MissingSheetText = QStringLiteral("请您输入想要读取Excel文件内的工作表名!");

} // namespace

void GoodsPage::buildGoodsImport(QWidget* page)
{
    XPFrame10 = new imports::ColumnImportFrame(m_import, QString(), true, page);
    XPFrame10->setObjectName(QStringLiteral("XPFrame10"));
    platform::setGeometryTwips(XPFrame10, 11200, 4300, 3500, 2700);
    // The goods are read row by row only: each row is checked in the boxes before it is stored.
    XPFrame10->XPBut读取全部->hide();
    XPFrame10->Text_sheet->setObjectName(QStringLiteral("Text_sheet"));
    XPFrame10->Text_qsdu->setObjectName(QStringLiteral("Text_qsdu"));
    XPFrame10->But读取Excel->setObjectName(QStringLiteral("But读取Excel"));
    XPFrame10->But关闭Excel->setObjectName(QStringLiteral("But关闭Excel"));
    // A second name for the frame's own button, not a new one: whatever enables or disables it
    // through either pointer acts on the same control.
    But读取下一条 = XPFrame10->XPBut_Next;
    But读取下一条->setObjectName(QStringLiteral("But读取下一条"));
    But读取下一条->setText(QStringLiteral("读取下一条数据"));
    platform::setGeometryTwips(But读取下一条, 1920, 1680, 1455, 375);

    // One letter box right of each entry box, "A" to "F" by default.
    const int left = 4200;
    // In twips, and in the order of importBoxes(): code, category, name, specification, unit,
    // remarks. Each stands 50 right of its box: the code box ends at left + 1000 + 1900 = left +
    // 2900, so its letter box starts at left + 2950.
    const QPoint places[] = { { left + 2950, 4400 }, { left + 6650, 4400 }, { left + 2950, 4800 },
        { left + 6650, 4800 }, { left + 2950, 5200 }, { left + 6650, 5600 } };
    auto* caption = new QLabel(QStringLiteral("列标号"), page);
    caption->move(platform::twipsToPx(left + 2920), platform::twipsToPx(4125));
    for (int i = 0; i < 6; ++i) {
        // The sum is a character code: i = 0 gives "A" and i = 5 gives "F".
        auto* box = new QLineEdit(QString(QChar(u'A' + i)), page);
        box->setObjectName(QStringLiteral("Text_col%1").arg(i));
        box->setAlignment(Qt::AlignCenter);
        platform::setGeometryTwips(box, places[i].x(), places[i].y(), 345, 300);
        imports::upperCaseOnLeaving(box);
        Text_col[static_cast<size_t>(i)] = box;
    }

    connect(XPFrame10->But读取Excel, &QPushButton::clicked, this, &GoodsPage::OpenExcelWorkbook);
    connect(But读取下一条, &QPushButton::clicked, this, &GoodsPage::ReadNextExcelRow);
    connect(XPFrame10->But关闭Excel, &QPushButton::clicked, this, &GoodsPage::CloseExcelWorkbook);
}

// This order ties the boxes to Text_col and to the six import fields; changing it here alone would
// put a column's text into the wrong box. The type is QWidget because the remarks box is a
// QPlainTextEdit and the others are QLineEdits.
std::array<QWidget*, 6> GoodsPage::importBoxes() const
{
    return { 货物编号, 货物类别新货物, 货物名称新货物, 货物规格新货物, 计量单位, 备注 };
}

// The sheet name is required before a file is opened. A workbook that opens but fails the sheet
// check is closed again, and the button for the next row is enabled only at the very end.
void GoodsPage::OpenExcelWorkbook()
{
    if (XPFrame10->busy())
        return;
    if (XPFrame10->Text_sheet->text().isEmpty()) {
        ui::message(MissingSheetText, QString(), ui::Icon::None, ui::Buttons::Ok, this);
        return;
    }
    if (XPFrame10->openWorkbook(imports::WorkbookAndTextFilter, false)
        != imports::ColumnImportFrame::OpenOutcome::Opened)
        return;
    try {
        // The count itself is not used; asking for it makes a wrong sheet name show up now and not
        // at the first row read.
        m_import.usedRowCount(XPFrame10->Text_sheet->text());
    } catch (const imports::SheetNotFoundError&) {
        m_import.close();
        ui::message(QStringLiteral("您输入的工作表名不存在，或者打开时选择的Excel文件不正确！"), QStringLiteral("提示"),
            ui::Icon::Information, ui::Buttons::Ok, this);
        return;
    } catch (const std::exception& error) {
        m_import.close();
        XPFrame10->showReadError(error);
        return;
    }
    But读取下一条->setEnabled(true);
}

void GoodsPage::ReadNextExcelRow()
{
    if (XPFrame10->busy())
        return;
    // The values start as the boxes' present texts and are overwritten cell by cell. If the third
    // cell fails, the first two boxes get their new texts and the other four get back what they
    // already showed.
    const std::array<QWidget*, 6> boxes = importBoxes();
    QStringList values;
    for (QWidget* box : boxes)
        values << warehouse::boxText(box);
    try {
        XPFrame10->checkSettings(MissingSheetText);
        QStringList letters;
        for (const QLineEdit* box : Text_col)
            letters << box->text();
        const imports::ImportSettings settings = XPFrame10->settings(letters);
        // Without an open workbook the click does nothing and shows no message.
        if (m_import.fileName().trimmed().isEmpty())
            return;
        qint64 next = 0;
        try {
            next = m_import.readNextRow(settings, values);
        } catch (...) {
            // The boxes read before the failing cell keep their new texts; the start row stays.
            for (size_t i = 0; i < boxes.size(); ++i)
                warehouse::setBoxText(boxes[i], values.value(static_cast<qsizetype>(i)));
            throw;
        }
        for (size_t i = 0; i < boxes.size(); ++i)
            warehouse::setBoxText(boxes[i], values.value(static_cast<qsizetype>(i)));
        // Reached only after a complete read, so repeated clicks walk down the sheet: when reading
        // row 5 returns 6, the next click reads row 6. After a failure the same row is tried
        // again.
        XPFrame10->setStartRow(next);
    } catch (const std::exception& error) {
        XPFrame10->showReadError(error);
    }
}

bool GoodsPage::cancelRunningImport()
{
    if (!XPFrame10->busy())
        return false;
    XPFrame10->cancelRun();
    return true;
}

// Does nothing while a read is running, so the window has to end the read through
// cancelRunningImport() before it can let the workbook go. Afterwards only opening is possible
// again, not reading on.
void GoodsPage::CloseExcelWorkbook()
{
    if (XPFrame10->busy())
        return;
    XPFrame10->closeWorkbook();
    But读取下一条->setEnabled(false);
    XPFrame10->But读取Excel->setEnabled(true);
}

} // namespace warehouse
