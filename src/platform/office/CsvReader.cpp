#include "platform/office/MemoryWorkbook.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace office::detail {

namespace {

    // Text files that are not UTF-8 come from Chinese Windows programs: GBK, read through its
    // superset GB18030. A byte that fits neither becomes U+FFFD rather than stopping the read.
    QString decodeGbk(const QByteArray& bytes)
    {
        iconv_t converter = iconv_open("UTF-8", "GB18030");
        if (converter == iconv_t(-1))
            return QString::fromLocal8Bit(bytes);
        QByteArray out;
        out.resize(bytes.size() * 2 + 16);
        char* in = const_cast<char*>(bytes.constData());
        size_t inLeft = size_t(bytes.size());
        char* outPtr = out.data();
        size_t outLeft = size_t(out.size());
        while (inLeft > 0) {
            if (iconv(converter, &in, &inLeft, &outPtr, &outLeft) != size_t(-1))
                break;
            if (errno == E2BIG) {
                const qsizetype used = outPtr - out.data();
                out.resize(out.size() * 2);
                outPtr = out.data() + used;
                outLeft = size_t(out.size() - used);
            } else { // EILSEQ or EINVAL: skip the byte and mark it
                ++in;
                --inLeft;
                if (outLeft < 3) {
                    const qsizetype used = outPtr - out.data();
                    out.resize(out.size() + 16);
                    outPtr = out.data() + used;
                    outLeft = size_t(out.size() - used);
                }
                const char replacement[] = "\xEF\xBF\xBD";
                std::memcpy(outPtr, replacement, 3);
                outPtr += 3;
                outLeft -= 3;
            }
        }
        iconv_close(converter);
        out.truncate(outPtr - out.data());
        return QString::fromUtf8(out);
    }

    QString decode(const QByteArray& bytes)
    {
        if (bytes.startsWith("\xEF\xBB\xBF"))
            return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8.decode(bytes);
        if (!utf8.hasError())
            return text;
        return decodeGbk(bytes);
    }

} // namespace

std::unique_ptr<Workbook> readCsv(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw WorkbookError(QStringLiteral("无法打开文件：%1（%2）").arg(path, file.errorString()));
    const QString text = decode(file.readAll());

    auto workbook = std::make_unique<MemoryWorkbook>();
    MemorySheet& sheet = workbook->addSheet(QFileInfo(path).completeBaseName());
    // Fields are kept exactly as written: no number or date conversion, so leading zeros,
    // long order numbers and a leading apostrophe all survive.
    int row = 1, column = 1;
    QString field;
    bool quoted = false;
    const auto endField = [&] {
        if (!field.isEmpty() && row <= MaxRows && column <= MaxColumns)
            sheet.setCell(row, column, field, CellKind::Text);
        field.clear();
        ++column;
    };
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                if (i + 1 < size && text.at(i + 1) == QLatin1Char('"')) {
                    field += ch;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += ch;
            }
        } else if (ch == QLatin1Char('"') && field.isEmpty()) {
            quoted = true;
        } else if (ch == QLatin1Char(',')) {
            endField();
        } else if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            if (ch == QLatin1Char('\r') && i + 1 < size && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            endField();
            ++row;
            column = 1;
        } else {
            field += ch;
        }
    }
    if (!field.isEmpty())
        endField();
    return workbook;
}

} // namespace office::detail
