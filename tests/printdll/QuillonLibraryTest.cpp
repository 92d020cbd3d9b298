// libquillon.so as the program loads it: its five functions, one preview at a time, printing to PDF.
#include "printdll/CPrintListView.h"
#include "printdll/QuillonFixture.h"
#include "printdll/QuillonTable.h"
#include "printdll/TablePrinter.h"

#include "platform/GbkText.h"

#include <QAbstractItemView>
#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace quillon;

namespace {

QString run(const QString& program, const QStringList& args, int* exitCode = nullptr,
    const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    if (!process.waitForFinished(120000))
        return QStringLiteral("<timed out>");
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The library as the program binds it: by name, each function by its name.
struct Quillon {
    std::int32_t (*ClearPrintData)() = nullptr;
    std::int32_t (*SetPrintDataWidth)(std::int32_t) = nullptr;
    std::int32_t (*AddPrintData)(const char*) = nullptr;
    std::int32_t (*ShowPrint)(const char*) = nullptr;
    std::int32_t (*SaveToFile)() = nullptr;

    bool load()
    {
        void* handle = dlopen("libquillon.so", RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return false;
        ClearPrintData = reinterpret_cast<decltype(ClearPrintData)>(dlsym(handle, "ClearPrintData"));
        SetPrintDataWidth = reinterpret_cast<decltype(SetPrintDataWidth)>(dlsym(handle, "SetPrintDataWidth"));
        AddPrintData = reinterpret_cast<decltype(AddPrintData)>(dlsym(handle, "AddPrintData"));
        ShowPrint = reinterpret_cast<decltype(ShowPrint)>(dlsym(handle, "ShowPrint"));
        SaveToFile = reinterpret_cast<decltype(SaveToFile)>(dlsym(handle, "SaveToFile"));
        return ClearPrintData && SetPrintDataWidth && AddPrintData && ShowPrint && SaveToFile;
    }
};

class QuillonLibraryTest : public quillontest::QuillonFixture {
protected:
    void SetUp() override
    {
        QuillonFixture::SetUp();
        ASSERT_TRUE(lib.load()) << dlerror();
    }
    void TearDown() override
    {
        closePreviews();
        if (lib.ClearPrintData)
            lib.ClearPrintData();
        QuillonFixture::TearDown();
    }
    void send(int records)
    {
        quillontest::sendTable(
            records, [this] { lib.ClearPrintData(); }, [this](int n) { lib.SetPrintDataWidth(n); },
            [this](const char* t) { lib.AddPrintData(t); });
    }
    static QList<QStringList> shownTable() { return quillontest::shownTable(); }

    Quillon lib;
};

} // namespace

TEST(QuillonFileTest, ExportsExactlyTheFiveFunctionsAndSitsBesideTheProgram)
{
    const QString symbols = run(QStringLiteral("nm"), { "-D", "--defined-only", QStringLiteral(QV_QUILLON_FILE) });
    QStringList names;
    for (const QString& line : symbols.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        names << line.split(QLatin1Char(' '), Qt::SkipEmptyParts).last();
    names.sort();
    EXPECT_EQ(
        names, (QStringList { "AddPrintData", "ClearPrintData", "SaveToFile", "SetPrintDataWidth", "ShowPrint" }));

    // The file carries its version in its name; the name the program loads leads to it.
    EXPECT_EQ(QFileInfo(QStringLiteral(QV_QUILLON_FILE)).fileName(), QStringLiteral("libquillon.so.1.0.0.1"));
    const QFileInfo program(QStringLiteral(QV_PROGRAM_FILE));
    const QFileInfo beside(program.absolutePath() + QStringLiteral("/libquillon.so"));
    EXPECT_TRUE(beside.exists());
    EXPECT_EQ(beside.canonicalFilePath(), QFileInfo(QStringLiteral(QV_QUILLON_FILE)).canonicalFilePath());
    const QString dynamic = run(QStringLiteral("readelf"), { "-d", program.absoluteFilePath() });
    EXPECT_TRUE(
        dynamic.contains(QRegularExpression(QStringLiteral("\\(RUNPATH\\)\\s+Library runpath: \\[\\$ORIGIN\\]"))))
        << dynamic.toStdString();
}

// ShowPrint returns at once with the window open; a second call while it is open returns 0. The
// window keeps the cells it was given when the host clears and refills the buffer; once it is
// closed, the next call opens the new table.
TEST_F(QuillonLibraryTest, LoadedByNameOnePreviewAtATime)
{
    send(2);
    EXPECT_EQ(lib.ShowPrint(quillontest::tableTitle()), 1);
    EXPECT_EQ(lib.ShowPrint(quillontest::tableTitle()), 0);
    const QList<QStringList> first = shownTable();
    ASSERT_EQ(first.size(), 3);
    EXPECT_EQ(first[0], quillontest::tableHeadings());
    EXPECT_EQ(first[2], quillontest::tableRow(2));

    lib.ClearPrintData();
    lib.SetPrintDataWidth(1);
    lib.AddPrintData("新");
    lib.AddPrintData("表");
    EXPECT_EQ(shownTable(), first);
    EXPECT_EQ(lib.ShowPrint("again"), 0);

    closePreviews();
    EXPECT_EQ(lib.ShowPrint("again"), 1);
    EXPECT_EQ(shownTable(), (QList<QStringList> { { QStringLiteral("新") }, { QStringLiteral("表") } }));
}

TEST_F(QuillonLibraryTest, OddCallsOpenWithoutACrash)
{
    struct Case {
        const char* name;
        std::function<void(Quillon&)> fill;
        int columns;
        int items;
    };
    const Case cases[] = {
        { "a null cell",
            [](Quillon& q) {
                q.SetPrintDataWidth(2);
                q.AddPrintData(nullptr);
                q.AddPrintData("b");
            },
            2, 0 },
        { "width 0",
            [](Quillon& q) {
                q.SetPrintDataWidth(0);
                q.AddPrintData("a");
                q.AddPrintData("b");
            },
            0, 1 },
        { "width -3",
            [](Quillon& q) {
                q.SetPrintDataWidth(-3);
                q.AddPrintData("a");
            },
            0, 0 },
        { "an empty buffer", [](Quillon&) {}, 1, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lib.ClearPrintData();
        c.fill(lib);
        EXPECT_EQ(lib.ShowPrint(nullptr), 1);
        const QList<QWidget*> open = previews();
        ASSERT_EQ(open.size(), 1);
        auto* list = open.front()->findChild<QAbstractItemView*>();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->model()->columnCount(), c.columns);
        EXPECT_EQ(list->model()->rowCount(), c.items);
        closePreviews();
    }
}

TEST(QuillonHostTest, WithoutAWidgetApplicationNothingOpens)
{
    int exitCode = -1;
    const QString out = run(QStringLiteral(QV_QUILLON_HOST), { QStringLiteral("no-app") }, &exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(out, QStringLiteral("ShowPrint 0\n"));
}

namespace {

// Gray level of a pixel, 0 black to 255 white; 255 outside the picture.
int grayAt(const QImage& image, int x, int y) { return image.valid(x, y) ? qGray(image.pixel(x, y)) : 255; }

// The darkest pixel along a short run across a line.
int darkestAcross(const QImage& image, int x, int y, bool vertical)
{
    int darkest = 255;
    for (int d = -2; d <= 2; ++d)
        darkest = std::min(darkest, vertical ? grayAt(image, x + d, y) : grayAt(image, x, y + d));
    return darkest;
}

} // namespace

// A three-page table handed to the library loaded by name by a host program running on
// 7 May 2024, printed through the preview's own print dialog with its printer pointed at a PDF
// file: the pages the layout counts, every text, the date whole on one page, the grid's frame
// where the layout puts it.
TEST(QuillonHostTest, PrintsAThreePageTableToPdfThroughThePrintDialog)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("table.pdf"));
    const int records = 80;

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FAKETIME_DONT_FAKE_MONOTONIC"), QStringLiteral("1"));
    int exitCode = -1;
    const QString out = run(QStringLiteral(QV_FAKETIME),
        { "-f", "@2024-05-07 10:00:00", QStringLiteral(QV_QUILLON_HOST), "print", pdf, QString::number(records) },
        &exitCode, env);
    ASSERT_EQ(exitCode, 0) << out.toStdString();
    ASSERT_TRUE(QFileInfo::exists(pdf));

    // The same table laid out here on a PDF printer prepared as the preview prepares its own.
    std::vector<QStringList> rows;
    for (int r = 1; r <= records; ++r)
        rows.push_back(quillontest::tableRow(r));
    const TableTexts texts { QString::fromUtf8(quillontest::tableTitle()), quillontest::tableHeadings(), &rows };
    std::vector<int> widths;
    for (const QString& heading : texts.headings)
        widths.push_back(12 * platform::gbkByteCount(heading));
    QPrinter printer(QPrinter::HighResolution);
    CPrintListView::preparePrinter(printer);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const TablePrintLayout layout = layoutForPrinter(printer, PrintSettings {}, texts, widths);
    EXPECT_EQ(layout.pagesDown, 3);

    const QString info = run(QStringLiteral("pdfinfo"), { pdf });
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(layout.pagesDown))))
        << info.toStdString();

    // The CJK fonts map some characters to their Kangxi radical forms in the PDF's text layer.
    const auto pdfText = [&](const QStringList& pages) {
        return run(QStringLiteral("pdftotext"), pages + QStringList { "-raw", pdf, "-" })
            .normalized(QString::NormalizationForm_KC);
    };
    const QString all = pdfText({});
    EXPECT_TRUE(all.contains(QString::fromUtf8(quillontest::tableTitle())));
    for (const QString& heading : quillontest::tableHeadings())
        EXPECT_TRUE(all.contains(heading)) << heading.toStdString();
    for (int r = 1; r <= records; ++r)
        EXPECT_TRUE(all.contains(quillontest::tableRow(r)[1])) << r;
    int pagesWithDate = 0;
    for (int page = 1; page <= layout.pagesDown; ++page) {
        const QString text = pdfText({ "-f", QString::number(page), "-l", QString::number(page) });
        if (text.contains(QStringLiteral("2024年5月7日")))
            ++pagesWithDate;
    }
    EXPECT_EQ(pagesWithDate, 1);

    // The first page at 300 dots an inch, half the printer's 600: the frame's sides are dark,
    // the margin beside them white.
    const QString prefix = dir.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"), { "-r", "300", "-gray", "-f", "1", "-l", "1", pdf, prefix });
    const QString picture = dir.filePath(QStringLiteral("page-1.pgm"));
    QImage image(picture);
    ASSERT_FALSE(image.isNull()) << picture.toStdString();
    const QPoint origin = printer.pageLayout().paintRectPixels(600).topLeft();
    const auto px = [&](int deviceX) { return (origin.x() + deviceX) / 2; };
    const auto py = [&](int deviceY) { return (origin.y() + deviceY) / 2; };
    const report::PageLine top = layout.gridLines[0];
    const int middleY = py((top.y1 + layout.gridLines[1].y2) / 2);
    EXPECT_LT(darkestAcross(image, px(top.x1), middleY, true), 128);
    EXPECT_EQ(grayAt(image, px(top.x1) - 8, middleY), 255);
    EXPECT_LT(darkestAcross(image, px(layout.tableRight), middleY, true), 128);
    EXPECT_LT(darkestAcross(image, px((top.x1 + top.x2) / 2), py(top.y1), false), 128);
    EXPECT_EQ(grayAt(image, px((top.x1 + top.x2) / 2), py(top.y1) - 8), 255);
}
