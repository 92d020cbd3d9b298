// Workbooks from outside that are damaged, or made to take the reader's memory and time: each is
// refused with a message that names the file and, where there is one, the place in it; real files
// that other programs open without complaint read as they do there.

#include "OfficeTestFiles.h"
#include "platform/office/MemoryWorkbook.h"
#include "platform/office/Workbook.h"
#include "platform/office/XlsxPackage.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using office::CellKind;
using office::Workbook;
using office::WorkbookError;

namespace {

const QString Damaged = QStringLiteral("文件已损坏，无法读取：");
const QString Protected = QStringLiteral("工作簿有密码保护，无法读取：");

QString hostileFile(const char* name)
{
    return officetest::fixturePath(QStringLiteral("hostile/") + QLatin1String(name));
}

class HostileWorkbookTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    static QString refusal(const QString& file) { return officetest::refusal(file); }

    QTemporaryDir m_dir;
};

// A legacy .xls that crashes, over-reads or exhausts the library reading it: the reader runs in
// a process of its own, so each is one damaged file and the program goes on. Named .xlsx, the
// same bytes take the same way, as the content decides how a file is read.
TEST_F(HostileWorkbookTest, XlsFilesThatBreakTheirReaderAreDamagedFiles)
{
    // Each named where its compound file is damaged, when it is: a directory chain that leads out
    // of the file, more allocation table sectors than the file holds.
    const QString directory = QStringLiteral("（复合文档的目录：文件第556字节处的扇区编号或大小无效）");
    const struct {
        const char* name;
        QString where;
    } files[] = {
        { "freexl-xls-reader-segv-on-open.xls", directory },
        { "freexl-xls-reader-wild-memcpy-read.xls", {} },
        { "freexl-xls-reader-stack-overread-in-iconv.xls",
            QStringLiteral("（复合文档的文件头：文件第44字节处的扇区编号或大小无效）") },
        { "freexl-xls-reader-leak-4096-bytes-on-open.xls", directory },
    };
    for (const auto& each : files) {
        SCOPED_TRACE(each.name);
        const QString file = hostileFile(each.name);
        EXPECT_EQ(refusal(file), Damaged + file + each.where);
        const QString renamed = path(QStringLiteral("renamed.xlsx"));
        QFile::remove(renamed);
        ASSERT_TRUE(QFile::copy(file, renamed));
        EXPECT_EQ(refusal(renamed), Damaged + renamed + each.where);
    }
    // The reader is none the worse for them.
    EXPECT_EQ(Workbook::open(officetest::fixturePath(QStringLiteral("orders_fixture.xls")))->sheetNames().size(), 2);
}

TEST_F(HostileWorkbookTest, GoodXlsNamedXlsxReadsAsXls)
{
    const QString renamed = path(QStringLiteral("orders.xlsx"));
    ASSERT_TRUE(QFile::copy(officetest::fixturePath(QStringLiteral("orders_fixture.xls")), renamed));
    const auto workbook = Workbook::open(renamed);
    officetest::expectCells(*workbook->sheet(QStringLiteral("Orders")),
        { { 4, 3, "张三", CellKind::Text }, { 4, 6, "2026-12-12 10:11:12", CellKind::Date } });
}

TEST_F(HostileWorkbookTest, SmallPackagesThatWouldTakeGigabytesAreRefusedNamingThePlace)
{
    const struct {
        const char* file;
        const char* place;
        const char* what;
    } cases[] = {
        // 96 MB of XML in a part read whole into a tree.
        { "xlsx-reader-workbook-dom-bomb-96MB.xlsx", "xl/workbook.xml", "这一部分大于8 MB" },
        // 32 million elements, each inside the one before.
        { "xlsx-reader-nesting-32M-levels.xlsx", "工作表“sheet1”（xl/worksheets/sheet1.xml）", "元素嵌套超过256层" },
        // One cell of 96 MB.
        { "xlsx-reader-96MB-cell.xlsx", "单元格A1", "文字超过32767个字符" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = hostileFile(c.file);
        const QString message = refusal(file);
        EXPECT_TRUE(message.startsWith(Damaged + file)) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.place))) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.what))) << message.toStdString();
    }
}

