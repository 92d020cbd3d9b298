// The waybill window's template print: the print through the carrier's word-processor template,
// its preview, and opening the template for the operator to lay out.
//
// What the operator opens in the word processor (a preview's temp.docx, the template itself) is
// his: the program never closes it, so an edited template is never closed unsaved. A print while
// temp.docx is still shown is refused with a hint to close it there.

#include "waybill/WaybillWindow.h"

#include "platform/ErrorText.h"
#include "platform/db/Session.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Dialogs.h"
#include "waybill/WaybillDocumentPrint.h"
#include "waybill/WaybillRecords.h"
#include "waybill/WaybillTemplate.h"

#include <QDateTime>
#include <QDir>
#include <QTimer>

#include <utility>

using namespace std::chrono_literals;

namespace waybill {

namespace {

    // How long a template print waits after printing when its carrier sets no wait of its own.
    constexpr std::chrono::milliseconds DefaultTemplateWait = 5s;

    // Only LibreOffice marks the working copy as open (office::DocumentLock), so it is the one to name.
    const QString WorkingCopyInUseHint = QStringLiteral("，请您在字处理程序 LibreOffice 中关闭 %1 后再试");

    QString noWordProcessor(const QString& path)
    {
        return QStringLiteral("没有能打开“%1”的字处理程序").arg(QDir::toNativeSeparators(path));
    }

} // namespace

void WaybillWindow::word_print()
{
    const bool preview = std::exchange(bPreview, false);
    // Every field's text as it stands now: what goes into the document, and what its record keeps.
    QHash<QString, QString> texts;
    for (const WaybillField& field : m_carrier.fields)
        texts.insert(field.name, boxText(field.name));
    try {
        if (preview) {
            const QString document = m_documentPrint->fillWorkingCopy(texts);
            if (!ui::openFile(document))
                throw TemplatePrintError(noWordProcessor(document));
            // A print is likely to follow the preview: LibreOffice starts for it meanwhile.
            startOffice();
            return;
        }
        // Held before the start: the print's end is never reported within print() itself, but a
        // run that starts must not end with this call.
        holdDocumentRun();
        if (!m_documentPrint->print(texts, officeTimeLimit))
            m_documentHeld = false;
        else if (!m_documentPrint->paperNote().isEmpty())
            setWindowTitle(m_carrier.printingCaption() + m_documentPrint->paperCaption());
    } catch (const TemplatePrintError& error) {
        m_documentHeld = false;
        m_runPrinted = false;
        QString text = error.description();
        if (error.reason() == TemplatePrintError::Reason::WorkingCopyInUse)
            text += WorkingCopyInUseHint.arg(WaybillWorkingCopyName);
        // A refused print would be refused for every row alike: a batch stops at its first, with
        // this one message.
        if (m_batch->passRunning())
            m_batch->stop();
        showTemplateFailure(text);
    }
}

void WaybillWindow::templatePrintEnded(bool printed, const QString& failure)
{
    if (!printed) {
        m_runPrinted = false;
        showTemplateFailure(failure);
        endDocumentRun();
        return;
    }
    // The carrier's wait for the printer to take the job, on the event loop: the window stays live.
    m_templateWait->start(templateWait());
}

void WaybillWindow::recordTemplatePrint()
{
    try {
        // The texts that went into the document, whatever the boxes were changed to meanwhile.
        appendRecord(m_session.database(), m_carrier, QDateTime::currentDateTime(), m_documentPrint->printedTexts());
        clearAfterPrint();
    } catch (const std::exception& error) {
        showTemplateFailure(platform::errorText(error).description);
    }
    endDocumentRun();
}

std::chrono::milliseconds WaybillWindow::templateWait() const
{
    return m_carrier.hooks.templateWait ? m_carrier.hooks.templateWait(extraTexts()) : DefaultTemplateWait;
}

void WaybillWindow::startOffice()
{
    const bool starting = ui::startOfficeEngine(
        this,
        [this] {
            if (windowTitle() == m_carrier.officeStartingCaption())
                setWindowTitle(m_carrier.caption);
        },
        templateToLayOutAhead(m_carrier));
    // A print under way keeps its own caption.
    if (starting && !m_documentRun)
        setWindowTitle(m_carrier.officeStartingCaption());
}

void WaybillWindow::showTemplateFailure(const QString& description)
{
    // The caption tells of no print while the box says why there was none.
    setWindowTitle(m_carrier.caption);
    ui::message(description, QStringLiteral("提示"), ui::Icon::Exclamation, ui::Buttons::Ok, this);
}

void WaybillWindow::XPBut打印预览_Click()
{
    if (m_batch->passRunning())
        return;
    runDocument([this] {
        bPreview = true;
        word_print();
    });
}

void WaybillWindow::XPBut位置调整_Click()
{
    if (m_batch->passRunning())
        return;
    runDocument([this] {
        try {
            const QString path = ensureWaybillTemplate(m_carrier);
            if (!ui::openFile(path))
                throw TemplatePrintError(noWordProcessor(path));
        } catch (const std::exception& error) {
            ui::message(platform::plainErrorMessage(error), QStringLiteral("提示"), ui::Icon::Exclamation,
                ui::Buttons::Ok, this);
        }
    });
}

} // namespace waybill
