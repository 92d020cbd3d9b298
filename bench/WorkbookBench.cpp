// Reading a 10,000-row order workbook (.xlsx and .csv) the way the import does, cell by cell
// over the used range, and filling the order export template with 10,000 orders.

#include "platform/office/OrderExportTemplate.h"
#include "platform/office/Workbook.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <zip.h>

namespace {

constexpr int RowCount = 10000;
constexpr int ColumnCount = 20;

// One order row as a marketplace export holds it: texts, money, a long phone number, a time.
QStringList orderRow(int i)
{
    QStringList row;
    for (int column = 1; column <= ColumnCount; ++column) {
        switch (column) {
        case 4:
        case 7:
            row << QString::number(10 + i % 500) + QStringLiteral(".5");
            break;
        case 17:
            row << QString::number(13800000000LL + i);
            break;
        case 18:
            row << QDateTime(QDate(2026, 1, 1), QTime(0, 0))
                       .addSecs(qint64(i) * 300)
                       .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            break;
        default:
            row << QStringLiteral("字段%1-%2").arg(column).arg(i % 977);
        }
    }
    return row;
}

QString folder()
{
    static QTemporaryDir dir;
    return dir.path();
}

void addEntry(zip_t* archive, const char* name, const QByteArray& bytes)
{
    zip_source_t* source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
    zip_file_add(archive, name, source, ZIP_FL_OVERWRITE);
}

// The workbook is written once: shared strings for texts, numbers as values, times as serials
// with a date format, as a spreadsheet program saves it.
QString orderWorkbook()
{
    static const QString path = [] {
        const QString file = folder() + QStringLiteral("/orders.xlsx");
        const QByteArray ns = R"( xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";
        const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
        QHash<QString, int> stringIndex;
        QByteArray strings, sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet" + ns + "><sheetData>";
        const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
        for (int i = 0; i < RowCount; ++i) {
            const QStringList row = orderRow(i);
            sheet += "<row r=\"" + QByteArray::number(i + 1) + "\">";
            for (int column = 1; column <= ColumnCount; ++column) {
                const QByteArray ref = (office::columnLetters(column) + QString::number(i + 1)).toLatin1();
                const QString& text = row.at(column - 1);
                if (column == 4 || column == 7 || column == 17) {
                    sheet += "<c r=\"" + ref + "\"><v>" + text.toLatin1() + "</v></c>";
                } else if (column == 18) {
                    const double serial
                        = epoch.secsTo(QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"))) / 86400.0;
                    sheet += "<c r=\"" + ref + "\" s=\"1\"><v>" + QByteArray::number(serial, 'g', 17) + "</v></c>";
                } else {
                    auto it = stringIndex.find(text);
                    if (it == stringIndex.end()) {
                        it = stringIndex.insert(text, int(stringIndex.size()));
                        strings += "<si><t>" + text.toUtf8() + "</t></si>";
                    }
                    sheet += "<c r=\"" + ref + "\" t=\"s\"><v>" + QByteArray::number(*it) + "</v></c>";
                }
            }
            sheet += "</row>";
        }
        sheet += "</sheetData></worksheet>";
        const QByteArray parts[] = {
            R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/></Types>)",
            R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type=")"
                + rel + R"(/officeDocument" Target="xl/workbook.xml"/></Relationships>)",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook" + ns + " xmlns:r=\"" + rel
                + R"("><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)",
            R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type=")"
                + rel + R"(/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type=")" + rel
                + R"(/styles" Target="styles.xml"/><Relationship Id="rId3" Type=")" + rel
                + R"(/sharedStrings" Target="sharedStrings.xml"/></Relationships>)",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet" + ns
                + R"(><cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="22"/></cellXfs></styleSheet>)",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst" + ns + ">" + strings + "</sst>",
            sheet,
        };
        const char* names[] = { "[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
            "xl/styles.xml", "xl/sharedStrings.xml", "xl/worksheets/sheet1.xml" };
        int error = 0;
        zip_t* archive = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        for (size_t i = 0; i < std::size(parts); ++i)
            addEntry(archive, names[i], parts[i]);
        zip_close(archive);
        return file;
    }();
    return path;
}

QByteArray toGbk(const QByteArray& utf8)
{
    iconv_t converter = iconv_open("GBK", "UTF-8");
    QByteArray out(utf8.size() * 2, '\0');
    char* in = const_cast<char*>(utf8.constData());
    size_t inLeft = size_t(utf8.size());
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    iconv(converter, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(converter);
    out.truncate(outPtr - out.data());
    return out;
}

QString orderCsv(bool gbk)
{
    const QString file = folder() + (gbk ? QStringLiteral("/orders-gbk.csv") : QStringLiteral("/orders.csv"));
    if (QFile::exists(file))
        return file;
    QByteArray text = gbk ? QByteArray() : QByteArray("\xEF\xBB\xBF");
    for (int i = 0; i < RowCount; ++i) {
        QStringList row = orderRow(i);
        row[16] = QLatin1Char('\'') + row[16];
        row[19] = QLatin1Char('"') + row[19] + QStringLiteral(", 备注\"");
        text += row.join(QLatin1Char(',')).toUtf8() + "\r\n";
    }
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(gbk ? toGbk(text) : text);
    return file;
}

// Opens the file and reads every cell of the used range, as an import of all rows does.
void readAll(benchmark::State& state, const QString& file)
{
    qint64 characters = 0;
    for (auto _ : state) {
        const auto workbook = office::Workbook::open(file);
        const office::Sheet* sheet = workbook->sheet(workbook->sheetNames().first());
        const office::CellRange range = sheet->usedRange();
        for (int row = range.firstRow; row <= range.lastRow; ++row) {
            for (int column = 1; column <= range.lastColumn; ++column)
                characters += sheet->cellText(row, column).size();
        }
    }
    benchmark::DoNotOptimize(characters);
    state.counters["rows/s"]
        = benchmark::Counter(double(RowCount) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ReadXlsx10000Rows(benchmark::State& state) { readAll(state, orderWorkbook()); }
void BM_ReadCsv10000RowsUtf8(benchmark::State& state) { readAll(state, orderCsv(false)); }
void BM_ReadCsv10000RowsGbk(benchmark::State& state) { readAll(state, orderCsv(true)); }

// The order export: 10,000 orders into the template from row 9, eleven columns each, then saved.
void BM_FillExportTemplate10000Rows(benchmark::State& state)
{
    const QString templateFile = folder() + QStringLiteral("/template.xlsx");
    office::writeOrderExportTemplate(templateFile);
    for (auto _ : state) {
        office::XlsxTemplateWriter writer(templateFile);
        for (int i = 0; i < RowCount; ++i) {
            const QStringList row = orderRow(i);
            for (int column = 1; column <= 11; ++column)
                writer.setCell(
                    office::OrderExportSheetName, office::OrderExportFirstDataRow + i, column, row.at(column - 1));
        }
        writer.save(folder() + QStringLiteral("/export.xlsx"));
    }
    state.counters["rows/s"]
        = benchmark::Counter(double(RowCount) * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_ReadXlsx10000Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCsv10000RowsUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCsv10000RowsGbk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillExportTemplate10000Rows)->Unit(benchmark::kMillisecond);