TEST_F(HostileWorkbookTest, PartsReadWholeAreRefusedAboveTheirBoundNamingThePart)
{
    // Blanks compress to almost nothing: a few kilobytes of package, megabytes of part.
    const QByteArray blanks(9 * 1024 * 1024, ' ');
    const auto padded = [&blanks](const char* part, qsizetype keep) {
        auto parts = officetest::minimalXlsx(R"(<row r="1"><c r="A1" s="1"><v>46000</v></c></row>)",
            R"(<cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="14"/></cellXfs>)");
        for (auto& [name, bytes] : parts) {
            if (name == QLatin1String(part))
                bytes.append(blanks.left(keep));
        }
        return parts;
    };
    const QString file = path(QStringLiteral("padded.xlsx"));
    officetest::writeZip(file, padded("xl/_rels/workbook.xml.rels", blanks.size()));
    EXPECT_EQ(refusal(file),
        Damaged + file + QStringLiteral("（xl/_rels/workbook.xml.rels：这一部分大于8 MB，不是正常的文件内容）"));

    // Just under the bound the same part reads.
    officetest::writeZip(file, padded("xl/_rels/workbook.xml.rels", 7 * 1024 * 1024));
    EXPECT_EQ(Workbook::open(file)->sheet(QStringLiteral("Data"))->cellText(1, 1), QStringLiteral("2025-12-09"));

    // Styles are read as a stream, as large as spreadsheet programs make them.
    officetest::writeZip(file, padded("xl/styles.xml", blanks.size()));
    EXPECT_EQ(Workbook::open(file)->sheet(QStringLiteral("Data"))->cellText(1, 1), QStringLiteral("2025-12-09"));
}

TEST_F(HostileWorkbookTest, NestingIsBoundedAndRealDepthsRead)
{
    const auto nested = [](int levels) {
        QByteArray open, close;
        for (int i = 0; i < levels; ++i) {
            open += "<x>";
            close.prepend("</x>");
        }
        // Unknown elements inside a cell, as extensions put them, are passed over.
        return R"(<row r="1"><c r="A1"><v>7</v>)" + open + close + "</c></row>";
    };
    const QString file = path(QStringLiteral("nested.xlsx"));
    officetest::writeZip(file, officetest::minimalXlsx(nested(240)));
    EXPECT_EQ(Workbook::open(file)->sheet(QStringLiteral("Data"))->cellText(1, 1), QStringLiteral("7"));

    officetest::writeZip(file, officetest::minimalXlsx(nested(260)));
    const QString message = refusal(file);
    EXPECT_TRUE(message.contains(QStringLiteral("单元格A1：元素嵌套超过256层"))) << message.toStdString();
}

TEST_F(HostileWorkbookTest, CellTextIsBoundedByWhatACellHolds)
{
    const QByteArray full(32767, 'x');
    const QByteArray over(32768, 'x');
    const QByteArray chinese = QStringLiteral("中").toUtf8().repeated(32767); // three bytes each
    const struct {
        const char* name;
        officetest::Parts parts;
        const char* place; // nullptr: reads
    } cases[] = {
        { "inline-full",
            officetest::minimalXlsx(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>)" + full + "</t></is></c></row>"),
            nullptr },
        { "inline-chinese",
            officetest::minimalXlsx(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>)" + chinese + "</t></is></c></row>"),
            nullptr },
        { "inline-over",
            officetest::minimalXlsx(R"(<row r="2"><c r="B2" t="inlineStr"><is><t>)" + over + "</t></is></c></row>"),
            "单元格B2" },
        { "formula-over",
            officetest::minimalXlsx(R"(<row r="3"><c r="C3" t="str"><f>A1</f><v>)" + over + "</v></c></row>"),
            "单元格C3" },
        { "shared-over",
            officetest::minimalXlsx(R"(<row r="1"><c r="A1" t="s"><v>1</v></c></row>)", {},
                "<si><t>a</t></si><si><t>" + over + "</t></si>"),
            "xl/sharedStrings.xml 第2条" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name) + QStringLiteral(".xlsx"));
        officetest::writeZip(file, c.parts);
        if (!c.place) {
            EXPECT_EQ(Workbook::open(file)->sheet(QStringLiteral("Data"))->cellText(1, 1).size(), 32767);
            continue;
        }
        const QString message = refusal(file);
        EXPECT_TRUE(message.startsWith(Damaged + file)) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.place) + QStringLiteral("：文字超过32767个字符")))
            << message.toStdString();
    }
}

