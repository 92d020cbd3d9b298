// Numbers under number formats that the file defines itself, read as their own codes show them, in
// every kind of workbook that numbers its formats. Gnumeric numbers its own formats from 50 on,
// where the spreadsheet program keeps built-in dates of East Asian versions: a number under such a
// format's "0.0" is a number, not a date. A format number means its built-in format only where the
// file gives it no code. LibreOffice reads every file of the table as the rows say.

#include "OfficeTestFiles.h"
#include "XlsTestFiles.h"
#include "platform/office/Workbook.h"
#include "support/LibreOfficeRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <vector>

namespace {

using office::CellKind;
namespace biff = officetest::biff;

// 2023-03-15 01:28:42.24: a date with a time of day, whatever the format counts it as.
constexpr double Value = 45000.0616;

struct FormatCase {
    const char* name;
    int id;
    const char* code; // nullptr: the file defines no code for the number
    const char* text;
    CellKind kind;
};

const FormatCase Cases[] = {
    // A code of the file's own under every number the spreadsheet program has a date or a time at:
    // the code decides.
    { "OwnCodeAt14", 14, "0.0", "45000.0616", CellKind::Number },
    { "OwnCodeAt15", 15, "0.00000E+00", "45000.0616", CellKind::Number },
    { "OwnCodeAt16", 16, "General", "45000.0616", CellKind::Number },
    { "OwnCodeAt17", 17, "#,##0.00", "45000.0616", CellKind::Number },
    { "OwnCodeAt18", 18, "0%", "45000.0616", CellKind::Number },
    { "OwnCodeAt19", 19, "0.000", "45000.0616", CellKind::Number },
    { "OwnCodeAt20", 20, "#,##0.00_);[Red](#,##0.00)", "45000.0616", CellKind::Number },
    { "OwnCodeAt21", 21, "\"kg \"0.0", "45000.0616", CellKind::Number },
    { "OwnCodeAt22", 22, "0.0;-0.0;\"-\"", "45000.0616", CellKind::Number },
    { "OwnCodeAt27", 27, "0.0", "45000.0616", CellKind::Number },
    { "OwnCodeAt28", 28, "0.00000E+00", "45000.0616", CellKind::Number },
    { "OwnCodeAt29", 29, "General", "45000.0616", CellKind::Number },
    { "OwnCodeAt30", 30, "#,##0.00", "45000.0616", CellKind::Number },
    { "OwnCodeAt31", 31, "0%", "45000.0616", CellKind::Number },
    { "OwnCodeAt32", 32, "0.000", "45000.0616", CellKind::Number },
    { "OwnCodeAt33", 33, "#,##0.00_);[Red](#,##0.00)", "45000.0616", CellKind::Number },
    { "OwnCodeAt34", 34, "\"kg \"0.0", "45000.0616", CellKind::Number },
    { "OwnCodeAt35", 35, "0.0;-0.0;\"-\"", "45000.0616", CellKind::Number },
    { "OwnCodeAt36", 36, "0.0", "45000.0616", CellKind::Number },
    { "OwnCodeAt45", 45, "0.00000E+00", "45000.0616", CellKind::Number },
    { "OwnCodeAt46", 46, "General", "45000.0616", CellKind::Number },
    { "OwnCodeAt47", 47, "#,##0.00", "45000.0616", CellKind::Number },
    // Gnumeric's own numbers: "0.0" and "0.00000E+00" as its files give them.
    { "OwnCodeAt50", 50, "0.0", "45000.0616", CellKind::Number },
    { "OwnCodeAt51", 51, "0.00000E+00", "45000.0616", CellKind::Number },
    { "OwnCodeAt52", 52, "General", "45000.0616", CellKind::Number },
    { "OwnCodeAt53", 53, "#,##0.00", "45000.0616", CellKind::Number },
    { "OwnCodeAt54", 54, "0%", "45000.0616", CellKind::Number },
    { "OwnCodeAt55", 55, "0.000", "45000.0616", CellKind::Number },
    { "OwnCodeAt56", 56, "#,##0.00_);[Red](#,##0.00)", "45000.0616", CellKind::Number },
    { "OwnCodeAt57", 57, "\"kg \"0.0", "45000.0616", CellKind::Number },
    { "OwnCodeAt58", 58, "0.0;-0.0;\"-\"", "45000.0616", CellKind::Number },
    // Date and time codes under numbers the spreadsheet program keeps for plain numbers.
    { "DateCodeAt1", 1, "yyyy-mm-dd", "2023-03-15 01:28:42", CellKind::Date },
    { "TimeCodeAt2", 2, "hh:mm:ss", "01:28:42", CellKind::Date },
    { "DurationCodeAt3", 3, "[h]:mm:ss", "1080001:28:42", CellKind::Date },
    { "MinutesCodeAt4", 4, "mm:ss", "28:42", CellKind::Date },
    { "DateCodeAt9", 9, "d-mmm-yy", "2023-03-15 01:28:42", CellKind::Date },
    { "DateCodeAt164", 164, "yyyy/m/d", "2023-03-15 01:28:42", CellKind::Date },
    { "NumberCodeAt165", 165, "0.0", "45000.0616", CellKind::Number },
    // The codes the spreadsheet program writes for a Chinese locale, shown as they lay the value out.
    { "ChineseDateCodeAt176", 176, "[$-804]yyyy\"年\"m\"月\"d\"日\";@", "2023年3月15日", CellKind::Date },
    { "TwelveHourCodeAt178", 178, "h:mm AM/PM", "1:28 上午", CellKind::Date },
    // Where the file gives no code, the number's built-in format.
    { "BuiltIn14", 14, nullptr, "2023-03-15 01:28:42", CellKind::Date },
    { "BuiltIn22", 22, nullptr, "2023-03-15 01:28:42", CellKind::Date },
    { "BuiltIn21", 21, nullptr, "1:28:42", CellKind::Date },
    { "BuiltIn18", 18, nullptr, "1:28 上午", CellKind::Date },
    // The Chinese versions' own built-in dates and times.
    { "BuiltIn31", 31, nullptr, "2023年3月15日", CellKind::Date },
    { "BuiltIn33", 33, nullptr, "1时28分42秒", CellKind::Date },
    { "BuiltIn34", 34, nullptr, "上午1时28分", CellKind::Date },
    // A year and month, or a month and day, keep the one form, which the order import stores.
    { "BuiltIn57", 57, nullptr, "2023-03-15 01:28:42", CellKind::Date },
    { "BuiltIn58", 58, nullptr, "2023-03-15 01:28:42", CellKind::Date },
    { "BuiltIn46", 46, nullptr, "1080001:28:42", CellKind::Date },
    { "BuiltIn2", 2, nullptr, "45000.0616", CellKind::Number },
};

enum class FileKind { Xlsx, Xls, Excel95, XmlWorkbook };

struct Writer {
    const char* name;
    FileKind kind;
};

void PrintTo(const Writer& writer, std::ostream* out) { *out << writer.name; }

const Writer Writers[] = {
    { "Xlsx", FileKind::Xlsx },
    { "Xls", FileKind::Xls },
    { "Excel95", FileKind::Excel95 },
    // No numbers there: the codes alone.
    { "XmlWorkbook", FileKind::XmlWorkbook },
};

// The cases split over files, a number having one code in a file: each case goes to the first file
// that gives its number no other code.
std::vector<std::vector<FormatCase>> casesByFile(FileKind kind)
{
    std::vector<std::vector<FormatCase>> files;
    std::vector<std::map<int, std::optional<QString>>> codes;
    for (const FormatCase& c : Cases) {
        if (kind == FileKind::XmlWorkbook && !c.code)
            continue;
        // The Excel 95 files here are in code page 1252: a code in Chinese characters is for the others.
        if (kind == FileKind::Excel95 && c.code && QString::fromUtf8(c.code) != QString::fromLatin1(c.code))
            continue;
        const std::optional<QString> code = c.code ? std::optional(QString::fromUtf8(c.code)) : std::nullopt;
        size_t file = 0;
        for (; file < files.size(); ++file) {
            const auto given = codes[file].find(c.id);
            if (given == codes[file].end() || given->second == code)
                break;
        }
        if (file == files.size()) {
            files.emplace_back();
            codes.emplace_back();
        }
        files[file].push_back(c);
        codes[file][c.id] = code;
    }
    return files;
}

class NumberFormatCodesTest : public ::testing::TestWithParam<Writer> {
protected:
    // Each case a row in column A of the sheet "Data", its cell in a cell format of its own.
    QString write(const std::vector<FormatCase>& cases, int index)
    {
        const FileKind kind = GetParam().kind;
        const QString file
            = m_dir.filePath(QStringLiteral("%1-%2.%3")
                                 .arg(QString::fromUtf8(GetParam().name))
                                 .arg(index)
                                 .arg(kind == FileKind::Xlsx ? QStringLiteral("xlsx") : QStringLiteral("xls")));
        std::map<int, QString> codes;
        for (const FormatCase& c : cases) {
            if (c.code)
                codes[c.id] = QString::fromUtf8(c.code);
        }
        switch (kind) {
        case FileKind::Xlsx: {
            QByteArray styles = "<numFmts>";
            for (const auto& [id, code] : codes)
                styles += QStringLiteral("<numFmt numFmtId=\"%1\" formatCode=\"%2\"/>")
                              .arg(id)
                              .arg(code.toHtmlEscaped())
                              .toUtf8();
            styles += "</numFmts><cellXfs>";
            QByteArray rows;
            for (size_t i = 0; i < cases.size(); ++i) {
                styles += "<xf numFmtId=\"" + QByteArray::number(cases[i].id) + "\"/>";
                const QByteArray row = QByteArray::number(qulonglong(i + 1));
                rows += "<row r=\"" + row + "\"><c r=\"A" + row + "\" s=\"" + QByteArray::number(qulonglong(i))
                    + "\"><v>" + QByteArray::number(Value, 'g', 17) + "</v></c></row>";
            }
            officetest::writeZip(file, officetest::minimalXlsx(rows, styles + "</cellXfs>"));
            break;
        }
        case FileKind::Xls:
        case FileKind::Excel95: {
            const biff::Version version = kind == FileKind::Xls ? biff::Version::Biff8 : biff::Version::Biff5;
            QByteArray globals = version == biff::Version::Biff5 ? biff::codePage(1252) : QByteArray();
            for (const auto& [id, code] : codes)
                globals += biff::format(quint16(id), code, version);
            // The first cell format is the workbook's default, as in the files spreadsheet programs
            // write: the cases' own follow it. The sheet says its size first, as they write it too.
            globals += biff::cellFormat(0, version);
            const quint16 rows = quint16(cases.size());
            QByteArray cells = version == biff::Version::Biff5
                ? biff::record(0x0200, biff::u16(0) + biff::u16(rows) + biff::u16(0) + biff::u16(1) + biff::u16(0))
                : biff::record(0x0200, biff::u32(0) + biff::u32(rows) + biff::u16(0) + biff::u16(1) + biff::u16(0));
            for (size_t i = 0; i < cases.size(); ++i) {
                globals += biff::cellFormat(quint16(cases[i].id), version);
                cells += biff::number(int(i), 0, Value, int(i) + 1);
            }
            officetest::writeBytes(file,
                biff::compoundFile(biff::workbookStream(globals, { { QStringLiteral("Data"), 0, cells } }, 0, version),
                    false, version));
            break;
        }
        case FileKind::XmlWorkbook: {
            QByteArray styles, rows;
            for (size_t i = 0; i < cases.size(); ++i) {
                styles += QStringLiteral("<Style ss:ID=\"s%1\"><NumberFormat ss:Format=\"%2\"/></Style>")
                              .arg(i)
                              .arg(QString::fromUtf8(cases[i].code).toHtmlEscaped())
                              .toUtf8();
                rows += "<Row><Cell ss:StyleID=\"s" + QByteArray::number(qulonglong(i)) + "\"><Data ss:Type=\"Number\">"
                    + QByteArray::number(Value, 'g', 17) + "</Data></Cell></Row>";
            }
            officetest::writeBytes(file,
                R"(<?xml version="1.0"?><Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" )"
                R"(xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet"><Styles>)"
                    + styles + R"(</Styles><Worksheet ss:Name="Data"><Table>)" + rows
                    + "</Table></Worksheet></Workbook>\n");
            break;
        }
        }
        return file;
    }

    QStringList writeAll()
    {
        QStringList files;
        const auto byFile = casesByFile(GetParam().kind);
        for (size_t i = 0; i < byFile.size(); ++i)
            files << write(byFile[i], int(i));
        return files;
    }

    QTemporaryDir m_dir;
};

