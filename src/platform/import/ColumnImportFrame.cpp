#include "platform/import/ColumnImportFrame.h"

#include "platform/ErrorText.h"
#include "platform/FreedMemory.h"
#include "platform/Geometry.h"
#include "platform/import/CalculatedWorkbook.h"
#include "platform/libreoffice/SandboxedCalculation.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HandlerFailure.h"
#include "platform/ui/Progress.h"

#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <utility>

namespace imports {

namespace {

    const QString TitleHint = QStringLiteral("提示");

    QPushButton* makeButton(QWidget* parent, const QString& caption, int left, int top)
    {
        auto* button = new QPushButton(caption, parent);
        platform::setGeometryTwips(button, left, top, 1455, 375);
        return button;
    }

    // Marks the frame busy for the life of a run, however the run ends.
    class RunningProgress {
    public:
        RunningProgress(ui::Progress*& slot, ui::Progress& progress)
            : m_slot(slot)
            , m_previous(std::exchange(slot, &progress))
        {
        }
        // A run inside another (the workbook read again by "all rows") leaves the frame busy.
        ~RunningProgress() { m_slot = m_previous; }
        RunningProgress(const RunningProgress&) = delete;
        RunningProgress& operator=(const RunningProgress&) = delete;

    private:
        ui::Progress*& m_slot;
        ui::Progress* m_previous;
    };

    class UpperCaseOnFocusOut : public QObject {
    public:
        using QObject::QObject;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::FocusOut) {
                auto* box = static_cast<QLineEdit*>(watched);
                box->setText(box->text().toUpper());
            }
            return QObject::eventFilter(watched, event);
        }
    };

} // namespace

ColumnImportFrame::ColumnImportFrame(
    ColumnImport& import, const QString& sheetName, bool withNextButton, QWidget* parent)
    : QGroupBox(QStringLiteral("Excel数据导入"), parent)
    , m_import(import)
{
    Label50 = new QLabel(QStringLiteral("Excel工作表名："), this);
    platform::setGeometryTwips(Label50, 480, 600, 1455, 255);
    Text_sheet = new QLineEdit(sheetName, this);
    platform::setGeometryTwips(Text_sheet, 1920, 600, 1335, 270);
    Label47 = new QLabel(QStringLiteral("读工作表内起始行："), this);
    platform::setGeometryTwips(Label47, 240, 1080, 1815, 255);
    Text_qsdu = new QLineEdit(this);
    platform::setGeometryTwips(Text_qsdu, 1920, 1080, 1335, 270);
    But读取Excel = makeButton(this, QStringLiteral("打开Excel文件"), 240, 1680);
    XPBut读取全部 = makeButton(this, QStringLiteral("读取全部数据"), 1920, 1680);
    But关闭Excel = makeButton(this, QStringLiteral("关闭Excel文件"), 240, 2160);
    if (withNextButton)
        XPBut_Next = makeButton(this, QStringLiteral("读取下一条"), 1920, 2160);
}

ColumnImportFrame::OpenOutcome ColumnImportFrame::openWorkbook(const QString& filter, bool checkSheet)
{
    if (busy())
        return OpenOutcome::Cancelled;
    if (ui::message(QStringLiteral("因如程序打开Excel文件后，人工就无法再打开了，只有点击“关闭Excel文件”才能人工打开，"
                                   "所以请您先人工打开要读取Excel文件"),
            TitleHint, ui::Icon::Information, ui::Buttons::OkCancel, this)
        != ui::Answer::Ok)
        return OpenOutcome::Cancelled;
    // LibreOffice starts in its sandbox while the shop chooses, so that a workbook that needs
    // calculating waits only for its loading; unused, it is ended when this open ends.
    auto startedAhead = std::make_unique<office::StartedCalculation>();
    const QString fileName = ui::openFileName(this, {}, {}, filter).trimmed();
    if (fileName.isEmpty()) {
        // The last choice is forgotten: a read now stops quietly for want of a file.
        m_import.adopt(QString(), nullptr);
        return OpenOutcome::NoFile;
    }
    // The workbook held so far goes before the new file is read: a second workbook of a million
    // rows beside the first would take the memory of both.
    const bool held = m_import.isOpen();
    const bool heldCells = m_import.holdsCells();
    const QString heldFile = m_import.fileName();
    const FileStamp heldStamp = m_heldStamp;
    const QString heldSheet = m_heldSheet;
    m_import.close();
    // The file is read on a worker: a large or hostile file must not freeze the window.
    const FileStamp stamp = stampOf(fileName);
    try {
        std::optional<std::unique_ptr<office::Workbook>> read;
        {
            ui::Progress progress(
                this, QStringLiteral("打开Excel文件"), QStringLiteral("正在读取Excel文件：") + fileName);
            const RunningProgress running(m_progress, progress);
            read = openCalculatedWorkbook(progress, fileName, Text_sheet->text(), std::move(startedAhead));
        }
        if (!read) {
            if (held && !heldCells) {
                // Its cells had gone already: it stays open, to be read again when next needed.
                m_import.adopt(heldFile, nullptr, readAgainFunction(heldFile, heldStamp, heldSheet));
                m_heldStamp = heldStamp;
                m_heldSheet = heldSheet;
                return OpenOutcome::Cancelled;
            }
            if (held && !readHeldAgain(heldFile, heldStamp, heldSheet))
                return OpenOutcome::Failed;
            return OpenOutcome::Cancelled;
        }
        m_import.adopt(fileName, std::move(*read), readAgainFunction(fileName, stamp, Text_sheet->text()));
        m_heldStamp = stamp;
        m_heldSheet = Text_sheet->text();
        if (checkSheet)
            m_import.usedRowCount(Text_sheet->text());
    } catch (const std::exception& error) {
        // The chosen file's name is kept, as a read names it; no workbook is held.
        m_import.adopt(fileName, nullptr);
        showReadError(error);
        return OpenOutcome::Failed;
    }
    return OpenOutcome::Opened;
}