// Many tiny shared strings: each costs little as text, but every one stands for a cell to come.
TEST_F(HostileWorkbookTest, SharedStringsAreChargedWithTheCellsTheyWillBecome)
{
    const QString file = path(QStringLiteral("strings.xlsx"));
    officetest::writeZip(file,
        officetest::minimalXlsx(
            R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)", {}, QByteArray("<si><t>a</t></si>").repeated(100000)));
    EXPECT_NO_THROW(office::detail::readXlsx(file, size_t(100000) * 120));
    try {
        // Enough for the texts alone, not for them and their cells: refused in the table itself.
        office::detail::readXlsx(file, size_t(100000) * 20);
        ADD_FAILURE() << "read without error";
    } catch (const WorkbookError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("工作簿太大，内存不足，无法读取：") + file))
            << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(QStringLiteral("xl/sharedStrings.xml 第")))
            << error.message().toStdString();
    }

    // A table that says it holds more texts than could fit is refused before any is read.
    auto declared
        = officetest::minimalXlsx(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)", {}, "<si><t>a</t></si>");
    for (auto& [name, bytes] : declared) {
        if (name == QLatin1String("xl/sharedStrings.xml"))
            bytes.replace("<sst", "<sst uniqueCount=\"1000000\"");
    }
    officetest::writeZip(file, declared);
    EXPECT_NO_THROW(office::detail::readXlsx(file, size_t(1000000) * 120));
    try {
        office::detail::readXlsx(file, size_t(1000000) * 15);
        ADD_FAILURE() << "read without error";
    } catch (const WorkbookError& error) {
        EXPECT_EQ(
            error.message(), QStringLiteral("工作簿太大，内存不足，无法读取：%1（xl/sharedStrings.xml）").arg(file));
    }
}

// A table that does not say how many texts it holds: 64 million texts of one character, a gigabyte
// of XML in a package of a few megabytes. The texts are kept in one buffer and charged as they are
// read, so the budget is reached without a heap string for each.
TEST_F(HostileWorkbookTest, AnUncountedTableOfMillionsOfTextsIsRefusedNamingThePart)
{
    const QString file = path(QStringLiteral("uncounted.xlsx"));
    const QByteArray sst = R"(<?xml version="1.0" encoding="UTF-8"?>)"
                           R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";
    officetest::writeZipWithRepeatedPart(file,
        officetest::minimalXlsx(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)"),
        QStringLiteral("xl/sharedStrings.xml"), sst, "<si><t>a</t></si>", quint64(64) << 20, "</sst>");
    const QString message = refusal(file);
    const QString refused = QStringLiteral("工作簿太大，内存不足，无法读取：%1（xl/sharedStrings.xml 第").arg(file);
    EXPECT_TRUE(message.startsWith(refused)) << message.toStdString();
    // Refused within the first few megabytes of the part, as what they cost shows what the whole
    // will cost, not after reading up to the budget.
    EXPECT_LT(message.mid(refused.size()).section(QStringLiteral("条"), 0, 0).toInt(), 1000000)
        << message.toStdString();

    // A large table that fits reads whole: what it has cost so far never makes it look larger.
    const int count = 400000;
    officetest::writeZipWithRepeatedPart(file,
        officetest::minimalXlsx(R"(<row r="1"><c r="A1" t="s"><v>399999</v></c></row>)"),
        QStringLiteral("xl/sharedStrings.xml"), sst, "<si><t>abcdefgh</t></si>", count, "</sst>");
    EXPECT_EQ(office::detail::readXlsx(file, size_t(count) * 2 * (16 + 4 + 16))
                  ->sheet(QStringLiteral("Data"))
                  ->cellText(1, 1),
        QStringLiteral("abcdefgh"));

    // The same table with a few texts reads, through the same package writer.
    officetest::writeZipWithRepeatedPart(file,
        officetest::minimalXlsx(R"(<row r="1"><c r="A1" t="s"><v>2</v></c></row>)"),
        QStringLiteral("xl/sharedStrings.xml"), sst, "<si><t>中文_x0041_</t></si>", 3, "</sst>");
    EXPECT_EQ(Workbook::open(file)->sheet(QStringLiteral("Data"))->cellText(1, 1), QStringLiteral("中文A"));
}