TEST_P(NumberFormatCodesTest, TheFilesOwnCodeDecides)
{
    ASSERT_TRUE(m_dir.isValid());
    const QStringList files = writeAll();
    const auto byFile = casesByFile(GetParam().kind);
    for (qsizetype file = 0; file < files.size(); ++file) {
        const auto workbook = office::Workbook::open(files[file]);
        const office::Sheet* sheet = workbook->sheet(QStringLiteral("Data"));
        ASSERT_NE(sheet, nullptr);
        int row = 0;
        for (const FormatCase& c : byFile[size_t(file)]) {
            ++row;
            SCOPED_TRACE(c.name);
            EXPECT_EQ(sheet->cellText(row, 1), QString::fromUtf8(c.text));
            EXPECT_EQ(sheet->cellKind(row, 1), c.kind);
        }
    }
}

// What LibreOffice makes of the cell in column A of each row: its value type (a date or time, a
// number, or none) and value, as its own flat format writes them.
struct OfficeCell {
    QString type;
    QString value;
};

std::vector<OfficeCell> officeCells(const QString& fods)
{
    QFile file(fods);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "LibreOffice wrote no " << fods.toStdString();
        return {};
    }
    std::vector<OfficeCell> cells;
    QXmlStreamReader xml(&file);
    const QString office = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
    const QString table = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
    int rows = 0; // the rows the row element stands for, until its first cell is read
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"table-row") {
            rows = qMax(1, xml.attributes().value(table, QStringLiteral("number-rows-repeated")).toInt());
        } else if (xml.name() == u"table-cell" && rows > 0) {
            const OfficeCell cell { xml.attributes().value(office, QStringLiteral("value-type")).toString(),
                xml.attributes().value(office, QStringLiteral("value")).toString() };
            // Empty rows at the end are repeated a million times.
            if (!cell.type.isEmpty() || rows == 1)
                cells.insert(cells.end(), size_t(rows), cell);
            rows = 0;
        }
    }
    return cells;
}

