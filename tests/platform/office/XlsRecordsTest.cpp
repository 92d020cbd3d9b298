// Legacy .xls workbooks made record by record, for what the real workbooks of the comparison with
// xlrd do not all hold: a text cut by a record boundary where its characters change width, a
// formula's text result after the records a shared formula adds, cells given out of order, an
// embedded chart's records inside a sheet, a chart sheet, encryption, and compound files and
// record streams that are broken.

#include "OfficeTestFiles.h"
#include "XlsTestFiles.h"
#include "platform/office/Workbook.h"
#include "platform/office/WorkbookReaders.h"
#include "support/ChildReport.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <future>
#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>

using office::CellKind;
using office::Workbook;
using office::WorkbookError;

namespace {

using namespace officetest::biff;

// A formula with no tokens and its cached result: eight bytes of a double, or a tagged value;
// `flags` 3 asks for it to be calculated always and on opening.
QByteArray formula(int row, int column, const QByteArray& result, quint16 flags = 0)
{
    return record(0x0006, cellHead(row, column) + result + u16(flags) + u32(0) + u16(0));
}

QByteArray tagged(quint8 type, quint8 value)
{
    return QByteArray(1, char(type)) + '\0' + QByteArray(1, char(value)) + QByteArray(3, '\0') + "\xFF\xFF";
}

// The globals' BOF as a writer fills it: the build and year of the program, the file's history
// flags (on which systems and by which versions it was saved) and the lowest version to read it.
QByteArray globalsBof(quint16 build, quint32 history, quint32 lowest)
{
    return record(0x0809, u16(0x0600) + u16(0x0005) + u16(build) + u16(0x07CC) + u32(history) + u32(lowest));
}

// A shared-string table of 8-bit texts: an SST record and as many CONTINUE records as it takes,
// a text cut by a record's end going on after an option byte.
QByteArray sharedStrings(const std::vector<QByteArray>& texts)
{
    constexpr qsizetype Room = 8224;
    QList<QByteArray> parts { u32(quint32(texts.size())) + u32(quint32(texts.size())) };
    for (const QByteArray& text : texts) {
        if (parts.last().size() + 3 > Room)
            parts.append(QByteArray());
        parts.last() += u16(quint16(text.size())) + '\0';
        for (qsizetype done = 0;;) {
            const qsizetype take = std::min(text.size() - done, Room - parts.last().size());
            parts.last() += text.mid(done, take);
            done += take;
            if (done == text.size())
                break;
            parts.append(QByteArray(1, '\0'));
        }
    }
    QByteArray out = record(0x00FC, parts.first());
    for (qsizetype i = 1; i < parts.size(); ++i)
        out += record(0x003C, parts.at(i));
    return out;
}

class XlsRecordsTest : public ::testing::Test {
protected:
    QString write(const QByteArray& bytes)
    {
        const QString file = m_dir.filePath(QStringLiteral("made.xls"));
        officetest::writeBytes(file, bytes);
        return file;
    }

    static QString refusal(const QString& file)
    {
        try {
            Workbook::open(file);
        } catch (const WorkbookError& error) {
            return error.message();
        }
        return QStringLiteral("opened");
    }