// A sheet of 128 million small cells without a dimension: two gigabytes of XML in a few megabytes of
// package, refused within its first rows as they show what the whole would cost.
TEST_F(HostileWorkbookTest, ASheetOfMillionsOfCellsIsRefusedWithinItsFirstRows)
{
    const QString file = path(QStringLiteral("cells.xlsx"));
    const QByteArray head
        = R"(<?xml version="1.0" encoding="UTF-8"?>)"
          R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
    officetest::writeZipWithRepeatedPart(file, officetest::minimalXlsx({}), QStringLiteral("xl/worksheets/sheet1.xml"),
        head, "<row>" + QByteArray("<c><v>1</v></c>").repeated(16384) + "</row>", 8192, "</sheetData></worksheet>");
    const QString message = refusal(file);
    const QString refused
        = QStringLiteral("工作簿太大，内存不足，无法读取：%1（工作表“Data”（xl/worksheets/sheet1.xml） 第").arg(file);
    EXPECT_TRUE(message.startsWith(refused)) << message.toStdString();
    EXPECT_LT(message.mid(refused.size()).section(QStringLiteral("行"), 0, 0).toInt(), 1000) << message.toStdString();
}

// Blanks deflate to a thousandth of their size: a sheet of a few megabytes that inflates to
// gigabytes between two cells, or whose zip64 sizes claim a megabyte, is refused once it inflates
// to a hundred times what it takes in the package, naming the part. A part that inflates as much
// but stays small reads.
TEST_F(HostileWorkbookTest, APartInflatingFarPastItsPackedSizeIsRefusedNamingIt)
{
    const QByteArray head
        = R"(<?xml version="1.0" encoding="UTF-8"?>)"
          R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
          R"(<row r="1"><c r="A1"><v>1</v></c></row>)";
    const QByteArray tail = R"(<row r="2"><c r="A2"><v>2</v></c></row></sheetData></worksheet>)";
    const QByteArray megabyte(1 << 20, ' ');
    const struct {
        const char* name;
        quint64 megabytes; // of blanks between the two cells
        std::optional<quint64> claimedSize;
        bool refused;
    } cases[] = {
        { "GigabytesBetweenTwoCells", 4000, std::nullopt, true },
        { "Zip64SizesClaimingAMegabyte", 4000, quint64(1) << 20, true },
        // Under the floor, however well it packs.
        { "TensOfMegabytesOfBlanks", 48, std::nullopt, false },
    };
    const QString file = path(QStringLiteral("blanks.xlsx"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        officetest::writeZipWithRepeatedPart(file, officetest::minimalXlsx({}),
            QStringLiteral("xl/worksheets/sheet1.xml"), head, megabyte, c.megabytes, tail, c.claimedSize);
        if (c.refused) {
            EXPECT_EQ(refusal(file),
                Damaged + file
                    + QStringLiteral(
                        "（xl/worksheets/sheet1.xml：这一部分解压后超过其压缩大小的100倍，不是正常的文件内容）"));
        } else {
            const auto workbook = Workbook::open(file);
            officetest::expectCells(*workbook->sheet(QStringLiteral("Data")),
                { { 1, 1, "1", CellKind::Number }, { 2, 1, "2", CellKind::Number } });
        }
    }
}

// Some spreadsheet programs write a cell without a value as an empty value element; spreadsheet
// programs read it as an empty cell, and so does the import.
TEST_F(HostileWorkbookTest, EmptyValueElementsAreEmptyCells)
{
    const QString file = path(QStringLiteral("empty-values.xlsx"));
    officetest::writeZip(file,
        officetest::minimalXlsx(R"(<row r="4"><c r="A4"><v></v></c><c r="B4"><v/></c><c r="C4" t="s"><v/></c>)"
                                R"(<c r="D4" t="b"><v></v></c><c r="E4"><v>5</v></c><c r="F4"><v> </v></c></row>)",
            {}, "<si><t>a</t></si>"));
    const auto workbook = Workbook::open(file);
    const office::Sheet& sheet = *workbook->sheet(QStringLiteral("Data"));
    officetest::expectCells(sheet,
        { { 4, 1, "", CellKind::Empty }, { 4, 2, "", CellKind::Empty }, { 4, 3, "", CellKind::Empty },
            { 4, 4, "", CellKind::Empty }, { 4, 5, "5", CellKind::Number }, { 4, 6, "", CellKind::Empty } });
    EXPECT_EQ(sheet.usedRange().firstColumn, 1);
    EXPECT_EQ(sheet.usedRange().lastColumn, 6);
}

// An .xlsx saved with a password is an OLE2 file holding the encrypted package.
TEST_F(HostileWorkbookTest, EncryptedXlsxAsksForThePasswordItCannotTake)
{
    QByteArray bytes("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    bytes.resize(512, '\0');
    const auto entry = [](const QString& name) {
        QByteArray out(128, '\0');
        for (qsizetype i = 0; i < name.size(); ++i)
            out[2 * i] = char(name.at(i).unicode());
        out[64] = char((name.size() + 1) * 2);
        return out;
    };
    bytes += entry(QStringLiteral("Root Entry")) + entry(QStringLiteral("EncryptionInfo"))
        + entry(QStringLiteral("EncryptedPackage")) + QByteArray(128, '\0');
    for (const char* name : { "locked.xlsx", "locked.xls" }) {
        SCOPED_TRACE(name);
        const QString file = path(QString::fromLatin1(name));
        officetest::writeBytes(file, bytes);
        EXPECT_EQ(refusal(file), Protected + file);
    }
}

// What the reader program hands back is checked as closely as a file: a stream cut short or out
// of order makes the file damaged, never a crash or a wrong sheet.
TEST_F(HostileWorkbookTest, TheXlsReadersStreamIsCheckedAsAFileIs)
{
    const auto u32 = [](quint32 value) {
        QByteArray bytes(4, '\0');
        for (int i = 0; i < 4; ++i)
            bytes[i] = char(value >> (8 * i));
        return bytes;
    };
    // Version 5, 1900 dates, then no number formats and no cell formats.
    const QByteArray start = QByteArray("QVXL\x05", 5) + '\0' + 'F';
    const QByteArray head = start + u32(0) + u32(0);
    const QByteArray sheet = "S" + u32(2) + "S1" + u32(3) + u32(2);
    const QByteArray text = "C" + u32(1) + u32(1) + "\x02" + u32(2) + "ab";
    // The table of shared texts, and a cell that names a text of it.
    const QByteArray table = "T" + u32(1) + u32(2) + "ab";
    const auto shared = [&](quint32 index) { return "C" + u32(1) + u32(1) + "\x03" + u32(index); };
    const auto formula = [&](quint32 row, quint32 column, const QByteArray& formulaText) {
        return "R" + u32(row) + u32(column) + u32(quint32(formulaText.size())) + formulaText;
    };
    const struct {
        const char* name;
        QByteArray stream;
        bool reads;
    } cases[] = {
        { "whole", head + sheet + text + "E", true },
        { "no end", head + sheet + text, false },
        { "after the end", head + sheet + text + "EE", false },
        { "wrong head", "QVXX\x03" + sheet + "E", false },
        { "old version", QByteArray("QVXL\x04", 5) + '\0' + 'F' + u32(0) + u32(0) + sheet + text + "E", false },
        { "cell formats cut short", start + u32(0) + u32(0xFFFF) + QByteArray("\x0e\x00", 2) + "E", false },
        { "truth value not 0 or 1", head + sheet + "C" + u32(0) + u32(0) + "\x06\x02" + text + "E", false },
        { "cell before a sheet", head + text + "E", false },
        { "cell outside the dimensions", head + sheet + "C" + u32(3) + u32(0) + "\x02" + u32(1) + "a" + "E", false },
        { "text longer than the stream", head + sheet + "C" + u32(0) + u32(0) + "\x02" + u32(0xFFFFFFF0) + "E", false },
        { "unknown cell type", head + sheet + "C" + u32(0) + u32(0) + "\x0a" + "E", false },
        // Formulas whose results are a writer's placeholders, empty and 0.
        { "placeholders",
            head + sheet + "C" + u32(0) + u32(0) + "\x08" + "C" + u32(0) + u32(1) + "\x09" + QByteArray(2, '\0') + text
                + "E",
            true },
        // A stored result to be calculated again; a placeholder cannot be one.
        { "stale result", head + sheet + "C" + u32(1) + u32(1) + "\x82" + u32(2) + "ab" + "E", true },
        { "stale placeholder", head + sheet + "C" + u32(0) + u32(0) + "\x88" + text + "E", false },
        { "cells out of order", head + sheet + text + "C" + u32(0) + u32(0) + "\x02" + u32(1) + "a" + "E", false },
        { "shared text", head + table + sheet + shared(0) + "E", true },
        { "shared text past the table", head + table + sheet + shared(1) + "E", false },
        { "shared text without a table", head + sheet + shared(0) + "E", false },
        { "table after a sheet", head + sheet + table + shared(0) + "E", false },
        { "second table", head + table + table + sheet + shared(0) + "E", false },
        { "table cut short", head + "T" + u32(2) + u32(2) + "ab", false },
        // A chart sheet named in its place holds no cells.
        { "chart sheet", head + sheet + text + "K" + u32(2) + "C1" + "E", true },
        { "cell of a chart sheet", head + sheet + "K" + u32(2) + "C1" + text + "E", false },
        // The sheet's formulas after its cells, in order, each "=" first and no longer than a cell's
        // formula; every one read, said once.
        { "formulas", head + sheet + text + formula(0, 1, "=B2") + formula(1, 1, "=1") + "W" + "E", true },
        { "formula before a sheet", head + formula(0, 0, "=1") + sheet + text + "E", false },
        { "formula outside the dimensions", head + sheet + text + formula(3, 0, "=1") + "E", false },
        { "formulas out of order", head + sheet + text + formula(1, 1, "=1") + formula(0, 1, "=1") + "E", false },
        { "formula written twice", head + sheet + text + formula(1, 1, "=1") + formula(1, 1, "=1") + "E", false },
        { "formula without its =", head + sheet + text + formula(1, 1, "1") + "E", false },
        { "formula longer than a cell's", head + sheet + text + formula(1, 1, "=" + QByteArray(3 * 8192, '1')) + "E",
            false },
        { "formulas read twice", head + sheet + text + "W" + "W" + "E", false },
        { "formula after every one read", head + sheet + text + "W" + formula(1, 1, "=1") + "E", false },
        { "damage of no known part", head + "D\x7f" + u32(0) + u32(2) + "S1", false },
        // An encrypted workbook's package, decrypted: cut short, or not followed by the end.
        { "package cut short", QByteArray("QVXL\x05", 5) + "P" + u32(100) + "PK", false },
        { "package without its end", QByteArray("QVXL\x05", 5) + "P" + u32(2) + "PK" + "X", false },
        { "sheet fault of no known kind", head + "X\x09" + u32(0) + u32(2) + "S1" + "E", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const auto workbook = office::detail::readXlsCellStream(c.stream, QStringLiteral("f.xls"));
            EXPECT_TRUE(c.reads);
            EXPECT_EQ(workbook->sheet(QStringLiteral("S1"))->cellText(2, 2), QStringLiteral("ab"));
            EXPECT_EQ(workbook->sheet(QStringLiteral("S1"))->usedRange().lastRow, 3);
        } catch (const WorkbookError& error) {
            EXPECT_FALSE(c.reads);
            EXPECT_EQ(error.message(), Damaged + QStringLiteral("f.xls"));
        }
    }
}

TEST_F(HostileWorkbookTest, CsvInUtf16IsReadAndAnUnclosedQuoteNamesItsLine)
{
    const QString text = QStringLiteral("姓名,手机\r\n张三,13812345678\r\n");
    QByteArray little("\xFF\xFE", 2), big("\xFE\xFF", 2);
    for (const QChar ch : text) {
        little += char(ch.unicode() & 0xFF);
        little += char(ch.unicode() >> 8);
        big += char(ch.unicode() >> 8);
        big += char(ch.unicode() & 0xFF);
    }
    for (const auto& [name, bytes] : { std::pair { "little.csv", little }, std::pair { "big.csv", big } }) {
        SCOPED_TRACE(name);
        const QString file = path(QString::fromLatin1(name));
        officetest::writeBytes(file, bytes);
        const auto workbook = Workbook::open(file);
        const office::Sheet& sheet = *workbook->sheet(QStringLiteral("sheet1"));
        EXPECT_EQ(sheet.usedRange().lastRow, 2);
        officetest::expectCells(sheet, { { 1, 1, "姓名", CellKind::Text }, { 2, 2, "13812345678", CellKind::Text } });
    }

    // The quote opens on line 3, after a quoted field that spans two lines.
    const QString file = path(QStringLiteral("quote.csv"));
    officetest::writeBytes(file, "a,\"b\r\nc\"\r\nd,\"e,f\r\ng,h\r\n");
    EXPECT_EQ(refusal(file), Damaged + file + QStringLiteral("（第3行：引号没有结束）"));
}

} // namespace

namespace {

// The parts of a minimal workbook with more sheets after its own: each (name, target) a sheet.
officetest::Parts withSheets(officetest::Parts parts, const std::vector<std::pair<QByteArray, QByteArray>>& sheets)
{
    const QByteArray type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
    QByteArray entries, relationships;
    int id = 10;
    for (const auto& [name, target] : sheets) {
        const QByteArray rid = "rId" + QByteArray::number(++id);
        entries
            += R"(<sheet name=")" + name + R"(" sheetId=")" + QByteArray::number(id) + R"(" r:id=")" + rid + R"("/>)";
        relationships += R"(<Relationship Id=")" + rid + R"(" Type=")" + type + R"(" Target=")" + target + R"("/>)";
    }
    for (auto& [name, bytes] : parts) {
        if (name == QLatin1String("xl/workbook.xml"))
            bytes.replace("</sheets>", entries + "</sheets>");
        if (name == QLatin1String("xl/_rels/workbook.xml.rels"))
            bytes.replace("</Relationships>", relationships + "</Relationships>");
    }
    return parts;
}

} // namespace

// A part is inflated once an open: two sheets that name one part, in any spelling, or a sheet that
// is the table of texts, would have it inflated for each (ten thousand sheets naming one part of
// 100 MB took hours); no spreadsheet program writes such a file.
TEST_F(HostileWorkbookTest, APartNamedByTwoSheetsIsRefusedBeforeItIsRead)
{
    const officetest::Parts parts = officetest::minimalXlsx(R"(<row r="1"><c r="A1"><v>1</v></c></row>)");
    const QString file = path(QStringLiteral("same.xlsx"));
    officetest::writeZip(file, withSheets(parts, { { "Copy", "Worksheets/SHEET1.xml" } }));
    EXPECT_EQ(refusal(file),
        Damaged + file + QStringLiteral("（工作表“Copy”（xl/Worksheets/SHEET1.xml）：与工作表“Data”是同一部分）"));
    officetest::writeZip(file, withSheets(parts, { { "Texts", "/xl/sharedStrings.xml" } }));
    EXPECT_EQ(refusal(file),
        Damaged + file + QStringLiteral("（工作表“Texts”（xl/sharedStrings.xml）：与共享字符串表是同一部分）"));
    // Sheets of their own parts read as ever.
    officetest::Parts more = withSheets(parts, { { "Second", "worksheets/sheet2.xml" } });
    more.emplace_back("xl/worksheets/sheet2.xml",
        R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="2"><c r="B2"><v>7</v></c></row></sheetData></worksheet>)");
    officetest::writeZip(file, more);
    EXPECT_EQ(Workbook::open(file)->sheet(QStringLiteral("Second"))->cellText(2, 2), QStringLiteral("7"));
}

// Each sheet that holds a cell costs a block of cells at least: a workbook of more sheets than the
// memory allowed holds is refused before the first is read, not after reading thousands.
TEST_F(HostileWorkbookTest, ManySheetsAreChargedBeforeTheFirstIsRead)
{
    officetest::Parts parts = officetest::minimalXlsx(R"(<row r="1"><c r="A1"><v>1</v></c></row>)");
    std::vector<std::pair<QByteArray, QByteArray>> sheets;
    for (int i = 2; i <= 40; ++i) {
        const QByteArray name = "sheet" + QByteArray::number(i) + ".xml";
        sheets.emplace_back("S" + QByteArray::number(i), "worksheets/" + name);
        parts.emplace_back(QString::fromLatin1("xl/worksheets/" + name),
            R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1"><v>)"
                + QByteArray::number(i) + "</v></c></row></sheetData></worksheet>");
    }
    const QString file = path(QStringLiteral("sheets.xlsx"));
    officetest::writeZip(file, withSheets(parts, sheets));
    try {
        office::detail::readXlsx(file, 30 * office::detail::FirstBlockBytes);
        ADD_FAILURE() << "read in less memory than its sheets take";
    } catch (const WorkbookError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("工作簿太大，内存不足，无法读取：%1（共40个工作表）").arg(file));
    }
    EXPECT_EQ(Workbook::open(file)->sheet(QStringLiteral("S40"))->cellText(1, 1), QStringLiteral("40"));
}