TEST_P(NumberFormatCodesTest, ShowsWhatLibreOfficeShows)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    ASSERT_TRUE(m_dir.isValid());
    const QStringList files = writeAll();
    const QString out = m_dir.filePath(QStringLiteral("fods"));
    const testsupport::OfficeRun run = testsupport::runLibreOffice(m_dir.filePath(QStringLiteral("profile")),
        QStringList { QStringLiteral("--convert-to"), QStringLiteral("fods"), QStringLiteral("--outdir"), out } + files,
        240000);
    ASSERT_TRUE(run.finished) << "soffice did not finish";
    const auto byFile = casesByFile(GetParam().kind);
    for (qsizetype file = 0; file < files.size(); ++file) {
        const auto workbook = office::Workbook::open(files[file]);
        const office::Sheet* sheet = workbook->sheet(QStringLiteral("Data"));
        ASSERT_NE(sheet, nullptr);
        const std::vector<OfficeCell> shown
            = officeCells(QDir(out).filePath(QFileInfo(files[file]).completeBaseName() + QStringLiteral(".fods")));
        ASSERT_GE(shown.size(), byFile[size_t(file)].size()) << run.output.toStdString();
        for (int row = 1; row <= int(byFile[size_t(file)].size()); ++row) {
            SCOPED_TRACE(byFile[size_t(file)][size_t(row - 1)].name);
            const OfficeCell& cell = shown[size_t(row - 1)];
            const bool dated = cell.type == u"date" || cell.type == u"time";
            ASSERT_FALSE(cell.type.isEmpty() || cell.type == u"string") << "no number: " << cell.type.toStdString();
            EXPECT_EQ(sheet->cellKind(row, 1), dated ? CellKind::Date : CellKind::Number) << cell.type.toStdString();
            if (!dated) {
                EXPECT_EQ(sheet->cellText(row, 1), cell.value);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, NumberFormatCodesTest, ::testing::ValuesIn(Writers),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
