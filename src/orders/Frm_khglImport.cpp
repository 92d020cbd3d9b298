// The workbook import of the orders window: the frame "Excel数据导入", the letter boxes and the
// three read buttons. The reading itself is OrderImport's; here the boxes are read and filled.

#include "orders/Frm_khgl.h"

#include "platform/Geometry.h"
#include "platform/db/ModuleMain.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HandlerFailure.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orders {

namespace {

    const QString TitleHint = QStringLiteral("提示");

} // namespace

void Frm_khgl::buildImportControls()
{
    const QStringList& letters = defaultOrderColumnLetters();
    for (int k = 0; k < BoxCount; ++k) {
        Text_col[k] = new QLineEdit(letters.at(k), XPFrame2);
        Text_col[k]->setAlignment(Qt::AlignCenter);
        const int left = k <= 6 ? 3600 : 8700;
        const int top = k == 0 ? 0 : Text_kh[k]->geometry().top() * platform::TwipsPerPixel;
        platform::setGeometryTwips(Text_col[k], left, top, 615, 270);
        Text_col[k]->installEventFilter(this);
    }
    Text_col[0]->setVisible(false);
    auto* letterLabel1 = new QLabel(QStringLiteral("列标号"), XPFrame2);
    platform::setGeometryTwips(letterLabel1, 3600, 2460, 900, 255);
    auto* letterLabel2 = new QLabel(QStringLiteral("列标号"), XPFrame2);
    platform::setGeometryTwips(letterLabel2, 8700, 2520, 900, 255);

    But读取下一条 = makeButton(XPFrame2, QStringLiteral("读取下一条并保存"), 1440, 2880, 1995, 375);

    XPFrame10 = new QGroupBox(QStringLiteral("Excel数据导入"), XPFrame2);
    platform::setGeometryTwips(XPFrame10, 10560, 240, 3495, 2775);
    Label50 = new QLabel(QStringLiteral("Excel工作表名："), XPFrame10);
    platform::setGeometryTwips(Label50, 480, 600, 1455, 255);
    Text_sheet = new QLineEdit(QStringLiteral("sheet1"), XPFrame10);
    platform::setGeometryTwips(Text_sheet, 1920, 600, 1335, 270);
    Label47 = new QLabel(QStringLiteral("读工作表内起始行："), XPFrame10);
    platform::setGeometryTwips(Label47, 240, 1080, 1815, 255);
    Text_qsdu = new QLineEdit(XPFrame10);
    platform::setGeometryTwips(Text_qsdu, 1920, 1080, 1335, 270);
    But读取Excel = makeButton(XPFrame10, QStringLiteral("打开Excel文件"), 240, 1680, 1455, 375);
    XPBut读取全部 = makeButton(XPFrame10, QStringLiteral("读取全部数据"), 1920, 1680, 1455, 375);
    But关闭Excel = makeButton(XPFrame10, QStringLiteral("关闭Excel文件"), 240, 2160, 1455, 375);
    XPBut_Next = makeButton(XPFrame10, QStringLiteral("读取下一条"), 1920, 2160, 1455, 375);

    connect(But读取Excel, &QPushButton::clicked, this, &Frm_khgl::OpenExcelWorkbook);
    connect(But关闭Excel, &QPushButton::clicked, this, &Frm_khgl::CloseExcelWorkbook);
    connect(XPBut_Next, &QPushButton::clicked, this, &Frm_khgl::ReadNextExcelRow);
    connect(But读取下一条, &QPushButton::clicked, this, &Frm_khgl::ReadExcelRowAndSave);
    connect(XPBut读取全部, &QPushButton::clicked, this, &Frm_khgl::ReadAllExcelRows);
}

void Frm_khgl::setReadButtonsEnabled(bool enabled)
{
    But读取下一条->setEnabled(enabled);
    XPBut读取全部->setEnabled(enabled);
    XPBut_Next->setEnabled(enabled);
}