// A part read whole is checked against the sum the archive records for it, as a streamed one is.
TEST_F(HostileWorkbookTest, APartReadWholeWithAWrongSumIsDamaged)
{
    const QString file = path(QStringLiteral("sum.xlsx"));
    officetest::writeZip(file, officetest::minimalXlsx(R"(<row r="1"><c r="A1"><v>1</v></c></row>)"));
    QByteArray bytes = officetest::readBytes(file);
    const QByteArray name = "xl/workbook.xml";
    int patched = 0;
    for (qsizetype at = bytes.indexOf(name); at >= 0; at = bytes.indexOf(name, at + 1)) {
        // A local header (30 bytes before the name) has the sum at 14 and the name's length at
        // 26; a central one (46 bytes before it) at 16 and 28.
        const struct {
            qsizetype before, sum, nameLength;
            const char* signature;
        } headers[] = { { 30, 14, 26, "PK\x03\x04" }, { 46, 16, 28, "PK\x01\x02" } };
        for (const auto& h : headers) {
            const qsizetype header = at - h.before;
            if (header >= 0 && bytes.mid(header, 4) == h.signature
                && quint8(bytes[header + h.nameLength]) == name.size()) {
                bytes[header + h.sum] = char(bytes[header + h.sum] ^ 0x5a);
                ++patched;
            }
        }
    }
    ASSERT_EQ(patched, 2);
    officetest::writeBytes(file, bytes);
    EXPECT_EQ(refusal(file), Damaged + file + QStringLiteral("（xl/workbook.xml：压缩数据已损坏）"));
}