    QTemporaryDir m_dir;
};

TEST_F(XlsRecordsTest, CachedResultsTruthValuesErrorsAndPackedNumbers)
{
    const QByteArray cells
        // Given out of order, as a script writes them: the row is put in order, and the cell
        // written twice keeps its last value.
        = number(0, 5, 7) + number(0, 0, 1)
        + number(0, 5, 8)
        // Row 2: a number result, a text result after a shared formula's record, true, #DIV/0!,
        // an empty text (an empty cell).
        + formula(1, 0, f64(12.5)) + formula(1, 1, tagged(0, 0)) + record(0x04BC, QByteArray(10, '\0'))
        + record(0x0207, text16(QStringLiteral("合计"))) + formula(1, 2, tagged(1, 1)) + formula(1, 3, tagged(2, 0x07))
        + formula(1, 4, tagged(3, 0))
        // Row 3: typed false and #N/A; 100 and 12.34 packed in one record.
        + record(0x0205, cellHead(2, 0) + '\0' + '\0') + record(0x0205, cellHead(2, 1) + '\x2A' + '\x01')
        + record(0x00BD, u16(2) + u16(2) + u16(0) + u32(100 << 2 | 2) + u16(0) + u32(1234 << 2 | 3) + u16(3));
    const auto workbook
        = Workbook::open(write(compoundFile(workbookStream({}, { { QStringLiteral("数据"), 0, cells } }))));
    const office::Sheet& sheet = *workbook->sheet(QStringLiteral("数据"));
    officetest::expectCells(sheet,
        {
            { 1, 1, "1", CellKind::Number },
            { 1, 6, "8", CellKind::Number },
            { 2, 1, "12.5", CellKind::Number },
            { 2, 2, "合计", CellKind::Text },
            { 2, 3, "TRUE", CellKind::Boolean },
            { 2, 4, "#DIV/0!", CellKind::Error },
            { 2, 5, "", CellKind::Empty },
            { 3, 1, "FALSE", CellKind::Boolean },
            { 3, 2, "#N/A", CellKind::Error },
            { 3, 3, "100", CellKind::Number },
            { 3, 4, "12.34", CellKind::Number },
        });
}

// What libraries that do not calculate put where a formula's result goes: Spreadsheet::WriteExcel
// and the PEAR and PHP writers a 0 with "calculate on open", xlwt an empty result, each in a file
// whose BOF copies the spreadsheet program's of 1997 and says nothing of where it was saved. Each
// counts as uncalculated, its value no result. A result the writer gave is one; so is an empty
// text or a 0 in a file the spreadsheet program saved, which names its calculation engine
// (RECALCID, Windows from 2000 on) or says in the BOF's history on which system it was saved and
// by which version (Windows 97, and Mac, which names no engine). An empty text shows as an empty
// cell.
TEST_F(XlsRecordsTest, PlaceholderResultsOfLibrariesAreCountedAsUncalculated)
{
    const QByteArray recalcId = record(0x01C1, u16(0x01C1) + u16(0) + u32(191029));
    // The writers' BOFs: build 0x0DBB of 1997, the history flags each writes, lowest version BIFF8.
    const QByteArray xlwt = globalsBof(0x0DBB, 0, 6);
    const QByteArray writeExcel = globalsBof(0x0DBB, 0x41, 6); // also PEAR's and Apache POI's
    const QByteArray phpSpreadsheet = globalsBof(0x0DBB, 0xC1, 0x106);
    // Saved on Windows (last and ever); saved on a Mac; saved by a version past 97. Each flag
    // alone says the spreadsheet program saved the file.
    const QByteArray windows97 = globalsBof(0x0DBB, 0xC9, 6);
    const QByteArray mac = globalsBof(0x0DBB, 0xD0, 6);
    const QByteArray laterVersion = globalsBof(0x0DBB, 0x0000C0C1, 0x0306);
    struct Case {
        const char* name;
        QByteArray start; // the globals' BOF
        QByteArray globals;
        QByteArray result;
        quint16 flags;
        bool placeholder;
        const char* text; // A2 as read
    };
    const Case cases[] = {
        { "a 0 to be calculated on opening", bof(0x0005), {}, f64(0), 3, true, "0" },
        { "a 0 with only the calculate-on-opening flag", bof(0x0005), {}, f64(0), 2, true, "0" },
        { "a 0 calculated by the writer", bof(0x0005), {}, f64(0), 0, false, "0" },
        { "a result the writer gave, to be calculated on opening", bof(0x0005), {}, f64(25), 3, false, "25" },
        { "an empty result, as xlwt writes every formula", xlwt, {}, tagged(3, 0), 0, true, "" },
        { "a 0 as Spreadsheet::WriteExcel writes it", writeExcel, {}, f64(0), 3, true, "0" },
        { "a 0 as PhpSpreadsheet writes it", phpSpreadsheet, {}, f64(0), 3, true, "0" },
        { "an empty text a spreadsheet program calculated", bof(0x0005), recalcId, tagged(3, 0), 0, false, "" },
        { "a 0 a spreadsheet program calculated, to be calculated on opening", bof(0x0005), recalcId, f64(0), 2, false,
            "0" },
        { "an empty text of the spreadsheet program 97 for Windows", windows97, {}, tagged(3, 0), 0, false, "" },
        { "an empty text of the spreadsheet program for Mac", mac, {}, tagged(3, 0), 0, false, "" },
        { "a 0 of the spreadsheet program for Mac", mac, {}, f64(0), 3, false, "0" },
        { "an empty text of a later version of the spreadsheet program", laterVersion, {}, tagged(3, 0), 0, false, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray cells = number(0, 0, 1) + formula(1, 0, c.result, c.flags);
        const QByteArray otherCells = formula(0, 0, f64(0), 3) + formula(0, 1, tagged(3, 0));
        const auto workbook = Workbook::open(write(compoundFile(workbookStream(c.globals,
            { { QStringLiteral("订单"), 0, cells }, { QStringLiteral("notes"), 0, otherCells } }, 0, Version::Biff8,
            c.start))));
        const office::Sheet& sheet = *workbook->sheet(QStringLiteral("订单"));
        // Read as stored: what is read of the sheet is calculated first.
        EXPECT_EQ(sheet.cellText(2, 1), QString::fromUtf8(c.text));
        const bool byProgram
            = !c.globals.isEmpty() || c.start == windows97 || c.start == mac || c.start == laterVersion;
        // A result the spreadsheet program saved under "calculate always" is counted too, as a
        // result it calculates again on loading (StoredResultsTheFileSaysAreStaleAreCalculated).
        const bool counted = c.placeholder || (byProgram && (c.flags & 1) != 0);
        const office::UncalculatedFormulas& formulas = workbook->uncalculatedFormulas(QStringLiteral("订单"));
        EXPECT_EQ(formulas.count, counted ? 1 : 0);
        EXPECT_EQ(formulas.cells, counted ? QStringList { QStringLiteral("订单!A2") } : QStringList());
        EXPECT_EQ(formulas.isPlaceholder(2, 1), c.placeholder);
        // Each sheet counts its own; the writer decides for every sheet alike.
        // A writer that gave a result of its own worked the formulas out: an empty text is a result
        // too, where a 0 to be calculated on opening is still a placeholder.
        const bool resultGiven = c.result == f64(25);
        const QStringList placeholders { QStringLiteral("notes!A1"), QStringLiteral("notes!B1") };
        EXPECT_EQ(workbook->uncalculatedFormulas(QStringLiteral("NOTES")).cells,
            byProgram || resultGiven ? QStringList { QStringLiteral("notes!A1") } : placeholders);
        EXPECT_TRUE(!byProgram || workbook->uncalculatedFormulas(QStringLiteral("NOTES")).placeholders.empty());
    }
}

// Stored results a spreadsheet program calculates again when it loads the file, so that what it
// shows is not what is stored: a sheet with an UNCALCED record (formulas were pending when it was
// saved), a formula flagged to be calculated always (a volatile one), a workbook whose RECALCID
// names an engine older than the version that saved it. Each is counted as a formula to calculate
// whose stored value is a result, not a placeholder. A sheet calculated by hand shows what it
// stores; a library's flags, set on every formula, say nothing.
TEST_F(XlsRecordsTest, StoredResultsTheFileSaysAreStaleAreCalculated)
{
    // Saved on Windows by the 2010 version (verLastXLSaved 6), lowest version BIFF8.
    const QByteArray saved2010 = globalsBof(0x4F5A, 0xC9, 0x0606);
    const QByteArray library = globalsBof(0x0DBB, 0x41, 6);
    const auto recalcId = [](quint32 engine) { return record(0x01C1, u16(0x01C1) + u16(0) + u32(engine)); };
    const QByteArray uncalced = record(0x005E, u16(0));
    const QByteArray manual = record(0x000D, u16(0)), automatic = record(0x000D, u16(1));
    struct Case {
        const char* name;
        QByteArray start; // the globals' BOF
        QByteArray globals;
        QByteArray sheetHead; // records of the sheet ahead of its cells
        quint16 flags;
        bool stale;
    };
    const Case cases[] = {
        { "results the saving version calculated", saved2010, recalcId(145621), automatic, 0, false },
        { "a formula calculated always", saved2010, recalcId(145621), automatic, 1, true },
        { "a sheet with formulas pending", saved2010, recalcId(145621), uncalced + automatic, 0, true },
        { "formulas pending, calculated by hand", saved2010, recalcId(145621), uncalced + manual, 0, false },
        { "a formula calculated always, calculated by hand", saved2010, recalcId(145621), manual, 1, false },
        { "an engine older than the version that saved it", saved2010, recalcId(124519), automatic, 0, true },
        { "a library's flags on a result it gave", library, {}, automatic, 3, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray cells = c.sheetHead + number(0, 0, 1) + formula(1, 0, f64(25), c.flags)
            + formula(1, 1, tagged(0, 0), c.flags) + record(0x0207, text16(QStringLiteral("已付")))
            + formula(1, 2, tagged(1, 1), c.flags);
        const auto workbook = Workbook::open(write(compoundFile(
            workbookStream(c.globals, { { QStringLiteral("订单"), 0, cells } }, 0, Version::Biff8, c.start))));
        const office::Sheet& sheet = *workbook->sheet(QStringLiteral("订单"));
        // Read as stored until calculated.
        officetest::expectCells(sheet,
            { { 2, 1, "25", CellKind::Number }, { 2, 2, "已付", CellKind::Text },
                { 2, 3, "TRUE", CellKind::Boolean } });
        const office::UncalculatedFormulas& formulas = workbook->uncalculatedFormulas(QStringLiteral("订单"));
        const std::vector<office::UncalculatedFormulas::Place> places { { 2, 1 }, { 2, 2 }, { 2, 3 } };
        EXPECT_EQ(formulas.count, c.stale ? 3 : 0);
        EXPECT_EQ(formulas.places, c.stale ? places : std::vector<office::UncalculatedFormulas::Place> {});
        EXPECT_TRUE(formulas.placeholders.empty());
    }
}

// A shared text cut by the end of its record goes on in a CONTINUE record, after a byte that says
// how wide its characters are from there on.
TEST_F(XlsRecordsTest, SharedTextsGoOnAcrossRecordsAndChangeWidth)
{
    const QByteArray sst = record(0x00FC, u32(2) + u32(2) + u16(2) + '\0' + "ab" + u16(6) + '\0' + "xyz")
        + record(0x003C, '\x01' + wide(QStringLiteral("中文内")));
    const QByteArray cells = record(0x00FD, cellHead(0, 0) + u32(1)) + record(0x00FD, cellHead(0, 1) + u32(0));
    const auto workbook
        = Workbook::open(write(compoundFile(workbookStream(sst, { { QStringLiteral("S"), 0, cells } }))));
    officetest::expectCells(*workbook->sheet(QStringLiteral("S")),
        { { 1, 1, "xyz中文内", CellKind::Text }, { 1, 2, "ab", CellKind::Text } });
}

// A text that thousands of cells name is kept once, the cells referring to it: they cost what they
// cost the file, and the longest text a cell holds reads whole in every one of them. One
// character more is no cell of a real file, and a table past the memory allowed is refused in
// the table, as in an .xlsx.
TEST_F(XlsRecordsTest, ASharedTextIsKeptOnceHoweverManyCellsNameIt)
{
    const QByteArray longest(32767, 'x');
    QByteArray cells;
    for (int row = 0; row < 4000; ++row)
        cells += record(0x00FD, cellHead(row, 0) + u32(0));
    const QString file
        = write(compoundFile(workbookStream(sharedStrings({ longest }), { { QStringLiteral("S"), 0, cells } })));
    // A copy for each cell would take 250 MB.
    const auto workbook = office::detail::readXls(file, size_t(4) << 20);
    const office::Sheet& sheet = *workbook->sheet(QStringLiteral("S"));
    EXPECT_EQ(sheet.usedRange().lastRow, 4000);
    EXPECT_EQ(sheet.cellText(1, 1), QString::fromLatin1(longest));
    EXPECT_EQ(sheet.cellText(4000, 1), QString::fromLatin1(longest));
    // Read out too, the cells share the text rather than each making a copy of it.
    EXPECT_TRUE(sheet.cellText(1, 1).isSharedWith(sheet.cellText(4000, 1)));

    const QString tooLong = write(compoundFile(workbookStream(sharedStrings({ "a", longest + 'x' }),
        { { QStringLiteral("S"), 0, record(0x00FD, cellHead(0, 0) + u32(0)) } })));
    EXPECT_EQ(refusal(tooLong),
        QStringLiteral("文件已损坏，无法读取：%1（共享字符串表第2条：文字超过32767个字符，单元格容纳不下）")
            .arg(tooLong));

    std::vector<QByteArray> many;
    for (int i = 0; i < 100000; ++i)
        many.push_back(QByteArray::number(i));
    const QString manyTexts = write(compoundFile(
        workbookStream(sharedStrings(many), { { QStringLiteral("S"), 0, record(0x00FD, cellHead(0, 0) + u32(0)) } })));
    EXPECT_NO_THROW(office::detail::readXls(manyTexts, size_t(100000) * 60));
    try {
        // Enough for the texts, not for them and the cells they stand for.
        office::detail::readXls(manyTexts, size_t(100000) * 16);
        ADD_FAILURE() << "read without error";
    } catch (const WorkbookError& error) {
        EXPECT_TRUE(error.message().startsWith(
            QStringLiteral("工作簿太大，内存不足，无法读取：%1（共享字符串表第").arg(manyTexts)))
            << error.message().toStdString();
    }
}

// The reader program is handed nothing of the program's but the file's path and a pipe for its
// cells: a descriptor the program was started with (a file the test holds open without
// close-on-exec) is not open in it; and it makes what it makes for the account alone, whatever
// the program's own mask. It is looked at while it waits on a FIFO given as the file.
TEST_F(XlsRecordsTest, TheReaderProgramHoldsNoDescriptorOfTheProgramAndMakesPrivateFiles)
{
    const testsupport::InheritedDescriptor inherited;
    ASSERT_TRUE(inherited.isOpen());
    const QString fifo = m_dir.filePath(QStringLiteral("waiting.xls"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The program's own mask lets the group write, as a shop's shared data folder asks.
    const mode_t savedMask = ::umask(002);
    auto reading = std::async(std::launch::async, [&] {
        try {
            office::detail::readXls(fifo);
        } catch (const WorkbookError&) {
        }
    });

    const auto readingEnded = [&] { return reading.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
    testsupport::ChildSeen held;
    const bool seen = QTest::qWaitFor(
        [&] {
            held = testsupport::seenChild(QStringLiteral("quorvella-xls"));
            return !held.isEmpty() || readingEnded();
        },
        120000);
    // Freed: a writer that writes nothing ends the reader's file, and the read, at once. It opens
    // once the reader waits in its own open.
    const bool freed = QTest::qWaitFor(
        [&] {
            const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
            return writer >= 0 || readingEnded();
        },
        120000);
    reading.get();
    ::umask(savedMask);

    EXPECT_TRUE(freed);
    ASSERT_TRUE(seen && !held.isEmpty()) << "the reader program was not seen";
    EXPECT_FALSE(held.descriptors.contains(QFile::encodeName(inherited.path()))) << held.descriptors.constData();
    EXPECT_TRUE(held.status.contains("\nUmask:\t0077\n")) << held.status.constData();
}

// Chart sheets hold no cells and are no sheets to import from, but are listed; the records of a
// chart drawn in a sheet are not the sheet's cells.
TEST_F(XlsRecordsTest, ChartSheetsAndEmbeddedChartsAreLeftOut)
{
    const QByteArray embedded = bof(0x0020) + number(0, 0, 99) + eof();
    const auto workbook = Workbook::open(write(compoundFile(workbookStream({},
        { { QStringLiteral("图表"), 2, number(0, 0, 5) },
            { QStringLiteral("表"), 0, number(0, 0, 1) + embedded + number(1, 0, 2) } }))));
    EXPECT_EQ(workbook->sheetNames(), QStringList { QStringLiteral("表") });
    // Listed in its place all the same: a spreadsheet program opens it as a sheet.
    EXPECT_EQ(workbook->listedSheetNames(), QStringList({ QStringLiteral("图表"), QStringLiteral("表") }));
    officetest::expectCells(
        *workbook->sheet(QStringLiteral("表")), { { 1, 1, "1", CellKind::Number }, { 2, 1, "2", CellKind::Number } });
}

// An Excel 95 workbook ("Book") holding an embedded workbook object, whose own "Workbook" stream
// lies in the object's storage: the document is the root's stream, never the object's.
TEST_F(XlsRecordsTest, TheDocumentIsTheRootsWorkbookNeverAnEmbeddedObjects)
{
    const QByteArray document = workbookStream(
        {}, { { QStringLiteral("Form"), 0, label5(0, 0, "Order") + number(0, 1, 305) } }, 0, Version::Biff5);
    const QByteArray object
        = workbookStream({}, { { QStringLiteral("Sheet1"), 0, {} }, { QStringLiteral("Sheet2"), 0, {} } });
    for (const bool objectFirst : { true, false }) {
        SCOPED_TRACE(objectFirst ? "object listed first" : "document listed first");
        std::vector<CompoundStream> streams { { QStringLiteral("Book"), document },
            { QStringLiteral("Workbook"), object, true } };
        if (objectFirst)
            std::swap(streams[0], streams[1]);
        const auto workbook = Workbook::open(write(compoundFile(streams)));
        EXPECT_EQ(workbook->sheetNames(), QStringList { QStringLiteral("Form") });
        officetest::expectCells(*workbook->sheet(QStringLiteral("Form")),
            { { 1, 1, "Order", CellKind::Text }, { 1, 2, "305", CellKind::Number } });
    }
    // A writer that left the root's tree unlinked (its child names no entry): the stream no
    // storage holds is the document's, the object's still is not.
    for (const bool objectFirst : { true, false }) {
        std::vector<CompoundStream> streams { { QStringLiteral("Book"), document },
            { QStringLiteral("Workbook"), object, true } };
        if (objectFirst)
            std::swap(streams[0], streams[1]);
        QByteArray unlinked = compoundFile(streams);
        // The directory follows the two streams' sectors (eight each); the root's child at 76.
        unlinked.replace(512 + 2 * 4096 + 76, 4, u32(0xFFFFFFFF));
        const auto workbook = Workbook::open(write(unlinked));
        EXPECT_EQ(workbook->sheetNames(), QStringList { QStringLiteral("Form") });
    }
    // With no workbook of its own, the file is no workbook, whatever an object holds.
    const QString onlyObject = write(compoundFile({ { QStringLiteral("Workbook"), object, true } }));
    EXPECT_EQ(refusal(onlyObject), QStringLiteral("文件已损坏，无法读取：") + onlyObject);
}

// Dates in the 1904 system, told by the number format of the cell's format record; a time format
// shows the time of day alone, a duration its hours past 24.
TEST_F(XlsRecordsTest, DatesByCellFormatInThe1904System)
{
    const QByteArray globals = record(0x0022, u16(1)) + format(164, QStringLiteral("yyyy\"年\"m\"月\"")) + cellFormat(0)
        + cellFormat(164) + cellFormat(22) + cellFormat(2) + cellFormat(21) + cellFormat(46);
    const double duration = 10 + (15 * 3600 + 10 * 60 + 10) / 86400.0;
    const QByteArray cells = number(0, 0, 366, 1) + number(0, 1, 0.5, 2) + number(0, 2, 366, 3) + number(0, 3, -5, 1)
        + number(1, 0, 0.5, 4) + number(1, 1, 366.75, 4) + number(1, 2, duration, 5) + number(1, 3, 2957003, 1)
        + number(1, 4, 2957004, 1);
    const auto workbook
        = Workbook::open(write(compoundFile(workbookStream(globals, { { QStringLiteral("S"), 0, cells } }))));
    officetest::expectCells(*workbook->sheet(QStringLiteral("S")),
        {
            { 1, 1, "1905-01-01", CellKind::Date },
            { 1, 2, "1904-01-01 12:00", CellKind::Date },
            { 1, 3, "366", CellKind::Number },
            { 1, 4, "-5", CellKind::Number },
            { 2, 1, "12:00:00", CellKind::Date },
            { 2, 2, "18:00:00", CellKind::Date },
            { 2, 3, "255:10:10", CellKind::Date },
            // 9999-12-31 is the last day a spreadsheet shows; past it, the number.
            { 2, 4, "9999-12-31", CellKind::Date },
            { 2, 5, "2957004", CellKind::Number },
        });
}

// No spreadsheet program stores a number that is not finite; a formula whose result would be one
// shows #NUM!, an error, which no import takes for an amount.
TEST_F(XlsRecordsTest, NumbersThatAreNotFiniteAreNumErrors)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), infinity = std::numeric_limits<double>::infinity();
    const QByteArray cells = formula(0, 0, f64(nan)) + formula(0, 1, f64(infinity)) + formula(0, 2, f64(-infinity))
        + number(0, 3, nan) + record(0x027E, cellHead(0, 4) + u32(0x7FF00000)) + formula(0, 5, f64(2.5));
    const auto workbook
        = Workbook::open(write(compoundFile(workbookStream({}, { { QStringLiteral("S"), 0, cells } }))));
    officetest::expectCells(*workbook->sheet(QStringLiteral("S")),
        {
            { 1, 1, "#NUM!", CellKind::Error },
            { 1, 2, "#NUM!", CellKind::Error },
            { 1, 3, "#NUM!", CellKind::Error },
            { 1, 4, "#NUM!", CellKind::Error },
            { 1, 5, "#NUM!", CellKind::Error },
            { 1, 6, "2.5", CellKind::Number },
        });
}

TEST_F(XlsRecordsTest, EncryptedAndBrokenFilesAreSaidSo)
{
    // The header's number of the directory's first sector, at byte 48, set to `sector`.
    const auto withDirectoryAt = [](QByteArray file, quint32 sector) { return file.replace(48, 4, u32(sector)); };
    const auto brokenRecord = [](const QString& part, qsizetype at) {
        return QStringLiteral("（%1：工作簿数据第%2字节处的记录不完整或无效）").arg(part).arg(at);
    };
    const QString damaged = QStringLiteral("文件已损坏，无法读取：");
    const QByteArray sheet = number(0, 0, 1);
    const QByteArray plain = workbookStream({}, { { QStringLiteral("S"), 0, sheet } });
    // Where the one sheet's part starts: what its BOUNDSHEET record, after the globals' BOF, says.
    const quint32 at = qFromLittleEndian<quint32>(plain.constData() + bof(0x0005).size() + 4);
    QByteArray chartAtItsPlace = plain;
    chartAtItsPlace.replace(bof(0x0010), bof(0x0020));
    const struct {
        const char* name;
        QByteArray bytes;
        QString message;
        QString detail;
    } cases[] = {
        { "encrypted",
            compoundFile(workbookStream(record(0x002F, QByteArray(54, '\0')), { { QStringLiteral("S"), 0, sheet } })),
            QStringLiteral("工作簿有密码保护，无法读取："), {} },
        // The compound file's own structures are named by the number that is wrong: the stream's
        // last link (the eighth entry of the allocation table in sector 9), which leads back to
        // its start; the directory's first sector, outside the file; and, below, the allocation
        // table's own sector, which the header names at byte 76, cut off.
        { "chain that loops", compoundFile(plain, true), damaged,
            QStringLiteral("（复合文档中的数据流“Workbook”：文件第5148字节处的扇区编号或大小无效）") },
        { "directory outside the file", withDirectoryAt(compoundFile(plain), 0x7FFF), damaged,
            QStringLiteral("（复合文档的目录：文件第48字节处的扇区编号或大小无效）") },
        // A sheet the workbook lists but that is not at its place is never left out without a
        // word: the message names it and says what is at its place.
        { "sheet past the stream", compoundFile(workbookStream({}, { { QStringLiteral("S"), 0, sheet } }, 1u << 20)),
            damaged, QStringLiteral("（工作表“S”：工作簿所列的位置%1在工作簿数据之外）").arg(at + (1u << 20)) },
        { "sheet not at a BOF", compoundFile(workbookStream({}, { { QStringLiteral("S"), 0, sheet } }, 4)), damaged,
            QStringLiteral("（工作表“S”：工作簿所列的位置%1处没有工作表的开始）").arg(at + 4) },
        { "sheet at the start of a chart", compoundFile(chartAtItsPlace), damaged,
            QStringLiteral("（工作表“S”：工作簿所列的位置%1处是图表、宏表或其他部分，不是工作表）").arg(at) },
        // A record that cannot be read is named by where it starts, after the sheet's BOF (and
        // here a cell).
        { "record past the stream's end",
            compoundFile(workbookStream({}, { { QStringLiteral("S"), 0, sheet + u16(0x0203) + u16(0xFFFF) } })),
            damaged, brokenRecord(QStringLiteral("工作表“S”"), at + bof(0x0010).size() + sheet.size()) },
        { "shared text number out of range",
            compoundFile(workbookStream({}, { { QStringLiteral("S"), 0, record(0x00FD, cellHead(0, 0) + u32(0)) } })),
            damaged, brokenRecord(QStringLiteral("工作表“S”"), at + bof(0x0010).size()) },
        { "shared texts cut short",
            compoundFile(workbookStream(record(0x00FC, u32(1) + u32(1) + u16(5) + '\0' + "ab"), {})), damaged,
            brokenRecord(QStringLiteral("共享字符串表"), bof(0x0005).size()) },
        { "compound file cut short", compoundFile(plain).left(700), damaged,
            QStringLiteral("（复合文档的扇区分配表：文件第76字节处的扇区编号或大小无效）") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = write(c.bytes);
        EXPECT_EQ(refusal(file), c.message + file + c.detail);
    }
}

} // namespace
