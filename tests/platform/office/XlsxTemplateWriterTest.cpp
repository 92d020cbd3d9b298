// Writing rows into an .xlsx template: sheet order, styles kept, number and date formats, clear refusals.
#include "OfficeTestFiles.h"
#include "platform/office/Workbook.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using office::CellKind;
using office::Workbook;
using office::WorkbookError;
using office::XlsxTemplateWriter;

namespace {

// Each test gets a fixture object of its own, and with it a fresh temporary folder that is deleted
// when the object goes. Tests can therefore reuse file names without seeing one another's files.
class XlsxTemplateWriterTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

// The sheet name the tests look up in the generated workbooks. Because this constant is called
// Sheet, the class has to be written as office::Sheet below.
const QString Sheet = QStringLiteral("Data");

} // namespace

// Cells are set out of order on purpose, then the saved file is checked twice: as raw XML for
// order and attributes, and through Workbook for the values a reader gets.
TEST_F(XlsxTemplateWriterTest, PutsNewRowsAndCellsInSheetOrderAndKeepsStyles)
{
    const QString templateFile = path(QStringLiteral("order.xlsx"));
    // Row 9 holds a single styled cell. The cells of row 12 carry no r attribute, so their places
    // follow from their order: the text is A12 and the number is B12.
    officetest::writeZip(templateFile,
        officetest::minimalXlsx(R"(<row r="9" spans="3:3"><c r="C9" s="1"><v>5</v></c></row>)"
                                R"(<row r="12"><c t="inlineStr"><is><t>a</t></is></c><c><v>2</v></c></row>)",
            R"(<cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="0"/></cellXfs>)"));
    XlsxTemplateWriter writer(templateFile);
    // Row 9 is filled on both sides of C9 and on it, rows 10, 15 and 16 are new, and row 3 comes
    // late although it belongs before every template row. An empty QVariant given to setCell
    // clears A12, whereas in a setRows block it leaves the template's cell alone.
    const struct {
        int row;
        int column;
        QVariant value;
        const char* text;
        CellKind kind;
    } cases[] = {
        { 9, 5, QStringLiteral("after"), "after", CellKind::Text },
        { 9, 1, QStringLiteral("before"), "before", CellKind::Text },
        { 9, 3, QStringLiteral("replaced"), "replaced", CellKind::Text },
        { 10, 2, qlonglong(13812345678), "13812345678", CellKind::Number },
        { 12, 2, QStringLiteral("  spaced\nline  "), "  spaced\nline  ", CellKind::Text },
        { 12, 3, QStringLiteral("bell\athere"), "bellthere", CellKind::Text },
        { 15, 1, 42, "42", CellKind::Number },
        { 3, 1, 0.1, "0.1", CellKind::Number },
        { 12, 1, QVariant(), "", CellKind::Empty },
        { 16, 1, QDateTime(QDate(2026, 12, 12), QTime(10, 11, 12)), "2026-12-12 10:11:12", CellKind::Date },
        { 16, 2, QDate(2026, 12, 12), "2026-12-12", CellKind::Date },
        { 16, 3, true, "TRUE", CellKind::Boolean },
        { 16, 4, QString(40000, QLatin1Char('x')), "", CellKind::Text },
    };
    // The sheet is addressed as DATA but read back as Data, so this loop also holds the writer to
    // matching sheet names without regard to case.
    for (const auto& c : cases)
        writer.setCell(QStringLiteral("DATA"), c.row, c.column, c.value);
    const QString output = path(QStringLiteral("order-out.xlsx"));
    writer.save(output);

    const QByteArray xml = officetest::zipEntry(output, QStringLiteral("xl/worksheets/sheet1.xml"));
    // C9 keeps s="1" although its content turns from a number into inline text. A12, B12 and C12
    // must have explicit references, even though the template's row 12 had none.
    const QList<QByteArray> inOrder { R"(<row r="3">)", R"(<row r="9">)", R"(r="A9")",
        R"(<c r="C9" s="1" t="inlineStr">)", R"(r="E9")", R"(<row r="10">)", R"(<row r="12">)", R"(r="A12")",
        R"(r="B12")", R"(r="C12")", R"(<row r="15">)" };
    officetest::expectInOrder(xml, inOrder);
    // The template said spans="3:3" for row 9, which no longer fits once A9 and E9 exist, so the
    // attribute has to go.
    EXPECT_FALSE(xml.contains("spans="));

    const auto workbook = Workbook::open(output);
    const office::Sheet* sheet = workbook->sheet(QStringLiteral("Data"));
    ASSERT_NE(sheet, nullptr);
    // A spreadsheet cell holds at most 32767 characters, so the 40000 given are cut. The loop
    // below skips this cell because its table entry has only a placeholder text.
    EXPECT_EQ(sheet->cellText(16, 4), QString(32767, QLatin1Char('x')));
    for (const auto& c : cases) {
        if (c.column == 4 && c.row == 16)
            continue;
        EXPECT_EQ(sheet->cellText(c.row, c.column), QString::fromUtf8(c.text)) << c.row << "," << c.column;
        EXPECT_EQ(sheet->cellKind(c.row, c.column), c.kind) << c.row << "," << c.column;
    }
}