// The bytes inflated from one package, by parts read whole and streamed alike, are bounded
// together: a file whose parts each pass their own bounds still ends, with a message.
TEST_F(HostileWorkbookTest, TheWorkOfOneOpenIsBoundedWithAMessage)
{
    officetest::Parts parts = officetest::minimalXlsx(R"(<row r="1"><c r="A1"><v>1</v></c></row>)");
    parts.emplace_back("xl/blanks.xml", QByteArray(600 * 1024, ' '));
    const QString file = path(QStringLiteral("work.xlsx"));
    officetest::writeZip(file, parts);
    const QString bounded
        = QStringLiteral("工作簿解压后超过1 MB，读取时间过长，无法读取：%1（xl/blanks.xml）").arg(file);
    {
        const office::detail::ZipReader zip(file, 1024 * 1024);
        EXPECT_EQ(zip.read(QStringLiteral("xl/blanks.xml"))->size(), 600 * 1024);
        try {
            zip.read(QStringLiteral("xl/blanks.xml"));
            ADD_FAILURE() << "read past the bound";
        } catch (const WorkbookError& error) {
            EXPECT_EQ(error.message(), bounded);
        }
    }
    const office::detail::ZipReader zip(file, 1024 * 1024);
    const auto readToTheEnd = [&zip] {
        const auto stream = zip.stream(QStringLiteral("xl/blanks.xml"));
        char buffer[65536];
        while (stream->read(buffer, sizeof buffer) > 0) { }
    };
    readToTheEnd();
    try {
        readToTheEnd();
        ADD_FAILURE() << "streamed past the bound";
    } catch (const WorkbookError& error) {
        EXPECT_EQ(error.message(), bounded);
    }
    // A part whose recorded size alone passes the bound is refused before any of it is inflated.
    parts.emplace_back("xl/more.xml", QByteArray(1536 * 1024, ' '));
    officetest::writeZip(file, parts);
    const office::detail::ZipReader larger(file, 1024 * 1024);
    try {
        larger.stream(QStringLiteral("xl/more.xml"));
        ADD_FAILURE() << "opened a part larger than the bound";
    } catch (const WorkbookError& error) {
        EXPECT_EQ(error.message(),
            QStringLiteral("工作簿解压后超过1 MB，读取时间过长，无法读取：%1（xl/more.xml）").arg(file));
    }
}
