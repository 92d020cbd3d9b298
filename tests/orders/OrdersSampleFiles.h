// Marketplace-style order workbooks for the import tests and the benchmark.
#pragma once

// Marketplace-style order workbooks for the import tests and the benchmark: a header row, then one
// order per row in the columns the orders window's default letters expect (B member, C payment
// account, D amount owed, G total, K status, M receiver, N address, P telephone, Q mobile, R paid,
// T item title). Written as CSV (UTF-8 or GBK) or as a minimal .xlsx (inline strings, numbers, and
// the payment time as a date cell).

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>
#include <iconv.h>
#include <stdexcept>
#include <vector>
#include <zip.h>

namespace orderstest {

constexpr int SampleColumns = 20; // A..T

inline QStringList sampleHeader()
{
    QStringList header;
    for (int c = 0; c < SampleColumns; ++c)
        header << QStringLiteral("列%1").arg(c + 1);
    return header;
}

// Order i: its texts by column (index 0 = A). The telephone and mobile carry Excel's text apostrophe.
inline QStringList sampleRow(int i)
{
    QStringList row;
    for (int c = 0; c < SampleColumns; ++c)
        row << QString();
    row[1] = QStringLiteral("买家%1").arg(i);
    row[2] = QStringLiteral("pay%1@example.com").arg(i);
    row[3] = QStringLiteral("%1.5").arg(i);
    row[6] = QStringLiteral("%1").arg(i * 2);
    row[10] = QStringLiteral("交易成功");
    row[12] = QStringLiteral("收货人%1").arg(i);
    row[13] = QStringLiteral("北京市海淀区%1号").arg(i);
    row[15] = QStringLiteral("'010-%1").arg(1000000 + i);
    row[16] = QStringLiteral("'138%1").arg(10000000 + i);
    row[17] = QDateTime(QDate(2026, 1, 1).addDays(i % 300), QTime(10, 30, 0)).toString("yyyy-MM-dd HH:mm:ss");
    row[19] = QStringLiteral("宝贝%1").arg(i);
    return row;
}

inline std::vector<QStringList> sampleSheet(int orders)
{
    std::vector<QStringList> rows { sampleHeader() };
    for (int i = 1; i <= orders; ++i)
        rows.push_back(sampleRow(i));
    return rows;
}

inline QByteArray toGbk(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("no GBK converter");
    QByteArray out(utf8.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(utf8.constData());
    size_t inLeft = static_cast<size_t>(utf8.size());
    char* outPtr = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1))
        throw std::runtime_error("text not representable in GBK");
    out.truncate(out.size() - static_cast<qsizetype>(outLeft));
    return out;
}

enum class CsvEncoding { Utf8, Gbk };