// A calculation chain lists the cells that hold formulas. If it still names a cell whose formula
// was overwritten, Excel may report the workbook as damaged, so the part has to go together with
// both entries that refer to it.
TEST_F(XlsxTemplateWriterTest, OverwritingAFormulaDropsTheCalculationChain)
{
    auto parts = officetest::minimalXlsx(
        R"(<row r="1"><c r="A1"><f>1+1</f><v>2</v></c><c r="B1"><f>A1*2</f><v>4</v></c></row>)");
    // The parts are picked by position: 0 is the content types and 3 the workbook's relationships.
    // QByteArray::replace changes nothing when the closing tag is not found, so a new part order
    // in minimalXlsx would silently leave the chain undeclared here.
    parts[0].second.replace("</Types>",
        R"(<Override PartName="/xl/calcChain.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml"/></Types>)");
    parts[3].second.replace("</Relationships>",
        R"(<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain" Target="calcChain.xml"/></Relationships>)");
    parts.emplace_back("xl/calcChain.xml",
        R"(<calcChain xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><c r="A1" i="1"/><c r="B1"/></calcChain>)");
    const QString templateFile = path(QStringLiteral("formula.xlsx"));
    officetest::writeZip(templateFile, parts);

    // The counterpart: writing A2 touches no formula, so the chain must survive the save.
    XlsxTemplateWriter untouched(templateFile);
    untouched.setCell(QStringLiteral("Data"), 2, 1, QStringLiteral("x"));
    untouched.save(path(QStringLiteral("kept.xlsx")));
    EXPECT_FALSE(officetest::zipEntry(path(QStringLiteral("kept.xlsx")), QStringLiteral("xl/calcChain.xml")).isEmpty());

    XlsxTemplateWriter writer(templateFile);
    // A1 holds 1+1 in the template; replacing it with a plain 7 makes the chain's entry for A1
    // stale.
    writer.setCell(QStringLiteral("Data"), 1, 1, 7);
    const QString output = path(QStringLiteral("dropped.xlsx"));
    writer.save(output);
    // The part must be absent, not just empty, hence isNull here and isEmpty above.
    EXPECT_TRUE(officetest::zipEntry(output, QStringLiteral("xl/calcChain.xml")).isNull());
    EXPECT_FALSE(officetest::zipEntry(output, QStringLiteral("[Content_Types].xml")).contains("calcChain"));
    EXPECT_FALSE(officetest::zipEntry(output, QStringLiteral("xl/_rels/workbook.xml.rels")).contains("calcChain"));
    const auto workbook = Workbook::open(output);
    EXPECT_EQ(workbook->sheet(QStringLiteral("Data"))->cellText(1, 1), QStringLiteral("7"));
    // B1 still reads 4, the result stored in the template, although A1*2 would now be 14. Neither
    // saving nor reading recalculates formulas.
    EXPECT_EQ(workbook->sheet(QStringLiteral("Data"))->cellText(1, 2), QStringLiteral("4"));
}

