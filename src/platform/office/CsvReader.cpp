#include "platform/office/MemoryWorkbook.h"

#include "platform/GbkText.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace office::detail {

namespace {

    QString decode(const QByteArray& bytes)
    {
        if (bytes.startsWith("\xEF\xBB\xBF"))
            return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
        // Spreadsheet programs save "Unicode text" as UTF-16 with its byte-order mark.
        if (bytes.startsWith("\xFF\xFE"))
            return QStringDecoder(QStringDecoder::Utf16LE).decode(QByteArrayView(bytes).sliced(2));
        if (bytes.startsWith("\xFE\xFF"))
            return QStringDecoder(QStringDecoder::Utf16BE).decode(QByteArrayView(bytes).sliced(2));
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8.decode(bytes);
        if (!utf8.hasError())
            return text;
        return platform::decodeGbk(bytes);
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
    // A CSV file has no sheet names of its own: whatever name the operator types (the import's
    // default "sheet1" included) means its one sheet.
    workbook->answerToAnyName();
    // Fields are kept exactly as written: no number or date conversion, so leading zeros,
    // long order numbers and a leading apostrophe all survive.
    int row = 1, column = 1;
    // The line of the file a quote opened on, for a quote never closed; a quoted field may hold
    // line breaks, so lines and rows differ.
    int line = 1, quoteLine = 0;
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
                if (ch == QLatin1Char('\n')
                    || (ch == QLatin1Char('\r') && (i + 1 == size || text.at(i + 1) != QLatin1Char('\n'))))
                    ++line;
                field += ch;
            }
        } else if (ch == QLatin1Char('"') && field.isEmpty()) {
            quoted = true;
            quoteLine = line;
        } else if (ch == QLatin1Char(',')) {
            endField();
        } else if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            if (ch == QLatin1Char('\r') && i + 1 < size && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            endField();
            ++row;
            ++line;
            column = 1;
        } else {
            field += ch;
        }
    }
    if (quoted)
        throw WorkbookError(
            damagedMessage(path, QStringLiteral("第%1行").arg(quoteLine), QStringLiteral("引号没有结束")));
    if (!field.isEmpty())
        endField();
    return workbook;
}

} // namespace office::detail
