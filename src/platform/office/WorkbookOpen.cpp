// Opening a workbook: the reader chosen by the file's content. Kept apart from the interface's
// own file, which the readers stand on, so that the readers never depend on what chooses them.
#include "platform/office/Workbook.h"
#include "platform/office/WorkbookFile.h"
#include "platform/office/WorkbookReaders.h"
#include "platform/process/Interrupted.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cerrno>
#include <cstring>
#include <new>
#include <unistd.h>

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

    // A workbook of Excel 2.x to 4.0 (BIFF2 to BIFF4): one sheet's records from the file's first
    // byte, without the compound file later versions keep them in. It opens with a BOF record of
    // its version and a length that such a record has.
    bool isOldExcel(const QByteArray& head)
    {
        if (head.size() < 8 || head.at(0) != '\x09' || (head.at(1) != 0 && head.at(1) != 2 && head.at(1) != 4))
            return false;
        const int length = quint8(head.at(2)) | quint8(head.at(3)) << 8;
        return length >= 4 && length <= 16;
    }

    // A few NUL bytes among text (a field a back-end filled from a C string): what a spreadsheet
    // program reads as text all the same. Text in UTF-16 without its mark has one in every other
    // byte of its Latin letters and digits.
    bool isTextWithStrayNuls(const QByteArray& head)
    {
        return !head.isEmpty() && head.count('\0') * 16 < head.size() && !head.startsWith('\0');
    }

} // namespace

std::unique_ptr<Workbook> Workbook::open(const QString& path) { return openWorkbook(WorkbookFile(path)); }

QByteArray decryptedPackage(const WorkbookFile& file)
{
    QByteArray head(8, Qt::Uninitialized);
    const ssize_t got
        = process::retryInterrupted([&] { return ::pread(file.descriptor(), head.data(), size_t(head.size()), 0); });
    if (got != head.size() || !head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return {};
    const detail::ReadingFile reading(file);
    try {
        return detail::readDecryptedPackage(file.path());
    } catch (const std::bad_alloc&) {
        throw WorkbookError(detail::tooLargeMessage(file.path(), QFileInfo(file.path()).fileName()));
    }
}

std::unique_ptr<Workbook> openWorkbook(const WorkbookFile& file)
{
    const QString& path = file.path();
    const QFileInfo info(path);
    // Enough of the file to tell a web page or an XML workbook from separated text.
    QByteArray head(4096, Qt::Uninitialized);
    const ssize_t got
        = process::retryInterrupted([&] { return ::pread(file.descriptor(), head.data(), size_t(head.size()), 0); });
    if (got < 0)
        throw WorkbookError(
            QStringLiteral("无法打开文件：%1（%2）").arg(path, QString::fromLocal8Bit(strerror(errno))));
    head.truncate(got);
    // The reader opens the same file again through the descriptor, not the name.
    const detail::ReadingFile reading(file);
    try {
        if (head.startsWith("PK\x03\x04"))
            return detail::readXlsx(path);
        if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
            return detail::readXls(path);
        // Web back-ends and marketplaces send web pages, XML workbooks and separated text named
        // .xls; a spreadsheet program opens each by its content, and so does this one.
        if (isOldExcel(head))
            throw WorkbookError(QStringLiteral("无法读取旧版Excel（Excel 2.x–4.0）的文件：%1（请用Excel、WPS表格或"
                                               "LibreOffice打开它，另存为.xlsx工作簿后再读取）")
                                    .arg(path));
        const QString suffix = info.suffix();
        // A spreadsheet program saves "Unicode text" (UTF-16, tab-separated) as .txt, and reads a
        // .txt file as tab-separated text whatever it starts with.
        if (suffix.compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0 && textKind(head) != TextKind::None)
            return detail::readTabSeparated(path);
        const bool csv = suffix.compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
        if (csv && textKind(head) == TextKind::None && isTextWithStrayNuls(head))
            return detail::readCsv(path);
        // An XML workbook is saved as .xml by the spreadsheet program itself.
        if (suffix.compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0) {
            if (textKind(head) == TextKind::SpreadsheetXml)
                return detail::readSpreadsheetXml(path);
            throw WorkbookError(
                QStringLiteral("不是可读取的Excel工作簿：%1（这个XML文件不是Excel的XML工作簿（XML电子表格2003））")
                    .arg(path));
        }
        if (csv || suffix.compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0) {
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
