// Text files at the size of the import's limits, each read whole in a process of its own (the
// workbook_once tool) with its peak memory: a web page of 50 MB, one table of order rows as the
// spreadsheet program saves a web page, beside the same rows as UTF-8 comma-separated text (the
// yardstick: per row, the page should cost no more than a few times the CSV); and a .txt of one
// line of 1 GB, which is refused as a cell too long, after the look at its encoding that goes
// through the whole file.
//
// The files are written once into the build folder's bench-data and kept for later runs.

#include "BenchChild.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>

namespace {

const QString Data = QStringLiteral(QV_BENCH_DATA);

// One order row of ten fields: numbers, names, a phone number, an address, money, a time.
QList<QByteArray> orderFields(int i)
{
    return { "S" + QByteArray::number(1000000 + i), QStringLiteral("张%1").arg(i % 977).toUtf8(),
        QByteArray::number(13800000000LL + i), QStringLiteral("浙江省杭州市西湖区文三路%1号").arg(i % 500).toUtf8(),
        QByteArray::number(10 + i % 500) + ".5", QByteArray::number(1 + i % 9), "2026-01-01 10:00:00",
        QStringLiteral("快递%1").arg(i % 7).toUtf8(), QByteArray::number(i % 31), QStringLiteral("备注").toUtf8() };
}

constexpr qint64 PageBytes = 50 << 20;

// The page and the CSV file of the same rows, written once; the number of rows.
int orderFiles(QString& page, QString& csv)
{
    QDir().mkpath(Data);
    page = Data + QStringLiteral("/text-orders-50MB.xls");
    csv = Data + QStringLiteral("/text-orders-50MB.csv");
    const QString rowsFile = Data + QStringLiteral("/text-orders-50MB.rows");
    QFile count(rowsFile);
    if (QFileInfo::exists(page) && QFileInfo::exists(csv) && count.open(QIODevice::ReadOnly))
        return count.readAll().toInt();
    QFile pageOut(page), csvOut(csv);
    if (!pageOut.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || !csvOut.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    pageOut.write("<html xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><head><meta http-equiv=Content-Type "
                  "content=\"text/html; charset=utf-8\"></head><body><table border=0 cellpadding=0 cellspacing=0>\n");
    int rows = 0;
    while (pageOut.pos() < PageBytes) {
        QByteArray pageRow = "<tr height=18>", csvRow;
        const QList<QByteArray> fields = orderFields(rows);
        for (const QByteArray& field : fields) {
            pageRow += "<td class=xl65>" + field + "</td>";
            csvRow += (csvRow.isEmpty() ? "" : ",") + field;
        }
        pageOut.write(pageRow + "</tr>\n");
        csvOut.write(csvRow + "\r\n");
        ++rows;
    }
    pageOut.write("</table></body></html>\n");
    if (count.open(QIODevice::WriteOnly | QIODevice::Truncate))
        count.write(QByteArray::number(rows));
    return rows;
}

void BM_WebPage50MBBesideCsv(benchmark::State& state)
{
    QString page, csv;
    const int rows = orderFiles(page, csv);
    if (rows == 0) {
        state.SkipWithError("cannot write the files");
        return;
    }
    std::vector<double> pageSeconds, csvSeconds;
    double pagePeak = 0, csvPeak = 0;
    for (auto _ : state) {
        const auto pageRun = benchchild::runChild(
            { QStringLiteral(QV_WORKBOOK_ONCE), QStringLiteral("read"), page, QStringLiteral("sheet1") }, Data);
        const auto csvRun = benchchild::runChild(
            { QStringLiteral(QV_WORKBOOK_ONCE), QStringLiteral("read"), csv, QStringLiteral("sheet1") }, Data);
        if (!pageRun.ok || !csvRun.ok) {
            state.SkipWithError("a read failed");
            return;
        }
        pageSeconds.push_back(pageRun.seconds);
        csvSeconds.push_back(csvRun.seconds);
        pagePeak = std::max(pagePeak, pageRun.peakMiB);
        csvPeak = std::max(csvPeak, csvRun.peakMiB);
    }
    const double pageMedian = benchchild::median(pageSeconds), csvMedian = benchchild::median(csvSeconds);
    state.counters["rows"] = rows;
    state.counters["page_s"] = pageMedian;
    state.counters["csv_s"] = csvMedian;
    state.counters["page_per_csv"] = csvMedian > 0 ? pageMedian / csvMedian : 0;
    state.counters["page_peak_MiB"] = pagePeak;
    state.counters["csv_peak_MiB"] = csvPeak;
}

void BM_RefuseOneLineTxt1GB(benchmark::State& state)
{
    QDir().mkpath(Data);
    const QString file = Data + QStringLiteral("/text-one-line-1GB.txt");
    constexpr qint64 Size = qint64(1) << 30;
    if (QFileInfo(file).size() != Size) {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            state.SkipWithError("cannot write the file");
            return;
        }
        const QByteArray block(1 << 20, 'a');
        for (qint64 written = 0; written < Size; written += block.size())
            out.write(block);
    }
    double peak = 0;
    std::vector<double> seconds;
    for (auto _ : state) {
        const auto run = benchchild::runChild(
            { QStringLiteral(QV_WORKBOOK_ONCE), QStringLiteral("read"), file, QStringLiteral("sheet1") }, Data);
        // Refused: the line is longer than a cell holds.
        if (run.ok) {
            state.SkipWithError("a line of 1 GB was read");
            return;
        }
        seconds.push_back(run.seconds);
        peak = std::max(peak, run.peakMiB);
    }
    state.counters["refused_s"] = benchchild::median(seconds);
    state.counters["peak_MiB"] = peak;
}

} // namespace

BENCHMARK(BM_WebPage50MBBesideCsv)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RefuseOneLineTxt1GB)->Unit(benchmark::kMillisecond)->Iterations(3);