ColumnImportFrame::FileStamp ColumnImportFrame::stampOf(const QString& fileName)
{
    const QFileInfo file(fileName);
    if (!file.isFile())
        return {};
    return { file.size(), file.lastModified().toMSecsSinceEpoch() };
}

bool ColumnImportFrame::readHeldAgain(const QString& fileName, const FileStamp& stamp, const QString& sheetName)
{
    std::optional<std::unique_ptr<office::Workbook>> read;
    if (stamp.size >= 0 && stampOf(fileName) == stamp) {
        try {
            ui::Progress progress(
                this, QStringLiteral("打开Excel文件"), QStringLiteral("正在读取Excel文件：") + fileName);
            const RunningProgress running(m_progress, progress);
            read = openCalculatedWorkbook(progress, fileName, sheetName);
        } catch (const std::exception&) {
            read.reset(); // said below as any other reason it cannot be read again
        }
    }
    if (read && *read) {
        m_import.adopt(fileName, std::move(*read), readAgainFunction(fileName, stamp, sheetName));
        m_heldStamp = stamp;
        m_heldSheet = sheetName;
        return true;
    }
    m_import.adopt(fileName, nullptr);
    ui::message(QStringLiteral("原来打开的Excel文件已关闭，无法重新读取，请重新打开：") + fileName, TitleHint,
        ui::Icon::Information, ui::Buttons::Ok, this);
    return false;
}

ColumnImport::ReadAgain ColumnImportFrame::readAgainFunction(
    const QString& fileName, const FileStamp& stamp, const QString& sheetName)
{
    // The import outlives the frame; a read after the frame has gone finds nothing to read.
    const QPointer<ColumnImportFrame> frame(this);
    return [frame, fileName, stamp, sheetName]() -> std::unique_ptr<office::Workbook> {
        if (!frame)
            throw ImportError(QStringLiteral("没有打开的Excel文件，请先点击“打开Excel文件”"));
        return frame->readAgain(fileName, stamp, sheetName);
    };
}

std::unique_ptr<office::Workbook> ColumnImportFrame::readAgain(
    const QString& fileName, const FileStamp& stamp, const QString& sheetName)
{
    if (stamp.size < 0 || stampOf(fileName) != stamp)
        throw ImportError(QStringLiteral("原来打开的Excel文件已改动或删除，无法重新读取，请重新打开：") + fileName);
    ui::Progress progress(this, QStringLiteral("打开Excel文件"), QStringLiteral("正在读取Excel文件：") + fileName);
    const RunningProgress running(m_progress, progress);
    std::optional<std::unique_ptr<office::Workbook>> read = openCalculatedWorkbook(progress, fileName, sheetName);
    return read ? std::move(*read) : nullptr;
}

void ColumnImportFrame::closeWorkbook() { m_import.close(); }

AllRowsResult ColumnImportFrame::readAllRows(const std::function<AllRowsResult(const ColumnImport::Advance&)>& read)
{
    // Once its rows are read the workbook goes, however the run ended; a later read reads the file
    // again.
    struct LetGo {
        ColumnImport& import;
        ~LetGo()
        {
            import.letGo();
            platform::giveBackFreedMemory();
        }
    } const letGo { m_import };
    ui::Progress progress(this, QStringLiteral("读取全部数据"), QStringLiteral("正在读取并保存工作表的各行……"));
    const RunningProgress running(m_progress, progress);
    return read([&progress](qint64 done, qint64 total) { return progress.advance(done, total); });
}

void ColumnImportFrame::cancelRun()
{
    if (m_progress)
        m_progress->cancel();
}

void ColumnImportFrame::checkSettings(const QString& missingSheetText) const
{
    ColumnImport::checkSettings(Text_qsdu->text(), Text_sheet->text(), missingSheetText);
}

ImportSettings ColumnImportFrame::settings(const QStringList& letters) const
{
    return m_import.settings(Text_qsdu->text(), Text_sheet->text(), letters);
}

void ColumnImportFrame::setStartRow(qint64 row) { Text_qsdu->setText(QString::number(row)); }

void ColumnImportFrame::showReadError(const std::exception& error)
{
    if (const auto* refusal = dynamic_cast<const platform::Refusal*>(&error)) {
        ui::showRefusal(*refusal, this);
        return;
    }
    if (const auto* missing = dynamic_cast<const SheetNotFoundError*>(&error)) {
        ui::message(QStringLiteral("读取Excel文件内的工作表名是否为：") + missing->sheetName()
                + QStringLiteral("，请检查！如不是，请输入正确的工作表名"),
            TitleHint, ui::Icon::Information, ui::Buttons::Ok, this);
        return;
    }
    ui::message(platform::plainErrorMessage(error), TitleHint, ui::Icon::Information, ui::Buttons::Ok, this);
}

void upperCaseOnLeaving(QLineEdit* letterBox) { letterBox->installEventFilter(new UpperCaseOnFocusOut(letterBox)); }

} // namespace imports