inline void writeCsv(
    const QString& path, const std::vector<QStringList>& rows, CsvEncoding encoding = CsvEncoding::Utf8)
{
    // A cell holding a comma or a quote is quoted, its quotes doubled, as a spreadsheet writes it.
    const auto cell = [](QString value) {
        if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')))
            return value;
        return QLatin1Char('"') + value.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    };
    QString text;
    for (const QStringList& row : rows) {
        QStringList cells;
        for (const QString& value : row)
            cells << cell(value);
        text += cells.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write csv");
    file.write(encoding == CsvEncoding::Gbk ? toGbk(text) : text.toUtf8());
}

inline QByteArray xmlEscaped(const QString& text) { return text.toHtmlEscaped().toUtf8(); }

inline QByteArray cellReference(int row, int column)
{
    QByteArray letters;
    for (int n = column; n > 0; n = (n - 1) / 26)
        letters.prepend(static_cast<char>('A' + (n - 1) % 26));
    return letters + QByteArray::number(row);
}

struct XlsxSheet {
    QString name;
    std::vector<QStringList> rows;
    int dateColumn = 18; // the column whose date texts become date cells
};

// One worksheet's XML. Empty texts write no cell, so a sheet whose first rows and columns are
// empty has a used range that starts further in. Cells of the date column that hold a date go in
// as date serials with a date-time format; decimal numbers go in as numbers; "#N/A" and texts
// such as "#DIV/0!" as error values; the rest as inline strings (an apostrophe-led text loses its
// apostrophe, as Excel keeps it as a style, not in the value).
inline QByteArray worksheetXml(const XlsxSheet& sheet, const QByteArray& ns)
{
    const std::vector<QStringList>& rows = sheet.rows;
    QByteArray sheetData;
    for (size_t r = 0; r < rows.size(); ++r) {
        const int rowNumber = static_cast<int>(r) + 1;
        sheetData += "<row r=\"" + QByteArray::number(rowNumber) + "\">";
        for (int c = 0; c < rows[r].size(); ++c) {
            QString text = rows[r].at(c);
            if (text.isEmpty())
                continue;
            const QByteArray ref = cellReference(rowNumber, c + 1);
            const QDateTime when = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            bool isNumber = false;
            text.toDouble(&isNumber);
            const bool isError = text == QStringLiteral("#N/A")
                || (text.startsWith(QLatin1Char('#')) && text.endsWith(QLatin1Char('!')));
            if (isError) {
                sheetData += "<c r=\"" + ref + "\" t=\"e\"><v>" + xmlEscaped(text) + "</v></c>";
            } else if (c + 1 == sheet.dateColumn && when.isValid()) {
                const double serial
                    = QDate(1899, 12, 30).daysTo(when.date()) + when.time().msecsSinceStartOfDay() / 86400000.0;
                sheetData += "<c r=\"" + ref + "\" s=\"1\"><v>" + QByteArray::number(serial, 'f', 10) + "</v></c>";
            } else if (isNumber) {
                sheetData += "<c r=\"" + ref + "\"><v>" + text.toUtf8() + "</v></c>";
            } else {
                if (text.startsWith(QLatin1Char('\'')))
                    text.remove(0, 1);
                sheetData += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + xmlEscaped(text) + "</t></is></c>";
            }
        }
        sheetData += "</row>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet" + ns + "><sheetData>" + sheetData
        + "</sheetData></worksheet>";
}

// A minimal .xlsx with the sheets in the order given.
inline void writeXlsx(const QString& path, const std::vector<XlsxSheet>& sheets)
{
    const QByteArray ns = R"( xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    QByteArray sheetTypes;
    QByteArray sheetList;
    QByteArray sheetRels;
    for (size_t i = 0; i < sheets.size(); ++i) {
        const QByteArray n = QByteArray::number(static_cast<qulonglong>(i + 1));
        sheetTypes += R"(<Override PartName="/xl/worksheets/sheet)" + n
            + R"(.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)";
        sheetList += "<sheet name=\"" + xmlEscaped(sheets[i].name) + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        sheetRels += "<Relationship Id=\"rId" + n + "\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet" + n
            + ".xml\"/>";
    }
    const QByteArray stylesId = "rId" + QByteArray::number(static_cast<qulonglong>(sheets.size() + 1));
    std::vector<std::pair<QByteArray, QByteArray>> parts = {
        { "[Content_Types].xml",
            R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
            R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
            R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
            R"(<Default Extension="xml" ContentType="application/xml"/>)"
            R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
                + sheetTypes
                + R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
                  R"(</Types>)" },
        { "_rels/.rels",
            R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
            R"(<Relationship Id="rId1" Type=")"
                + rel + R"(/officeDocument" Target="xl/workbook.xml"/></Relationships>)" },
        { "xl/workbook.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook" + ns + " xmlns:r=\"" + rel + "\"><sheets>" + sheetList
                + "</sheets></workbook>" },
        { "xl/_rels/workbook.xml.rels",
            R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                + sheetRels + "<Relationship Id=\"" + stylesId + "\" Type=\"" + rel
                + R"(/styles" Target="styles.xml"/></Relationships>)" },
        { "xl/styles.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet" + ns
                + R"(><cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="22" applyNumberFormat="1"/></cellXfs></styleSheet>)" },
    };
    for (size_t i = 0; i < sheets.size(); ++i)
        parts.emplace_back("xl/worksheets/sheet" + QByteArray::number(static_cast<qulonglong>(i + 1)) + ".xml",
            worksheetXml(sheets[i], ns));
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        throw std::runtime_error("cannot create xlsx");
    for (const auto& [name, bytes] : parts) {
        // ZIP_FL_... copies are not made for buffers; libzip reads them at close, and `parts` lives until then.
        zip_source_t* source
            = zip_source_buffer(archive, bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0);
        if (zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error("cannot add xlsx part");
        }
    }
    if (zip_close(archive) != 0)
        throw std::runtime_error("cannot write xlsx");
}

// A workbook of one sheet.
inline void writeXlsx(
    const QString& path, const QString& sheetName, const std::vector<QStringList>& rows, int dateColumn = 18)
{
    writeXlsx(path, std::vector<XlsxSheet> { { sheetName, rows, dateColumn } });
}

} // namespace orderstest