TEST_F(XlsxTemplateWriterTest, RefusesWhatItCannotDoWithAClearError)
{
    const QString templateFile = path(QStringLiteral("template.xlsx"));
    officetest::writeZip(templateFile, officetest::minimalXlsx({}));
    // The extension is right but the content is no zip archive, so the constructor has to refuse
    // it by content.
    officetest::writeBytes(path(QStringLiteral("text.xlsx")), "not a workbook");

    EXPECT_THROW(XlsxTemplateWriter(path(QStringLiteral("missing.xlsx"))), WorkbookError);
    EXPECT_THROW(XlsxTemplateWriter(path(QStringLiteral("text.xlsx"))), WorkbookError);
    XlsxTemplateWriter writer(templateFile);
    // Written out instead of using EXPECT_THROW because the message is checked too: it must name
    // the sheet that was not found.
    try {
        writer.setCell(QStringLiteral("Sheet1"), 9, 1, QStringLiteral("x"));
        ADD_FAILURE() << "unknown sheet accepted";
    } catch (const WorkbookError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("Sheet1")));
    }
    // Rows and columns count from 1, so row 0 is refused, and so is column 16385, one past the
    // last column, XFD.
    EXPECT_THROW(writer.setCell(Sheet, 0, 1, 1), WorkbookError);
    EXPECT_THROW(writer.setCell(Sheet, 1, 16385, 1), WorkbookError);
    // Supplies no value for any cell, so the refusals below can only come from the sheet name or
    // the block's bounds.
    const auto none = [](int, int) { return QVariant(); };
    EXPECT_THROW(writer.setRows(Sheet, 0, 1, 1, none), WorkbookError);
    // The first row is the last valid one, but two rows from 1048576 would end at 1048577. The end
    // of the block has to be checked as well as its start.
    EXPECT_THROW(writer.setRows(Sheet, 1048576, 2, 1, none), WorkbookError);
    EXPECT_THROW(writer.setRows(Sheet, 1, 1, 16385, none), WorkbookError);
    EXPECT_THROW(writer.setRows(QStringLiteral("Sheet1"), 1, 1, 1, none), WorkbookError);
    // The refused calls above must leave the writer usable: this valid cell is accepted, and the
    // save then fails only because the target folder does not exist.
    writer.setCell(Sheet, 9, 1, QStringLiteral("x"));
    const QString unwritable = path(QStringLiteral("no-such-folder/out.xlsx"));
    EXPECT_THROW(writer.save(unwritable), WorkbookError);
    EXPECT_FALSE(QFile::exists(unwritable + QStringLiteral(".part")));
}

