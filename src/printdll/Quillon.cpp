#include "printdll/Quillon.h"

#include "platform/FolderFiles.h"
#include "platform/ui/Dialogs.h"
#include "printdll/CPrintFrame.h"

#include <QApplication>
#include <QThread>

#include <cstdio>

namespace quillon {

PrintDataBuffer thePrintData;
std::int32_t previewOpen = 0;

std::int32_t ClearPrintData()
{
    thePrintData.Clear();
    return 0;
}

std::int32_t SetPrintDataWidth(std::int32_t columns)
{
    thePrintData.setColumnCount(columns);
    return 0;
}

std::int32_t AddPrintData(const char* text)
{
    thePrintData.AddCell(text);
    return 0;
}

namespace {
    void reportNoPreview()
    {
        ui::message(QStringLiteral("创建打印线程失败!"), applicationName(), ui::Icon::Exclamation);
    }
} // namespace

std::int32_t ShowPrint(const char* title)
{
    if (previewOpen)
        return 0;
    // Widgets live on the GUI thread of a widget application only: without one there is no
    // window to make, and no message box either.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) {
        std::fputs("Quillon: the host has no QApplication, no preview can be shown\n", stderr);
        return 0;
    }
    if (QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(app, &reportNoPreview, Qt::QueuedConnection);
        return 0;
    }
    // Set before the window exists, so the window's end always finds it set and clears it.
    previewOpen = 1;
    try {
        auto* frame = new CPrintFrame(thePrintData, QString::fromUtf8(title ? title : ""), &previewOpen);
        frame->showPreview();
    } catch (...) {
        previewOpen = 0;
        reportNoPreview();
        return 0;
    }
    return 1;
}

QByteArray plainText(const PrintDataBuffer& buffer)
{
    // The wire form's separators as blanks: 0x07 as four, 0x08 as one before the CR LF. A cell's
    // own bytes are written as they are.
    return buffer.joined("    ", " \r\n");
}

std::int32_t SaveToFile()
{
    const QByteArray text = plainText(thePrintData);
    // The dialog asks nothing when the file exists: saving replaces it.
    const QString name
        = ui::saveFileName(nullptr, QString(), QStringLiteral("*.*"), QStringLiteral("all files(*.*)"), false);
    if (name.isEmpty())
        return 0;
    // Never over a file the host holds (its database) or one of its backups; the dialog knows none.
    if (refuseWriteTarget(name))
        return 0;
    // Written beside the name and renamed over it: a link at the chosen name is replaced, never
    // written through, and a pipe or folder there is refused with a message rather than waited on.
    // A write the system refuses (a full disk) returns 0, as it always has.
    try {
        platform::writeFileAt(name, text, platform::Place::ChosenByOperator);
    } catch (const platform::FolderFileFailure&) {
        return 0;
    } catch (const platform::Refusal& refusal) {
        ui::message(refusal.text(), applicationName(), ui::Icon::Exclamation);
        return 0;
    }
    return 1;
}

} // namespace quillon
