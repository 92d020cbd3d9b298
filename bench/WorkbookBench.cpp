// Reading a 10,000-row order workbook (.xlsx, .csv and a web page named .xls) the way the import
// does, cell by cell over the used range; a GBK CSV of 100,000 orders as a whole process beside
// Python's csv module; refusing a CSV file of one 100 MB field; and filling the
// order export template with 10,000 orders.
//
// Workbooks as other programs write them: openpyxl (10,000, 100,000 and 1,000,000 orders of 25
// columns of texts, numbers and dates) and LibreOffice (the 10,000 and 100,000 converted by
// soffice). Each is generated once into the build folder's bench-data and kept for later runs. On
// each file: open and read every cell in this process (warm); the same as a whole fresh process,
// with its peak memory, paired with an anchor converting the same file in the same run (xlsx2csv
// for openpyxl's files, orcus-xlsx for LibreOffice's); the full order import as a first import
// after start. The 100,000 read beside its floor (every part inflated and scanned once), and the
// million orders imported through the program's own windows from its login, with the list shown
// after and the file opened again, for the peak memory of the whole path.

#include "BenchChild.h"
#include "orders/OrderExportTemplate.h"
#include "platform/office/Workbook.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <iconv.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <zip.h>

extern char** environ;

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

QString orderCsv(bool gbk, int rows = RowCount)
{
    const QString file
        = folder() + (gbk ? QStringLiteral("/orders-gbk-%1.csv") : QStringLiteral("/orders-%1.csv")).arg(rows);
    if (QFile::exists(file))
        return file;
    QByteArray text = gbk ? QByteArray() : QByteArray("\xEF\xBB\xBF");
    for (int i = 0; i < rows; ++i) {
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
void readAll(benchmark::State& state, const QString& file, int rows = RowCount)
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
        = benchmark::Counter(double(rows) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The same orders as the table of a web page named .xls, as web back-ends send them.
QString orderPage()
{
    const QString file = folder() + QStringLiteral("/orders-page.xls");
    if (QFile::exists(file))
        return file;
    QByteArray page = "<html><head><meta charset=\"utf-8\"></head><body><table>\n";
    for (int i = 0; i < RowCount; ++i) {
        page += "<tr>";
        for (const QString& field : orderRow(i))
            page += "<td>" + field.toHtmlEscaped().toUtf8() + "</td>";
        page += "</tr>\n";
    }
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(page + "</table></body></html>\n");
    return file;
}

// Opening a CSV file whose second field holds 100 MB: refused as longer than a cell holds.
void BM_RefuseCsvWith100MBField(benchmark::State& state)
{
    const QString file = folder() + QStringLiteral("/field-100mb.csv");
    if (!QFile::exists(file)) {
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write("a,b\n1,\"" + QByteArray(100 << 20, 'x') + "\"\n");
    }
    for (auto _ : state) {
        try {
            office::Workbook::open(file);
            state.SkipWithError("the file was read");
        } catch (const office::WorkbookError&) {
        }
    }
}

void BM_ReadXlsx10000Rows(benchmark::State& state) { readAll(state, orderWorkbook()); }
void BM_ReadWebPageXls10000Rows(benchmark::State& state) { readAll(state, orderPage()); }
void BM_ReadCsv10000RowsUtf8(benchmark::State& state) { readAll(state, orderCsv(false)); }
void BM_ReadCsv10000RowsGbk(benchmark::State& state) { readAll(state, orderCsv(true)); }

// The order export: 10,000 orders into the template from row 9, eleven columns each, then saved.
void BM_FillExportTemplate10000Rows(benchmark::State& state)
{
    const QString templateFile = folder() + QStringLiteral("/template.xlsx");
    orders::writeOrderExportTemplate(templateFile);
    for (auto _ : state) {
        office::XlsxTemplateWriter writer(templateFile);
        for (int i = 0; i < RowCount; ++i) {
            const QStringList row = orderRow(i);
            for (int column = 1; column <= 11; ++column)
                writer.setCell(
                    orders::OrderExportSheetName, orders::OrderExportFirstDataRow + i, column, row.at(column - 1));
        }
        writer.save(folder() + QStringLiteral("/export.xlsx"));
    }
    state.counters["rows/s"]
        = benchmark::Counter(double(RowCount) * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

// --- Workbooks written by other programs -------------------------------------------------------

using benchchild::ChildRun;

ChildRun runChild(const QStringList& command) { return benchchild::runChild(command, folder()); }

enum class Writer { Openpyxl, LibreOffice };

QString dataFolder()
{
    const QString path = QStringLiteral(QV_BENCH_DATA);
    QDir().mkpath(path);
    return path;
}

// Saves `source` through LibreOffice in the format its --convert-to names, as `target`.
bool saveWithLibreOffice(const QString& source, const QString& format, const QString& target)
{
    QTemporaryDir profile, out;
    return runChild({ QStringLiteral("/usr/bin/soffice"),
                        QStringLiteral("-env:UserInstallation=file://") + profile.path(), QStringLiteral("--headless"),
                        QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), out.path(), source })
               .ok
        && QFile::copy(
            out.path() + QLatin1Char('/') + QFileInfo(source).completeBaseName() + QLatin1Char('.') + format, target);
}

// The workbook, generated on first use and kept in the build folder; empty, with the benchmark
// skipped, when it cannot be made.
QString foreignWorkbook(benchmark::State& state, Writer writer, int rows)
{
    const QString openpyxlFile = dataFolder() + QStringLiteral("/openpyxl-%1.xlsx").arg(rows);
    if (!QFileInfo::exists(openpyxlFile)) {
        const QString partial = openpyxlFile + QStringLiteral(".part.xlsx");
        if (!runChild({ QStringLiteral("/usr/bin/python3"), QStringLiteral(QV_SOURCE_DIR "/bench/order_workbook.py"),
                          partial, QString::number(rows) })
                 .ok
            || !QFile::rename(partial, openpyxlFile)) {
            state.SkipWithError("openpyxl could not write the workbook");
            return {};
        }
    }
    if (writer == Writer::Openpyxl)
        return openpyxlFile;
    const QString libreOfficeFile = dataFolder() + QStringLiteral("/libreoffice-%1.xlsx").arg(rows);
    if (!QFileInfo::exists(libreOfficeFile)
        && !saveWithLibreOffice(openpyxlFile, QStringLiteral("xlsx"), libreOfficeFile)) {
        state.SkipWithError("LibreOffice could not convert the workbook");
        return {};
    }
    return libreOfficeFile;
}

// Open and read every cell, in this process.
void BM_ReadWorkbook(benchmark::State& state, Writer writer, int rows)
{
    const QString file = foreignWorkbook(state, writer, rows);
    if (!file.isEmpty())
        readAll(state, file, rows);
}

// A job of workbook_once in a fresh process: the time the job took there (a first run after
// start) and the process's peak memory.
void BM_FirstRunInFreshProcess(benchmark::State& state, const char* job, Writer writer, int rows)
{
    const QString file = foreignWorkbook(state, writer, rows);
    if (file.isEmpty())
        return;
    // The import reads the first sheet; LibreOffice names it as it likes.
    const QString sheet = office::Workbook::open(file)->sheetNames().first();
    double peak = 0, openSeconds = 0;
    for (auto _ : state) {
        const ChildRun run = runChild({ QStringLiteral(QV_WORKBOOK_ONCE), QString::fromLatin1(job), file, sheet });
        const QList<QByteArray> figures = run.output.trimmed().split(' ');
        if (!run.ok || figures.size() != 3) {
            state.SkipWithError("workbook_once failed");
            return;
        }
        state.SetIterationTime(figures.at(0).toDouble());
        openSeconds += figures.at(2).toDouble();
        peak = std::max(peak, run.peakMiB);
        if (QByteArray(job) != "read" && figures.at(1).toInt() != rows)
            state.SkipWithError("not every order was stored");
    }
    state.counters["peak_MiB"] = peak;
    state.counters["open_ms"] = openSeconds * 1000 / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * rows);
}

// The yardsticks: xlsx2csv (Python) and orcus-xlsx (C++, liborcus), each converting the whole
// workbook to CSV as a process of its own.
enum class Anchor { None, Xlsx2Csv, Orcus };

ChildRun runAnchor(Anchor anchor, const QString& file)
{
    if (anchor == Anchor::Xlsx2Csv)
        return runChild({ QStringLiteral("/usr/bin/xlsx2csv"), file, folder() + QStringLiteral("/xlsx2csv.csv") });
    const QString out = folder() + QStringLiteral("/orcus");
    QDir(out).removeRecursively();
    ChildRun run = runChild({ QStringLiteral("/usr/bin/orcus-xlsx"), QStringLiteral("--output-format=csv"),
        QStringLiteral("-o"), out, file });
    // orcus-xlsx ends with status 1 even when it has written every sheet: the sheets written are
    // what tells.
    const QFileInfoList written = QDir(out).entryInfoList({ QStringLiteral("*.csv") }, QDir::Files);
    run.ok = run.seconds > 0
        && std::any_of(written.begin(), written.end(), [](const QFileInfo& sheet) { return sheet.size() > 0; });
    return run;
}

// workbook_once as built beside the benchmarks, or another build of it named by the environment's
// QV_WORKBOOK_ONCE (an older one, for a before-and-after in one run).
QString workbookOnce()
{
    const QString other = qEnvironmentVariable("QV_WORKBOOK_ONCE");
    return other.isEmpty() ? QStringLiteral(QV_WORKBOOK_ONCE) : other;
}

// The whole process of reading every cell (workbook_once read: start, open, read, exit), each
// time followed by its anchor on the same file, so that both meet the same load. The time is
// workbook_once's; times_faster is the median of the anchor's time over ours, pair by pair, and
// cpu_times_less the same of their processor times (user and system, every thread).
void BM_ReadWholeProcess(benchmark::State& state, Writer writer, int rows, Anchor anchor)
{
    const QString file = foreignWorkbook(state, writer, rows);
    if (file.isEmpty())
        return;
    const QString sheet = office::Workbook::open(file)->sheetNames().first();
    std::vector<double> ours, anchors, ratios, oursCpu, anchorsCpu, cpuRatios;
    double peak = 0, anchorPeak = 0;
    for (auto _ : state) {
        const ChildRun run = runChild({ workbookOnce(), QStringLiteral("read"), file, sheet });
        if (!run.ok) {
            state.SkipWithError("workbook_once failed");
            return;
        }
        state.SetIterationTime(run.seconds);
        ours.push_back(run.seconds);
        oursCpu.push_back(run.processorSeconds);
        peak = std::max(peak, run.peakMiB);
        if (anchor == Anchor::None)
            continue;
        const ChildRun yardstick = runAnchor(anchor, file);
        if (!yardstick.ok) {
            state.SkipWithError("the anchor failed (is it installed?)");
            return;
        }
        anchors.push_back(yardstick.seconds);
        ratios.push_back(yardstick.seconds / run.seconds);
        anchorsCpu.push_back(yardstick.processorSeconds);
        cpuRatios.push_back(run.processorSeconds > 0 ? yardstick.processorSeconds / run.processorSeconds : 0);
        anchorPeak = std::max(anchorPeak, yardstick.peakMiB);
    }
    state.counters["ours_median_ms"] = benchchild::median(ours) * 1000;
    state.counters["ours_cpu_ms"] = benchchild::median(oursCpu) * 1000;
    state.counters["peak_MiB"] = peak;
    state.counters["us_per_row"] = benchchild::median(ours) * 1e6 / rows;
    if (anchor != Anchor::None) {
        state.counters["anchor_median_ms"] = benchchild::median(anchors) * 1000;
        state.counters["anchor_peak_MiB"] = anchorPeak;
        benchchild::reportSpread(state, "times_faster", ratios);
        state.counters["anchor_cpu_ms"] = benchchild::median(anchorsCpu) * 1000;
        benchchild::reportSpread(state, "cpu_times_less", cpuRatios);
    }
    state.counters["load"] = benchchild::loadAverage();
    state.SetItemsProcessed(state.iterations() * rows);
}

BENCHMARK(BM_ReadXlsx10000Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCsv10000RowsUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCsv10000RowsGbk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadWebPageXls10000Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefuseCsvWith100MBField)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillExportTemplate10000Rows)->Unit(benchmark::kMillisecond);

// Each workbook read warm, in this process, beside its first read in a fresh process paired with
// the anchor.
BENCHMARK_CAPTURE(BM_ReadWorkbook, openpyxl_10k, Writer::Openpyxl, 10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadWholeProcess, openpyxl_10k_vs_xlsx2csv, Writer::Openpyxl, 10000, Anchor::Xlsx2Csv)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);
BENCHMARK_CAPTURE(BM_ReadWorkbook, libreoffice_10k, Writer::LibreOffice, 10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadWholeProcess, libreoffice_10k_vs_orcus, Writer::LibreOffice, 10000, Anchor::Orcus)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);
BENCHMARK_CAPTURE(BM_ReadWorkbook, openpyxl_100k, Writer::Openpyxl, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadWholeProcess, openpyxl_100k_vs_xlsx2csv, Writer::Openpyxl, 100000, Anchor::Xlsx2Csv)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_ReadWorkbook, libreoffice_100k, Writer::LibreOffice, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadWholeProcess, libreoffice_100k_vs_orcus, Writer::LibreOffice, 100000, Anchor::Orcus)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
// A million rows: the peak memory, and the time a row beside the 100,000's.
BENCHMARK_CAPTURE(BM_ReadWholeProcess, openpyxl_1m, Writer::Openpyxl, 1000000, Anchor::None)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_FirstRunInFreshProcess, import_openpyxl_10k, "import", Writer::Openpyxl, 10000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_FirstRunInFreshProcess, import_libreoffice_10k, "import", Writer::LibreOffice, 10000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
// A million orders imported whole, the peak memory beside the read's (openpyxl_1m above): as the
// tool imports them, through the import window's own frame and progress followed by the list of
// every order the window shows after it, and through the frame opening the file a second time while
// it holds the first copy. The whole program's path, login and windows included, is
// BM_ImportOrdersThroughProgramWindows below; read each figure beside the others of the same run,
// not against a number written here.
BENCHMARK_CAPTURE(BM_FirstRunInFreshProcess, import_openpyxl_1m, "import", Writer::Openpyxl, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_FirstRunInFreshProcess, window_openpyxl_1m, "window", Writer::Openpyxl, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_FirstRunInFreshProcess, reopen_openpyxl_1m, "reopen", Writer::Openpyxl, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

// Opens the workbook and reads every cell of its first sheet's used range, as an import of all rows
// does; returns the characters read.
qint64 readEveryCell(const QString& file)
{
    const auto workbook = office::Workbook::open(file);
    const office::Sheet* sheet = workbook->sheet(workbook->sheetNames().first());
    const office::CellRange range = sheet->usedRange();
    qint64 characters = 0;
    for (int row = range.firstRow; row <= range.lastRow; ++row) {
        for (int column = range.firstColumn; column <= range.lastColumn; ++column)
            characters += sheet->cellText(row, column).size();
    }
    return characters;
}

// The floor of reading a workbook: every part inflated (libzip, through a small buffer) and one scan
// over its bytes (counting the tags' openings), which no reader of the file goes below. Returns
// the tags counted, -1 when the file is no archive.
qint64 inflateAndScan(const QString& file)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return -1;
    qint64 tags = 0;
    std::vector<char> buffer(1 << 16);
    const zip_int64_t entries = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        zip_file_t* part = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (!part)
            continue;
        zip_int64_t read = 0;
        while ((read = zip_fread(part, buffer.data(), buffer.size())) > 0)
            tags += std::count(buffer.data(), buffer.data() + read, '<');
        zip_fclose(part);
    }
    zip_close(archive);
    return tags;
}