// The block covers rows 2 to 5 of a template with rows 1, 3 and 7, so it has to add rows before
// and after an existing one, merge into row 3, and leave the rows outside it alone.
TEST_F(XlsxTemplateWriterTest, ARowBlockGoesInSheetOrderAroundTheTemplateRows)
{
    // Row 3 has something to lose in each place: a height of its own, a value in A3, a style on
    // B3, a formula in C3, and E3 to the right of the three block columns.
    auto parts = officetest::minimalXlsx(
        R"(<row r="1"><c r="A1" t="inlineStr"><is><t>title</t></is></c></row>)"
        R"(<row r="3" ht="30" customHeight="1" spans="1:5"><c r="A3"><v>1</v></c><c r="B3" s="1"><v>2</v></c>)"
        R"(<c r="C3"><f>A3+B3</f><v>3</v></c><c r="E3" t="inlineStr"><is><t>beside</t></is></c></row>)"
        R"(<row r="7"><c r="A7" t="inlineStr"><is><t>footer</t></is></c></row>)",
        R"(<cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="0" fontId="0" applyFont="1"/></cellXfs>)");
    // The sheet is the last part. Its declared range already encloses the block, so the same A1:E7
    // is expected in the output.
    parts.back().second.replace("<sheetData>", R"(<dimension ref="A1:E7"/><sheetData>)");
    const QString templateFile = path(QStringLiteral("block.xlsx"));
    officetest::writeZip(templateFile, parts);

    // Rows 2 to 5, columns A to C; row 4 gives nothing, A3 keeps the template's value.
    const std::map<std::pair<int, int>, QVariant> values {
        { { 2, 1 }, QStringLiteral("a<b & c>") },
        { { 2, 3 }, 2.5 },
        { { 3, 2 }, QStringLiteral("over") },
        { { 3, 3 }, true },
        { { 5, 1 }, qlonglong(13812345678) },
        { { 5, 2 }, QStringLiteral(" spaced ") },
    };
    // Records each request for a value. It is read only after save, so the check holds whether the
    // writer asks during setRows or while saving.
    std::vector<std::pair<int, int>> asked;
    XlsxTemplateWriter writer(templateFile);
    // B2 lies inside the block, but the callback has no value for it. The cell set beforehand must
    // then remain.
    writer.setCell(Sheet, 2, 2, QStringLiteral("set first"));
    // The arguments are first row, row count and column count: 2, 4 and 3 mean rows 2 to 5 and
    // columns 1 to 3. The callback gets sheet positions counted from 1, not offsets into the
    // block.
    writer.setRows(Sheet, 2, 4, 3, [&](int row, int column) {
        asked.emplace_back(row, column);
        const auto value = values.find({ row, column });
        return value == values.end() ? QVariant() : value->second;
    });
    const QString output = path(QStringLiteral("block-out.xlsx"));
    writer.save(output);

    // Twelve requests are expected, four rows of three, including those for cells without a value
    // such as all of row 4.
    std::vector<std::pair<int, int>> inOrder;
    for (int row = 2; row <= 5; ++row) {
        for (int column = 1; column <= 3; ++column)
            inOrder.emplace_back(row, column);
    }
    EXPECT_EQ(asked, inOrder); // each cell once, row by row, left to right

    const QByteArray xml = officetest::zipEntry(output, QStringLiteral("xl/worksheets/sheet1.xml"));
    // In row 3 the height stays while spans is dropped, A3 is untouched, B3 keeps its style under
    // the new text, and C3 becomes a plain boolean with no formula left. Markup characters in A2
    // come out escaped.
    const QList<QByteArray> pieces { R"(<dimension ref="A1:E7"/>)", R"(<row r="1">)",
        R"(<row r="2"><c r="A2" t="inlineStr"><is><t>a&lt;b &amp; c&gt;</t></is></c>)",
        R"(<c r="B2" t="inlineStr"><is><t>set first</t></is></c><c r="C2"><v>2.5</v></c></row>)",
        R"(<row r="3" ht="30" customHeight="1"><c r="A3"><v>1</v></c>)",
        R"(<c r="B3" s="1" t="inlineStr"><is><t>over</t></is></c><c r="C3" t="b"><v>1</v></c>)",
        R"(<c r="E3" t="inlineStr"><is><t>beside</t></is></c></row>)", R"(<row r="5"><c r="A5"><v>13812345678</v></c>)",
        R"(<c r="B5" t="inlineStr"><is><t xml:space="preserve"> spaced </t></is></c></row>)", R"(<row r="7">)" };
    officetest::expectInOrder(xml, pieces);
    EXPECT_FALSE(xml.contains(R"(<row r="4")")); // a row without values is left out

    const auto workbook = Workbook::open(output);
    const office::Sheet* sheet = workbook->sheet(Sheet);
    ASSERT_NE(sheet, nullptr);
    // Reading back also confirms that A4, in the row left out of the XML, is simply an empty cell.
    officetest::expectCells(*sheet,
        {
            { 1, 1, "title", CellKind::Text },
            { 2, 1, "a<b & c>", CellKind::Text },
            { 2, 2, "set first", CellKind::Text },
            { 2, 3, "2.5", CellKind::Number },
            { 3, 1, "1", CellKind::Number },
            { 3, 2, "over", CellKind::Text },
            { 3, 3, "TRUE", CellKind::Boolean },
            { 3, 5, "beside", CellKind::Text },
            { 4, 1, "", CellKind::Empty },
            { 5, 1, "13812345678", CellKind::Number },
            { 5, 2, " spaced ", CellKind::Text },
            { 7, 1, "footer", CellKind::Text },
        });
}