QStringList Frm_khgl::columnLetters() const
{
    QStringList letters;
    for (const QLineEdit* box : Text_col)
        letters << box->text();
    return letters;
}

bool Frm_khgl::settingsRefused(const QString& missingSheetMessage)
{
    switch (ColumnImport::checkSettings(Text_qsdu->text(), Text_sheet->text())) {
    case SettingsRefusal::MissingStartRow:
        ui::message(QStringLiteral("请您输入想要读取数据的起始行!"), {}, ui::Icon::None, ui::Buttons::Ok, this);
        return true;
    case SettingsRefusal::MissingSheetName:
        ui::message(missingSheetMessage, {}, ui::Icon::None, ui::Buttons::Ok, this);
        return true;
    case SettingsRefusal::None:
        break;
    }
    return false;
}

void Frm_khgl::OpenExcelWorkbook()
{
    if (ui::message(QStringLiteral("因如程序打开Excel文件后，人工就无法再打开了，只有点击“关闭Excel文件”才能人工打开，"
                                   "所以请您先人工打开要读取Excel文件"),
            TitleHint, ui::Icon::Information, ui::Buttons::OkCancel, this)
        != ui::Answer::Ok)
        return;
    const QString fileName = ui::openFileName(
        this, {}, {}, QStringLiteral("电子表格Excel文件(*.XLS *.xls *.XLSX *.xlsx);;电子表格(*.csv *.CSV)"))
                                 .trimmed();
    if (fileName.isEmpty()) {
        m_import.adopt(QString(), nullptr);
        return;
    }
    try {
        m_import.open(fileName);
    } catch (const std::exception& error) {
        // A file that is no readable workbook: say so, and leave nothing to read from.
        setReadButtonsEnabled(false);
        showReadError(error);
        return;
    }
    setReadButtonsEnabled(true);
}

void Frm_khgl::CloseExcelWorkbook()
{
    m_import.close();
    But读取下一条->setEnabled(false);
    But读取Excel->setEnabled(true);
}

void Frm_khgl::readStartRowIntoBoxes(const ImportSettings& settings)
{
    QStringList values = boxTexts();
    qint64 next = 0;
    try {
        next = m_import.readNextRow(settings, values);
    } catch (...) {
        // The boxes read before the failing cell keep their new texts; the start row stays.
        showInBoxes(values);
        throw;
    }
    showInBoxes(values);
    Text_qsdu->setText(QString::number(next));
}

void Frm_khgl::ReadNextExcelRow()
{
    if (settingsRefused(QStringLiteral("请您输入想要读取Excel文件内的工作表名!")))
        return;
    try {
        const ImportSettings settings = m_import.settings(Text_qsdu->text(), Text_sheet->text(), columnLetters());
        if (!m_import.fileName().isEmpty())
            readStartRowIntoBoxes(settings);
        // The operator looks at the row and stores it with 保存.
        XPBut_BaoC->setEnabled(true);
    } catch (const std::exception& error) {
        showReadError(error);
    }
}

void Frm_khgl::ReadExcelRowAndSave()
{
    if (settingsRefused(QStringLiteral("请您输入想要读取Excel文件内的工作表名!")))
        return;
    try {
        const ImportSettings settings = m_import.settings(Text_qsdu->text(), Text_sheet->text(), columnLetters());
        if (m_import.fileName().isEmpty())
            return;
        readStartRowIntoBoxes(settings);
        storeOrder();
        LoadOrderList();
        newRecordStep();
    } catch (const std::exception& error) {
        showReadError(error);
    }
}

void Frm_khgl::ReadAllExcelRows()
{
    if (settingsRefused(QStringLiteral("请您输入想要读取Excel文件内的表名!")))
        return;
    newRecordStep();
    QStringList values;
    try {
        const ImportSettings settings = m_import.settings(Text_qsdu->text(), Text_sheet->text(), columnLetters());
        if (m_import.fileName().isEmpty())
            return;
        const AllRowsResult result = m_import.importAllRows(appDb(), settings, values);
        Text_qsdu->setText(QString::number(result.nextRow));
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
