#include "shell/VersionCheck.h"

#include "platform/DataFolder.h"
#include "platform/FolderFiles.h"
#include "platform/GbkText.h"
#include "platform/ui/Dialogs.h"
#include "shell/ProgramExit.h"
#include "shell/SiteClient.h"
#include "shell/StartupFailure.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>
#include <stdexcept>

namespace shell {

QString lastLine(const QString& text)
{
    const QStringList lines = textFileLines(text);
    return lines.isEmpty() ? QString() : lines.last();
}

QString newVersionNotice(const QString& newestVersion)
{
    return QStringLiteral("您好！忠心的感谢您便用本系统！现目前最新的版本号为：") + newestVersion
        + QStringLiteral("，请您在") + siteBaseUrl() + QStringLiteral("下载最新版本！");
}

namespace {

    int g_checksUnderway = 0;

    // A file that only tells the newest version never stops the program: a link, pipe or folder at
    // its name is left where it is and the check skipped, in one line.
    void skipCheck(const platform::PlantedAtName& planted)
    {
        ui::message(QStringLiteral("%1 不是本软件自己的文件，本次没有检查新版本，请把它移走。")
                        .arg(QDir::toNativeSeparators(planted.path())),
            QStringLiteral("提示"), ui::Icon::Information, ui::Buttons::Ok, nullptr, Qt::PlainText);
    }

    void judgeVersionFile(const QString& localFile)
    {
        // Read only as the program's own file: never through a link or from a pipe put there since.
        std::optional<QByteArray> bytes;
        QString failure;
        try {
            bytes = platform::readFileAt(localFile);
        } catch (const platform::PlantedAtName& planted) {
            skipCheck(planted);
            return;
        } catch (const platform::FolderFileFailure& failed) {
            failure = failed.text();
        }
        if (!bytes) {
            if (failure.isEmpty())
                failure = QStringLiteral("无法打开文件 %1").arg(localFile);
            ui::message(startupFailureText(0, failure), QString(), ui::Icon::Critical, ui::Buttons::Ok);
            endProgram();
            return;
        }
        const QString newest = lastLine(platform::decodeGbk(*bytes));
        if (newest != VersionLabel)
            ui::message(newVersionNotice(newest), QStringLiteral("提示"), ui::Icon::Information, ui::Buttons::Ok,
                nullptr, Qt::PlainText);
    }

    // Runs an action, queued, after the window it watches has had its first paint, or when the
    // window goes without one: the action is never lost, only kept off the way to the screen.
    class StartAfterFirstPaint : public QObject {
    public:
        StartAfterFirstPaint(QWidget* window, std::function<void()> start)
            : QObject(window)
            , m_start(std::move(start))
        {
            window->installEventFilter(this);
        }
        ~StartAfterFirstPaint() override { startQueued(); }
        StartAfterFirstPaint(const StartAfterFirstPaint&) = delete;
        StartAfterFirstPaint& operator=(const StartAfterFirstPaint&) = delete;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // Hidden before it was painted, the window will not be painted for this check.
            if ((event->type() == QEvent::Paint || event->type() == QEvent::Hide) && m_start) {
                watched->removeEventFilter(this);
                startQueued();
                deleteLater();
            }
            return false;
        }

    private:
        // To the turn after this one, and there behind a zero timer: what the paint itself queued
        // (the window reaching the screen, or the program's end) goes first.
        void startQueued()
        {
            if (!m_start)
                return;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [start = std::move(m_start)] { QTimer::singleShot(0, QCoreApplication::instance(), start); },
                Qt::QueuedConnection);
            m_start = nullptr;
        }

        std::function<void()> m_start;
    };

} // namespace

void CheckVersionAtStart(bool checkOn, std::function<void()> finished, QWidget* shownWindow)
{
    const QString localFile = platform::dataPath(VersionFileName);
    try {
        removeOldSiteFile(localFile);
    } catch (const platform::PlantedAtName& planted) {
        if (checkOn)
            skipCheck(planted);
        if (finished)
            finished();
        return;
    }
    if (!checkOn) {
        if (finished)
            finished();
        return;
    }
    // The outcome belongs to the program, not to the login window, which may be gone by then.
    ++g_checksUnderway;
    auto start = [localFile, finished = std::move(finished)]() mutable {
        downloadToFile(VersionFileSitePath, localFile, MaxVersionFileBytes, QCoreApplication::instance(),
            [localFile, finished = std::move(finished)](bool saved) {
                --g_checksUnderway;
                if (saved)
                    judgeVersionFile(localFile);
                if (finished)
                    finished();
            });
    };
    if (shownWindow)
        new StartAfterFirstPaint(shownWindow, std::move(start));
    else
        start();
}

int versionChecksUnderway() { return g_checksUnderway; }

} // namespace shell
