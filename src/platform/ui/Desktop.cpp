#include "platform/ui/Desktop.h"

#include "platform/DataFolder.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace ui {

namespace {

    DesktopScript* g_script = nullptr;

    bool scripted(DesktopAction action, const QString& target, const QStringList& arguments)
    {
        g_script->requests.push_back({ action, target, arguments });
        if (g_script->answers.empty())
            return true;
        const bool succeeds = g_script->answers.front();
        g_script->answers.pop_front();
        return succeeds;
    }

    void officeFailure(const QString& reason, QString* failure)
    {
        if (failure)
            *failure = reason;
    }

} // namespace

DesktopScript::DesktopScript() { g_script = this; }

DesktopScript::~DesktopScript()
{
    if (g_script == this)
        g_script = nullptr;
}

bool openUrl(const QUrl& url)
{
    if (g_script)
        return scripted(DesktopAction::OpenUrl, url.isLocalFile() ? url.toLocalFile() : url.toString(), {});
    return QDesktopServices::openUrl(url);
}

bool openFile(const QString& path) { return openUrl(QUrl::fromLocalFile(path)); }

bool startProgram(const QString& program, const QStringList& arguments)
{
    if (g_script)
        return scripted(DesktopAction::StartProgram, program, arguments);
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, arguments);
}

bool runOfficeHeadless(const QStringList& arguments, std::chrono::milliseconds timeout, QString* failure)
{
    const QString program = QStringLiteral("soffice");
    if (g_script) {
        const bool ran = scripted(DesktopAction::RunOffice, program, arguments);
        if (!ran)
            officeFailure(QStringLiteral("soffice failed"), failure);
        return ran;
    }
    const QString soffice = QStandardPaths::findExecutable(program);
    if (soffice.isEmpty()) {
        officeFailure(QStringLiteral("没有找到 LibreOffice（soffice）"), failure);
        return false;
    }
    const QString profile = platform::dataSubFolder(QStringLiteral("OfficeProfile"));
    QStringList all { QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
        QStringLiteral("--headless"), QStringLiteral("--norestore") };
    all += arguments;

    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(soffice, all);
    if (!process.waitForStarted()) {
        officeFailure(process.errorString(), failure);
        return false;
    }
    if (!process.waitForFinished(static_cast<int>(timeout.count()))) {
        process.kill();
        process.waitForFinished();
        officeFailure(QStringLiteral("LibreOffice 没有在规定时间内结束"), failure);
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        officeFailure(QString::fromLocal8Bit(process.readAll()).trimmed(), failure);
        return false;
    }
    return true;
}

} // namespace ui
