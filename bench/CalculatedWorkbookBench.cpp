// Opening an order workbook the way the import window does (imports::openCalculatedWorkbook), with
// the formulas' results stored in the file, and the same workbook without them, which LibreOffice
// then calculates in its sandbox: cold, the first calculation in a data folder, which first makes
// the kept profile with a LibreOffice of its own that loads no workbook; warm, a later one, whose
// profile is copied from the kept one. Every calculation starts a LibreOffice of its own: warm is what a shop sees
// at every import after the first. 2,000 and 20,000 orders of six columns, the amount a formula.

#include "platform/import/CalculatedWorkbook.h"
#include "platform/ui/Progress.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <string>
#include <zip.h>

namespace {

void addEntry(zip_t* archive, const char* name, const QByteArray& bytes)
{
    zip_source_t* source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
    zip_file_add(archive, name, source, ZIP_FL_OVERWRITE);
}

// Orders with inline texts and numbers; E is C*D, with its result stored or left out, as a
// script-written workbook leaves it.
QString orderWorkbook(const QString& folder, int rows, bool storedResults)
{
    const QString path
        = QDir(folder).filePath(QStringLiteral("orders-%1-%2.xlsx").arg(rows).arg(storedResults ? "stored" : "none"));
    QByteArray sheet
        = R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
          R"(<row r="1"><c r="A1" t="inlineStr"><is><t>订单号</t></is></c><c r="B1" t="inlineStr"><is><t>名称</t></is></c>)"
          R"(<c r="C1" t="inlineStr"><is><t>单价</t></is></c><c r="D1" t="inlineStr"><is><t>数量</t></is></c>)"
          R"(<c r="E1" t="inlineStr"><is><t>金额</t></is></c><c r="F1" t="inlineStr"><is><t>收件人</t></is></c></row>)";
    for (int row = 2; row <= rows + 1; ++row) {
        const QByteArray r = QByteArray::number(row);
        const double price = 10.5 + row % 100;
        const int quantity = 1 + row % 7;
        sheet += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"inlineStr\"><is><t>S" + r + "</t></is></c><c r=\"B" + r
            + "\" t=\"inlineStr\"><is><t>螺丝" + QByteArray::number(row % 97) + "</t></is></c><c r=\"C" + r + "\"><v>"
            + QByteArray::number(price) + "</v></c><c r=\"D" + r + "\"><v>" + QByteArray::number(quantity)
            + "</v></c><c r=\"E" + r + "\"><f>C" + r + "*D" + r + "</f>"
            + (storedResults ? "<v>" + QByteArray::number(price * quantity) + "</v>" : QByteArray()) + "</c><c r=\"F"
            + r + "\" t=\"inlineStr\"><is><t>张三" + QByteArray::number(row % 13) + "</t></is></c></row>";
    }
    sheet += "</sheetData></worksheet>";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    const QByteArray types
        = R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
          R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
          R"(<Default Extension="xml" ContentType="application/xml"/>)"
          R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
          R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
          R"(</Types>)";
    const QByteArray rootRels
        = R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
          R"(<Relationship Id="rId1" Type=")"
        + rel + R"(/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
    const QByteArray workbook
        = R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r=")"
        + rel + R"("><sheets><sheet name="订单" sheetId="1" r:id="rId1"/></sheets></workbook>)";
    const QByteArray workbookRels
        = R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
          R"(<Relationship Id="rId1" Type=")"
        + rel + R"(/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)";
    addEntry(archive, "[Content_Types].xml", types);
    addEntry(archive, "_rels/.rels", rootRels);
    addEntry(archive, "xl/workbook.xml", workbook);
    addEntry(archive, "xl/_rels/workbook.xml.rels", workbookRels);
    addEntry(archive, "xl/worksheets/sheet1.xml", sheet);
    zip_close(archive);
    return path;
}

QString workbooks()
{
    static QTemporaryDir dir;
    return dir.path();
}

// Opens the workbook as the import window does; fails the benchmark when it is not read.
void openAsTheImportDoes(benchmark::State& state, const QString& file)
{
    ui::ProgressScript progressScript;
    ui::Progress progress(nullptr, QStringLiteral("打开Excel文件"), QString());
    try {
        const auto opened = imports::openCalculatedWorkbook(progress, file, QStringLiteral("订单"));
        if (!opened || !*opened)
            state.SkipWithError("not read");
        else
            benchmark::DoNotOptimize((*opened)->sheet(QStringLiteral("订单"))->cellText(2, 5));
    } catch (const office::WorkbookError& error) {
        // Kept past the call: the benchmark reports the text at the end of the run.
        static std::string message;
        message = error.message().toStdString();
        state.SkipWithError(message.c_str());
    }
}

enum class Kind { Stored, Cold, Warm };

void BM_OpenOrderWorkbook(benchmark::State& state, Kind kind)
{
    const int rows = int(state.range(0));
    const QString file = orderWorkbook(workbooks(), rows, kind == Kind::Stored);
    const QByteArray savedHome = qgetenv("QUORVELLA_HOME");
    QTemporaryDir home;
    qputenv("QUORVELLA_HOME", home.path().toUtf8());
    if (kind == Kind::Warm)
        openAsTheImportDoes(state, file); // makes the template profile
    for (auto _ : state) {
        if (kind == Kind::Cold) {
            state.PauseTiming();
            QDir(home.filePath(QStringLiteral("CalculationProfile"))).removeRecursively();
            state.ResumeTiming();
        }
        openAsTheImportDoes(state, file);
    }
    qputenv("QUORVELLA_HOME", savedHome);
}

BENCHMARK_CAPTURE(BM_OpenOrderWorkbook, stored_results, Kind::Stored)
    ->Arg(2000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_OpenOrderWorkbook, recalculated_cold, Kind::Cold)
    ->Arg(2000)
    ->Arg(20000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_OpenOrderWorkbook, recalculated_warm, Kind::Warm)
    ->Arg(2000)
    ->Arg(20000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