// Opening the workbook and reading every cell in this process beside its floor on the same file, pair
// by pair: times_floor is the median of our read's time over the floor's, with its range.
void BM_ReadBesideFloor(benchmark::State& state, Writer writer, int rows)
{
    const QString file = foreignWorkbook(state, writer, rows);
    if (file.isEmpty())
        return;
    std::vector<double> ours, floors, ratios;
    qint64 characters = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        characters += readEveryCell(file);
        const auto read = std::chrono::steady_clock::now();
        if (inflateAndScan(file) < 0) {
            state.SkipWithError("libzip could not open the workbook");
            return;
        }
        const auto scanned = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(read - start).count();
        const double floor = std::chrono::duration<double>(scanned - read).count();
        state.SetIterationTime(seconds);
        ours.push_back(seconds * 1000);
        floors.push_back(floor * 1000);
        ratios.push_back(seconds / floor);
    }
    benchmark::DoNotOptimize(characters);
    state.counters["ours_median_ms"] = benchchild::median(ours);
    state.counters["floor_median_ms"] = benchchild::median(floors);
    benchchild::reportSpread(state, "times_floor", ratios);
    state.counters["load"] = benchchild::loadAverage();
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK_CAPTURE(BM_ReadBesideFloor, openpyxl_100k, Writer::Openpyxl, 100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

// A million orders imported as the shop imports them, from the program's start in a process of its
// own (orders_window_once): login, main menu, 客户订单登记, "打开Excel文件" through Qt's own file
// dialog (the path typed into it), "读取全部数据", the list of every order shown after it, then
// "打开Excel文件" again on the same file, then 返回. Each iteration on a fresh data folder. Run with
// QT_QPA_PLATFORM=xcb on an X display with a window manager (bench/figures does), the windows are
// real windows of the display; otherwise offscreen (on_display 0). The time is the import with
// its list; counters, the most of the runs: list_peak_MiB, the peak by the time the list is shown,
// reopen_peak_MiB, the peak after the second opening, closed_MiB, what stays resident once the
// window has closed (the main menu open), peak_MiB, the process's whole peak; on the way there,
// windows_MiB, what is resident with the windows open before the file is, and opened_peak_MiB, the
// peak once the file is opened; medians: import_s, reopen_s and cpu_s, the process's processor
// time; file_dialogs, the real file dialogs answered in a run (2).
void BM_ImportOrdersThroughProgramWindows(benchmark::State& state, int rows)
{
    const QString file = foreignWorkbook(state, Writer::Openpyxl, rows);
    if (file.isEmpty())
        return;
    std::vector<double> imports, reopens, processor;
    double listPeak = 0, reopenPeak = 0, closed = 0, peak = 0, windows = 0, openedPeak = 0, dialogs = 0;
    double onDisplay = 1;
    for (auto _ : state) {
        QTemporaryDir home;
        const QString tool = QStringLiteral(QV_ORDERS_WINDOW_ONCE);
        const ChildRun prepared = runChild({ tool, QStringLiteral("prepare"), home.path() });
        const ChildRun run = runChild({ tool, QStringLiteral("import"), home.path(), file, QStringLiteral("sheet1") });
        const QList<QByteArray> figures = run.output.trimmed().split(' ');
        if (!prepared.ok || !run.ok || figures.size() != 10) {
            state.SkipWithError("orders_window_once failed");
            return;
        }
        if (figures.at(1).toInt() != rows) {
            state.SkipWithError("the list does not show every order");
            return;
        }
        state.SetIterationTime(figures.at(0).toDouble());
        imports.push_back(figures.at(0).toDouble());
        reopens.push_back(figures.at(3).toDouble());
        processor.push_back(run.processorSeconds);
        listPeak = std::max(listPeak, figures.at(2).toDouble());
        reopenPeak = std::max(reopenPeak, figures.at(4).toDouble());
        windows = std::max(windows, figures.at(5).toDouble());
        openedPeak = std::max(openedPeak, figures.at(6).toDouble());
        closed = std::max(closed, figures.at(7).toDouble());
        dialogs = std::max(dialogs, figures.at(8).toDouble());
        onDisplay = std::min(onDisplay, figures.at(9).toDouble());
        peak = std::max(peak, run.peakMiB);
    }
    state.counters["windows_MiB"] = windows;
    state.counters["opened_peak_MiB"] = openedPeak;
    state.counters["import_s"] = benchchild::median(imports);
    state.counters["reopen_s"] = benchchild::median(reopens);
    state.counters["cpu_s"] = benchchild::median(processor);
    state.counters["list_peak_MiB"] = listPeak;
    state.counters["reopen_peak_MiB"] = reopenPeak;
    state.counters["closed_MiB"] = closed;
    state.counters["peak_MiB"] = peak;
    state.counters["file_dialogs"] = dialogs;
    state.counters["on_display"] = onDisplay;
    state.counters["load"] = benchchild::loadAverage();
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK_CAPTURE(BM_ImportOrdersThroughProgramWindows, openpyxl_10k, 10000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_ImportOrdersThroughProgramWindows, openpyxl_1m, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// --- Legacy .xls -------------------------------------------------------------------------------

// LibreOffice's Excel 97-2003 save of the openpyxl workbook, made once and kept beside it.
QString libreOfficeXls(benchmark::State& state, int rows)
{
    const QString xlsx = foreignWorkbook(state, Writer::Openpyxl, rows);
    const QString xls = dataFolder() + QStringLiteral("/libreoffice-%1.xls").arg(rows);
    if (xlsx.isEmpty() || QFileInfo::exists(xls))
        return xlsx.isEmpty() ? QString() : xls;
    if (!saveWithLibreOffice(xlsx, QStringLiteral("xls"), xls)) {
        state.SkipWithError("LibreOffice could not save the workbook as .xls");
        return {};
    }
    return xls;
}

// xlrd (python3-xlrd) reading every cell of the .xls's first sheet, in a Python process of its own.
ChildRun runXlrd(const QString& file)
{
    const QString xlrdRead = QStringLiteral("import sys, xlrd\n"
                                            "sheet = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                                            "print(sum(len(str(sheet.cell_value(r, c))) for r in range(sheet.nrows)"
                                            " for c in range(sheet.ncols)))\n");
    return runChild({ QStringLiteral("/usr/bin/python3"), QStringLiteral("-c"), xlrdRead, file });
}

// Opening the .xls (the reader program started, its stream read back) and reading every cell, in
// this process, each time paired with xlrd (python3-xlrd) reading every cell of the same file in a
// Python process of its own. times_faster is the median of xlrd's time over ours, pair by pair.
void BM_ReadXlsVsXlrd(benchmark::State& state, int rows)
{
    const QString file = libreOfficeXls(state, rows);
    if (file.isEmpty())
        return;
    std::vector<double> ours, anchors, ratios;
    qint64 characters = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        characters += readEveryCell(file);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        ours.push_back(seconds);
        const ChildRun xlrd = runXlrd(file);
        if (!xlrd.ok) {
            state.SkipWithError("xlrd could not read the workbook (is python3-xlrd installed?)");
            return;
        }
        anchors.push_back(xlrd.seconds);
        ratios.push_back(xlrd.seconds / seconds);
    }
    benchmark::DoNotOptimize(characters);
    state.counters["ours_median_ms"] = benchchild::median(ours) * 1000;
    state.counters["anchor_median_ms"] = benchchild::median(anchors) * 1000;
    state.counters["times_faster"] = benchchild::median(ratios);
    state.SetItemsProcessed(state.iterations() * rows);
}

// One reader program against its yardstick in whole processes: `ours` (start, open, read, exit),
// each time followed by `anchor` on the same file, so that both meet the same load; `agree` may
// refuse a pair whose outputs differ (it returns the reason). times_faster is the median of the
// yardstick's time over ours, pair by pair, with its range, cpu_times_less the same of their
// processor times, and each side's peak memory is given.
void pairWholeProcesses(benchmark::State& state, int rows, const std::function<ChildRun()>& ours,
    const std::function<ChildRun()>& anchor, const std::function<QByteArray(const ChildRun&, const ChildRun&)>& agree)
{
    std::vector<double> oursSeconds, anchors, ratios, oursCpu, anchorsCpu, cpuRatios;
    double peak = 0, anchorPeak = 0;
    for (auto _ : state) {
        const ChildRun run = ours();
        const ChildRun other = anchor();
        if (!run.ok || !other.ok) {
            state.SkipWithError(run.ok ? "the yardstick failed" : "workbook_once failed");
            return;
        }
        if (const QByteArray why = agree(run, other); !why.isEmpty()) {
            state.SkipWithError(why.constData());
            return;
        }
        state.SetIterationTime(run.seconds);
        oursSeconds.push_back(run.seconds);
        anchors.push_back(other.seconds);
        ratios.push_back(other.seconds / run.seconds);
        oursCpu.push_back(run.processorSeconds);
        anchorsCpu.push_back(other.processorSeconds);
        cpuRatios.push_back(run.processorSeconds > 0 ? other.processorSeconds / run.processorSeconds : 0);
        peak = std::max(peak, run.peakMiB);
        anchorPeak = std::max(anchorPeak, other.peakMiB);
    }
    state.counters["ours_median_ms"] = benchchild::median(oursSeconds) * 1000;
    state.counters["anchor_median_ms"] = benchchild::median(anchors) * 1000;
    state.counters["ours_cpu_ms"] = benchchild::median(oursCpu) * 1000;
    state.counters["anchor_cpu_ms"] = benchchild::median(anchorsCpu) * 1000;
    benchchild::reportSpread(state, "times_faster", ratios);
    benchchild::reportSpread(state, "cpu_times_less", cpuRatios);
    state.counters["peak_MiB"] = peak;
    state.counters["anchor_peak_MiB"] = anchorPeak;
    state.SetItemsProcessed(state.iterations() * rows);
}

// The .xls read in whole processes, beside xlrd (python3-xlrd) on the same file.
void BM_ReadXlsWholeProcessVsXlrd(benchmark::State& state, int rows)
{
    const QString file = libreOfficeXls(state, rows);
    if (file.isEmpty())
        return;
    const QString sheet = office::Workbook::open(file)->sheetNames().first();
    pairWholeProcesses(
        state, rows,
        [&] {
            return runChild({ workbookOnce(), QStringLiteral("read"), file, sheet });
        },
        [&] { return runXlrd(file); }, [](const ChildRun&, const ChildRun&) { return QByteArray(); });
}

// A GBK CSV of orders in whole processes, beside Python's csv module reading every field of the same
// file, decoding GBK as it goes; both must read the same number of characters. With `keepRows`
// Python keeps every row, as the workbook does (list(csv.reader(...))), so that the two peaks
// compare what each holds; without, it reads them one at a time.
void BM_ReadGbkCsvVsPythonCsv(benchmark::State& state, int rows, bool keepRows)
{
    const QString file = orderCsv(true, rows);
    const QString pythonRead = QStringLiteral("import csv, sys\n"
                                              "with open(sys.argv[1], encoding='gbk', newline='') as f:\n")
        + (keepRows ? QStringLiteral("    rows = list(csv.reader(f))\n"
                                     "print(sum(len(field) for row in rows for field in row))\n")
                    : QStringLiteral("    print(sum(len(field) for row in csv.reader(f) for field in row))\n"));
    const QString sheet = QFileInfo(file).completeBaseName();
    pairWholeProcesses(
        state, rows,
        [&] {
            return runChild({ workbookOnce(), QStringLiteral("read"), file, sheet });
        },
        [&] {
            return runChild({ QStringLiteral("/usr/bin/python3"), QStringLiteral("-c"), pythonRead, file });
        },
        [](const ChildRun& run, const ChildRun& python) {
            // Both read every character of every field, or the pair compares nothing.
            const QByteArray characters = run.output.trimmed().split(' ').value(1);
            if (characters == python.output.trimmed())
                return QByteArray();
            return "the two read different texts: " + characters + " and " + python.output.trimmed();
        });
}

BENCHMARK_CAPTURE(BM_ReadGbkCsvVsPythonCsv, orders_100k_kept, 100000, true)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_ReadGbkCsvVsPythonCsv, orders_100k, 100000, false)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);

// 10,000 orders, and 65,535 under a header: the most rows a legacy sheet has.
BENCHMARK_CAPTURE(BM_ReadXlsVsXlrd, libreoffice_10k, 10000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);
BENCHMARK_CAPTURE(BM_ReadXlsVsXlrd, libreoffice_65536, 65535)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_ReadXlsWholeProcessVsXlrd, libreoffice_10k, 10000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);
BENCHMARK_CAPTURE(BM_ReadXlsWholeProcessVsXlrd, libreoffice_65536, 65535)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
