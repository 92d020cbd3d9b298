// Opening a workbook: the reader chosen by the file's content. Kept apart from the interface's
// own file, which the readers stand on, so that the readers never depend on what chooses them.
#include "platform/office/Workbook.h"
#include "platform/office/WorkbookReaders.h"

#include "platform/db/DatabaseFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <new>

namespace office {

namespace {

    enum class TextKind { None, Separated, WebPage, SpreadsheetXml };

    // What a file that is neither a zip nor a compound file holds, by its first bytes: a web page,
    // an XML workbook, separated text, or nothing a workbook reader reads (bytes that are no text).
    TextKind textKind(const QByteArray& head)
    {
        QString text;
        if (head.startsWith(QByteArrayView("\xFF\xFE\0\0", 4)) || head.startsWith(QByteArrayView("\0\0\xFE\xFF", 4))) {
            text = QStringDecoder(head.startsWith("\xFF") ? QStringDecoder::Utf32LE : QStringDecoder::Utf32BE)
                       .decode(QByteArrayView(head).sliced(4));
        } else if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) {
            text = QStringDecoder(head.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE)
                       .decode(QByteArrayView(head).sliced(2));
        } else {
            if (head.isEmpty() || head.contains('\0'))
                return TextKind::None;
            text = QString::fromLatin1(head.startsWith("\xEF\xBB\xBF") ? head.sliced(3) : head);
        }
        const QString lower = text.trimmed().toLower();
        if (!lower.startsWith(u'<'))
            return TextKind::Separated;
        // An XML workbook opens with its <Workbook>; a spreadsheet program's own page names the
        // spreadsheet's namespaces too, but opens with <html>, <head> or <table>.
        const bool html = lower.contains(QLatin1String("<html")) || lower.startsWith(QLatin1String("<!doctype html"));
        if (detail::opensSpreadsheetXml(lower))
            return TextKind::SpreadsheetXml;
        if (html || lower.contains(QLatin1String("<table")) || lower.startsWith(QLatin1String("<meta"))
            || lower.startsWith(QLatin1String("<head")) || lower.startsWith(QLatin1String("<body")))
            return TextKind::WebPage;
        return lower.startsWith(QLatin1String("<?xml")) ? TextKind::None : TextKind::Separated;
    }

} // namespace

std::unique_ptr<Workbook> Workbook::open(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        throw WorkbookError(QStringLiteral("文件不存在：%1").arg(path));
    if (!info.isFile())
        throw WorkbookError(QStringLiteral("不是可读取的Excel工作簿：%1").arg(path));
    // Looked at before anything opens it: a reader's close would drop the database's locks. Worded
    // to follow the error's source, as the reads' other failures are ("Excel文件…：<path>").
    if (db::isDatabaseFile(path))
        throw WorkbookError(QStringLiteral("文件无法读取：") + db::databaseFileRefusal(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw WorkbookError(QStringLiteral("无法打开文件：%1（%2）").arg(path, file.errorString()));
    // Enough of the file to tell a web page or an XML workbook from separated text.
    const QByteArray head = file.read(4096);
    file.close();
    try {
        if (head.startsWith("PK\x03\x04"))
            return detail::readXlsx(path);
        if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
            return detail::readXls(path);
        // Web back-ends and marketplaces send web pages, XML workbooks and separated text named
        // .xls; a spreadsheet program opens each by its content, and so does this one.
        const QString suffix = info.suffix();
        // A spreadsheet program saves "Unicode text" (UTF-16, tab-separated) as .txt, and reads a
        // .txt file as tab-separated text whatever it starts with.
        if (suffix.compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0 && textKind(head) != TextKind::None)
            return detail::readTabSeparated(path);
        if (suffix.compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0
            || suffix.compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0) {
            switch (textKind(head)) {
            case TextKind::Separated:
                return detail::readCsv(path);
            case TextKind::WebPage:
                return detail::readHtmlTable(path);
            case TextKind::SpreadsheetXml:
                return detail::readSpreadsheetXml(path);
            case TextKind::None:
                // An empty .csv is an empty sheet, as it always was.
                if (head.isEmpty() && suffix.compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0)
                    return detail::readCsv(path);
                break;
            }
        }
    } catch (const WorkbookError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw WorkbookError(detail::tooLargeMessage(path, info.fileName()));
    } catch (const std::exception&) {
        throw WorkbookError(detail::damagedMessage(path));
    }
    // A text file has no NUL byte; one near the start is a binary file of some other kind, or text
    // in a two-byte encoding without the mark that tells which.
    if (!head.startsWith("\xFF\xFE") && !head.startsWith("\xFE\xFF") && head.contains('\0'))
        throw WorkbookError(QStringLiteral("不是可读取的Excel工作簿：%1（文件开头有空字节，它既不是文本文件，"
                                           "也不是.xlsx或.xls工作簿）")
                                .arg(path));
    throw WorkbookError(QStringLiteral("不是可读取的Excel工作簿：%1").arg(path));
}

} // namespace office
