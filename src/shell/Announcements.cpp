#include "shell/Announcements.h"

#include "platform/DataFolder.h"
#include "platform/FolderFiles.h"
#include "platform/GbkText.h"
#include "shell/SiteClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace shell {

namespace {

    const QString CrLf = QStringLiteral("\r\n");

} // namespace

namespace {

    // A link, pipe or folder at the file's name: the announcements are skipped, in one line.
    QString skippedLine(const platform::PlantedAtName& planted)
    {
        return CrLf
            + QStringLiteral("    %1 不是本软件自己的文件，没有下载公告，请把它移走。")
                  .arg(QDir::toNativeSeparators(planted.path()));
    }

    // The steps after the download, on the text built so far.
    QString showDownloaded(QString text, bool saved, const QString& localFile, const ShowProgress& show)
    {
        if (!saved) {
            text += CrLf + QStringLiteral("    下载目标文件失败，请检查网络连接是否正常，并重试；") + CrLf
                + QStringLiteral("    也可能目标文件不存在，请联系软件作者。");
            show(text);
            return text;
        }

        const QString stars(62, QLatin1Char('*'));
        text += CrLf + QStringLiteral("目标文件已经下载结束，正在打开文件，请稍候 ...");
        show(text);
        // Read only as the program's own file: never through a link or from a pipe put there since.
        std::optional<QByteArray> bytes;
        try {
            bytes = platform::readFileAt(localFile);
        } catch (const platform::PlantedAtName& planted) {
            text += skippedLine(planted);
            show(text);
            return text;
        }
        if (!bytes)
            throw std::runtime_error(QStringLiteral("无法打开文件 %1").arg(localFile).toStdString());
        const QStringList lines = textFileLines(platform::decodeGbk(*bytes));

        text += CrLf + QStringLiteral("最新公告内容如下：") + CrLf;
        show(text);
        // The lines go in at once: the window shows the whole text again at each step.
        text += CrLf + stars;
        show(text);
        if (!lines.isEmpty())
            text += CrLf + lines.join(CrLf);
        text += CrLf + stars;
        show(text);
        return text;
    }

} // namespace

void fetchAnnouncements(QObject* context, ShowProgress show, FetchFinished finished)
{
    QString text = QStringLiteral("请保证本计算机连接能正常连接互联网。");
    show(text);
    text += CrLf + QStringLiteral("程序正在尝试连接目标文件并下载，这个过程需要大约半分钟，请稍候 ...") + CrLf;
    show(text);

    const QString localFile = platform::dataPath(AnnouncementFileName);
    try {
        removeOldSiteFile(localFile);
    } catch (const platform::PlantedAtName& planted) {
        text += skippedLine(planted);
        show(text);
        if (finished)
            finished(text, nullptr);
        return;
    }
    show(text);

    downloadToFile(AnnouncementSitePath, localFile, MaxAnnouncementBytes, context,
        [text, localFile, show = std::move(show), finished = std::move(finished)](bool saved) {
            QString shown = text;
            std::exception_ptr failure;
            try {
                shown = showDownloaded(text, saved, localFile, show);
            } catch (const std::exception&) {
                failure = std::current_exception();
            }
            if (finished)
                finished(shown, failure);
        });
}

} // namespace shell