// Streamed texts are written straight from their characters; what ends up in the sheet is what a
// cell set on its own gets: escaped, blanks kept where they would be lost, characters XML cannot
// carry dropped, other planes' characters whole, over-long text cut.
TEST_F(XlsxTemplateWriterTest, StreamedTextsAreWrittenAsCellsSetOneByOne)
{
    const QString templateFile = path(QStringLiteral("texts.xlsx"));
    officetest::writeZip(templateFile, officetest::minimalXlsx(""));
    // xml:space="preserve" is expected for a blank at either end, the ideographic space U+3000
    // included, and for a line break, but not for a tab inside the text. An empty string still
    // makes a text cell, unlike an empty QVariant. The emoji is two UTF-16 units in the QString
    // and must come out as one UTF-8 character.
    const struct {
        QString value;
        QString readBack;
        const char* expectedCell; // nullptr: not compared byte for byte
    } cases[] = {
        { QStringLiteral("a<b & c>"), QStringLiteral("a<b & c>"), R"(<is><t>a&lt;b &amp; c&gt;</t></is>)" },
        { QStringLiteral("收货人"), QStringLiteral("收货人"), "<is><t>收货人</t></is>" },
        { QStringLiteral("café"), QStringLiteral("café"), "<is><t>café</t></is>" },
        { QStringLiteral(" lead"), QStringLiteral(" lead"), R"(<t xml:space="preserve"> lead</t>)" },
        { QStringLiteral("trail\u3000"), QStringLiteral("trail\u3000"), "<t xml:space=\"preserve\">trail\u3000</t>" },
        { QStringLiteral("two\nlines"), QStringLiteral("two\nlines"), "<t xml:space=\"preserve\">two\nlines</t>" },
        { QStringLiteral("tab\tin"), QStringLiteral("tab\tin"), "<is><t>tab\tin</t></is>" },
        { QStringLiteral(""), QStringLiteral(""), "<is><t></t></is>" },
        { QStringLiteral("bell\athere\uFFFE"), QStringLiteral("bellthere"), "<is><t>bellthere</t></is>" },
        { QStringLiteral("emoji \U0001F600"), QStringLiteral("emoji \U0001F600"), "<is><t>emoji \U0001F600</t></is>" },
        { QString(40000, QLatin1Char('x')), QString(32767, QLatin1Char('x')), nullptr },
    };
    const int count = int(std::size(cases));
    QByteArray streamedXml;
    // Indexed by the loop's flag: texts[0] holds what setCell produced, texts[1] what setRows
    // produced.
    std::vector<QString> texts[2];
    for (const bool streamed : { false, true }) {
        // Each pass needs a fresh writer on the same template, otherwise the second would start
        // with the first one's cells. Both save to the same file, so everything needed later is
        // collected before the next pass.
        XlsxTemplateWriter writer(templateFile);
        if (streamed) {
            // Rows start at 1 and the table at 0, so row 4 takes cases[3], the text with a leading
            // blank.
            writer.setRows(Sheet, 1, count, 1, [&cases](int row, int) { return QVariant(cases[row - 1].value); });
        } else {
            for (int row = 1; row <= count; ++row)
                writer.setCell(Sheet, row, 1, cases[row - 1].value);
        }
        const QString output = path(QStringLiteral("texts-out.xlsx"));
        writer.save(output);
        if (streamed)
            streamedXml = officetest::zipEntry(output, QStringLiteral("xl/worksheets/sheet1.xml"));
        const auto workbook = Workbook::open(output);
        const office::Sheet* sheet = workbook->sheet(Sheet);
        ASSERT_NE(sheet, nullptr);
        for (int row = 1; row <= count; ++row) {
            EXPECT_EQ(sheet->cellKind(row, 1), CellKind::Text) << row;
            texts[streamed].push_back(sheet->cellText(row, 1));
        }
    }
    EXPECT_EQ(texts[1], texts[0]);
    for (int row = 1; row <= count; ++row) {
        const auto& c = cases[row - 1];
        EXPECT_EQ(texts[1][size_t(row - 1)], c.readBack) << row;
        if (c.expectedCell) {
            // Expected pieces that begin with a t element and its attribute lack the enclosing is
            // tag, which is added here. Row 4 thus looks for <c r="A4" t="inlineStr"><is><t
            // xml:space="preserve"> lead</t>, while row 1 brings its own is tag.
            EXPECT_TRUE(streamedXml.contains(QByteArray(R"(<c r="A)") + QByteArray::number(row) + R"(" t="inlineStr">)"
                + (QByteArray(c.expectedCell).startsWith("<t ") ? "<is>" : "") + c.expectedCell))
                << c.expectedCell;
        }
    }
}

// A date is stored as a day number and only its cell format makes it a date, so the writer must
// add a format where the cell's own would show the value wrongly. Both ways of writing must give
// the same cells and the same formats.
TEST_F(XlsxTemplateWriterTest, DatesAndNumbersGetTheFormatASpreadsheetWouldGiveThem)
{
    // Format 0 General, 1 text with its own font, 2 a date format of its own.
    const QByteArray cellXfs
        = R"(<cellXfs count="3"><xf numFmtId="0" fontId="0"/>)"
          R"(<xf numFmtId="49" fontId="1" applyFont="1"/><xf numFmtId="14" fontId="0"/></cellXfs>)";
    auto parts = officetest::minimalXlsx(R"(<row r="1"><c r="A1" s="1"/><c r="B1" s="2"/><c r="C1" s="1"/></row>)"
                                         R"(<row r="2"><c r="A2" s="1"/><c r="B2" s="2"/></row>)",
        cellXfs);
    const QString templateFile = path(QStringLiteral("formats.xlsx"));
    officetest::writeZip(templateFile, parts);
    const QDateTime paid(QDate(2026, 12, 1), QTime(8, 0, 0));
    // New formats are numbered from 3 in the order they are first needed: date and time for A1,
    // General for C1, date for D1. The entries are therefore listed in the order streaming asks
    // for them; reordering them would change the expected s values in the cell-by-cell pass. A2
    // reuses 3, and B1 keeps 2 because that is already a date format. 1 December 2026 is day
    // 46357, and 08:00 adds 8/24. 31 December 1899 lies before day 1 and becomes text.
    const struct {
        int row;
        int column;
        QVariant value;
        const char* text;
        CellKind kind;
        const char* expectedCell; // the cell's start in the sheet
    } cases[] = {
        { 1, 1, paid, "2026-12-01 08:00:00", CellKind::Date, R"(<c r="A1" s="3"><v>46357.333333333336</v>)" },
        { 1, 2, paid, "2026-12-01 08:00:00", CellKind::Date, R"(<c r="B1" s="2"><v>46357.333333333336</v>)" },
        { 1, 3, 100.5, "100.5", CellKind::Number, R"(<c r="C1" s="4"><v>100.5</v>)" },
        { 1, 4, QDate(1900, 1, 1), "1900-01-01", CellKind::Date, R"(<c r="D1" s="5"><v>1</v>)" },
        { 1, 5, 7, "7", CellKind::Number, R"(<c r="E1"><v>7</v>)" },
        { 1, 6, QDate(1899, 12, 31), "1899-12-31", CellKind::Text, R"(<c r="F1" t="inlineStr">)" },
        { 2, 1, paid.addDays(1), "2026-12-02 08:00:00", CellKind::Date,
            R"(<c r="A2" s="3"><v>46358.333333333336</v>)" },
        { 2, 2, QStringLiteral("text"), "text", CellKind::Text, R"(<c r="B2" s="2" t="inlineStr">)" },
        { 2, 3, qlonglong(-3), "-3", CellKind::Number, R"(<c r="C2"><v>-3</v>)" },
    };
    for (const bool streamed : { false, true }) {
        SCOPED_TRACE(streamed ? "streamed" : "set cell by cell");
        XlsxTemplateWriter writer(templateFile);
        if (streamed) {
            // Positions not in the table, such as row 2 from column 4 on, give an empty QVariant
            // and so no cell.
            writer.setRows(Sheet, 1, 2, 6, [&cases](int row, int column) {
                for (const auto& c : cases) {
                    if (c.row == row && c.column == column)
                        return c.value;
                }
                return QVariant();
            });
        } else {
            for (const auto& c : cases)
                writer.setCell(Sheet, c.row, c.column, c.value);
        }
        const QString output = path(QStringLiteral("formats-out.xlsx"));
        writer.save(output);

        const QByteArray xml = officetest::zipEntry(output, QStringLiteral("xl/worksheets/sheet1.xml"));
        const auto workbook = Workbook::open(output);
        const office::Sheet* sheet = workbook->sheet(Sheet);
        ASSERT_NE(sheet, nullptr);
        for (const auto& c : cases) {
            EXPECT_TRUE(xml.contains(c.expectedCell)) << c.expectedCell << " in " << xml.constData();
            // B1 keeps the template's date-only format, yet its text must still include the time.
            EXPECT_EQ(sheet->cellText(c.row, c.column), QString::fromUtf8(c.text)) << c.row << "," << c.column;
            EXPECT_EQ(sheet->cellKind(c.row, c.column), c.kind) << c.row << "," << c.column;
        }
        // The added formats are copies of the cells' own, each made once: a date and time and General
        // from the text format (keeping its font), a date from General.
        const QByteArray styles = officetest::zipEntry(output, QStringLiteral("xl/styles.xml"));
        // Ids below 164 are reserved for built-in formats, so the added ones start there.
        EXPECT_TRUE(styles.contains(R"(<numFmts count="2"><numFmt numFmtId="164" formatCode="yyyy-mm-dd hh:mm:ss"/>)"
                                    R"(<numFmt numFmtId="165" formatCode="yyyy-mm-dd"/></numFmts>)"))
            << styles.constData();
        // Three formats from the template plus three added. A count above 6 would mean that a copy
        // was made per cell rather than shared.
        EXPECT_TRUE(styles.contains(R"(<cellXfs count="6">)")) << styles.constData();
        EXPECT_TRUE(styles.contains(R"(<xf numFmtId="0" fontId="1" applyFont="1" applyNumberFormat="1"/>)"));
        // The streamed sheet comes after the styles in the template; the styles move behind it.
        const auto names = officetest::readZip(output);
        EXPECT_EQ(names.back().first, streamed ? "xl/styles.xml" : "xl/worksheets/sheet1.xml");
    }
}

// Fractions and texts display correctly in General, so neither way of writing may touch the styles
// part.
TEST_F(XlsxTemplateWriterTest, TheStylesStayAsTheyWereWhenNoValueNeedsAFormat)
{
    const QString templateFile = path(QStringLiteral("plain.xlsx"));
    officetest::writeZip(templateFile, officetest::minimalXlsx({}));
    const QByteArray before = officetest::zipEntry(templateFile, QStringLiteral("xl/styles.xml"));
    for (const bool streamed : { false, true }) {
        XlsxTemplateWriter writer(templateFile);
        if (streamed)
            writer.setRows(Sheet, 1, 100, 2, [](int row, int column) {
                // Column 1 gets numbers and column 2 texts, so both kinds pass through the
                // streamed path.
                return column == 1 ? QVariant(row * 1.5) : QVariant(QStringLiteral("r%1").arg(row));
            });
        else
            writer.setCell(Sheet, 1, 1, 12.5);
        const QString output = path(QStringLiteral("plain-out.xlsx"));
        writer.save(output);
        // Compared byte for byte: even an equivalent rewrite of the styles would fail here.
        EXPECT_EQ(officetest::zipEntry(output, QStringLiteral("xl/styles.xml")), before) << streamed;
        // Checks one cell per pass to show that values were written: the last of the block, B100,
        // when streamed, and A1 otherwise.
        EXPECT_EQ(Workbook::open(output)->sheet(Sheet)->cellText(streamed ? 100 : 1, streamed ? 2 : 1),
            streamed ? QStringLiteral("r100") : QStringLiteral("12.5"));
    }
}

TEST_F(XlsxTemplateWriterTest, DatesOfThe1904SystemAndWorkbooksWithoutFormats)
{
    const QDateTime paid(QDate(2026, 12, 1), QTime(8, 0, 0));
    const QString with1904 = path(QStringLiteral("1904.xlsx"));
    // The workbook property makes day numbers count from 1904, which puts them 1462 below the
    // usual ones: 46357 becomes 44895, with the same fraction for 08:00.
    officetest::writeZip(with1904, officetest::minimalXlsx({}, {}, {}, R"(<workbookPr date1904="1"/>)"));
    auto parts = officetest::minimalXlsx({});
    // Position 4 is the styles part in the list minimalXlsx returns; the index has to follow any
    // change of order there.
    parts.erase(parts.begin() + 4); // no styles part
    const QString withoutStyles = path(QStringLiteral("nostyles.xlsx"));
    officetest::writeZip(withoutStyles, parts);

    // Without styles there is no format to mark a number as a date, so the value is written as
    // text that reads the same. With styles, the template's single format 0 gets a date copy,
    // numbered 1.
    const struct {
        QString templateFile;
        const char* expectedCell;
        CellKind kind;
    } cases[] = {
        { with1904, R"(<c r="A1" s="1"><v>44895.333333333336</v>)", CellKind::Date },
        { withoutStyles, R"(<c r="A1" t="inlineStr"><is><t>2026-12-01 08:00:00</t>)", CellKind::Text },
    };
    for (const auto& c : cases) {
        XlsxTemplateWriter writer(c.templateFile);
        writer.setCell(Sheet, 1, 1, paid);
        const QString output = path(QStringLiteral("dates-out.xlsx"));
        writer.save(output);
        EXPECT_TRUE(officetest::zipEntry(output, QStringLiteral("xl/worksheets/sheet1.xml")).contains(c.expectedCell))
            << officetest::zipEntry(output, QStringLiteral("xl/worksheets/sheet1.xml")).constData();
        const auto workbook = Workbook::open(output);
        const office::Sheet* sheet = workbook->sheet(Sheet);
        // Reading must apply the 1904 setting as well: 44895 taken as an ordinary day number would
        // be 30 November 2022. Both templates give the same text, and only the cell kind tells
        // them apart.
        EXPECT_EQ(sheet->cellText(1, 1), QStringLiteral("2026-12-01 08:00:00"));
        EXPECT_EQ(sheet->cellKind(1, 1), c.kind);
    }
}
