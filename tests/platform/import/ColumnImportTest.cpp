// Importing a sheet by column letters: the settings refused in order, rows filled from their columns.
#include "platform/import/ColumnImport.h"

#include "platform/Refusal.h"
#include "platform/db/Database.h"
#include "support/AppFixture.h"

#include <QHash>
#include <gtest/gtest.h>
#include <map>

namespace {

using imports::ColumnImport;
using imports::ImportField;
using imports::RowOutcome;

// A workbook in memory: sheets of cells given by row, column and text.
class FakeSheet : public office::Sheet {
public:
    // The range is whatever the test declares and isn't derived from the cells, so a test can
    // place text outside it and check that it isn't read.
    FakeSheet(QString name, office::CellRange range)
        : m_name(std::move(name))
        , m_range(range)
    {
    }
    QString name() const override { return m_name; }
    office::CellRange usedRange() const override { return m_range; }
    // A cell never set reads as an empty string, since QHash::value falls back to a default
    // QString.
    QString cellText(int row, int column) const override { return m_cells.value(qMakePair(row, column)); }
    void set(int row, int column, const QString& text) { m_cells.insert(qMakePair(row, column), text); }

private:
    QString m_name;
    office::CellRange m_range;
    QHash<QPair<int, int>, QString> m_cells;
};

class FakeWorkbook : public office::Workbook {
public:
    // The fake workbooks alive now.
    static inline int alive = 0;
    FakeWorkbook() { ++alive; }
    ~FakeWorkbook() override { --alive; }
    // Copying is ruled out because a copied workbook would raise no count yet lower it when
    // destroyed, and `alive` would drift from the truth.
    FakeWorkbook(const FakeWorkbook&) = delete;
    FakeWorkbook& operator=(const FakeWorkbook&) = delete;

    QStringList sheetNames() const override
    {
        QStringList names;
        for (const auto& s : m_sheets)
            names << s->name();
        return names;
    }
    // Names match without regard to case, so "orders" finds "Orders". The workbook keeps ownership
    // of the sheet, and an unknown name gives null.
    const office::Sheet* sheet(const QString& name) const override
    {
        for (const auto& s : m_sheets) {
            if (s->name().compare(name, Qt::CaseInsensitive) == 0)
                return s.get();
        }
        return nullptr;
    }
    // The returned reference stays valid when more sheets are added: the vector may move its
    // pointers, but the sheets themselves stay where they are on the heap.
    FakeSheet& add(const QString& name, office::CellRange range)
    {
        m_sheets.push_back(std::make_unique<FakeSheet>(name, range));
        return *m_sheets.back();
    }

private:
    std::vector<std::unique_ptr<FakeSheet>> m_sheets;
};

// A sheet "Orders" of `rows` rows and 5 columns; cell (r, c) reads "r<r>c<c>".
std::unique_ptr<FakeWorkbook> gridWorkbook(int rows, int columns = 5)
{
    auto workbook = std::make_unique<FakeWorkbook>();
    // The range reads first row, first column, last row, last column, all counted from 1, so 4
    // rows and 5 columns give { 1, 1, 4, 5 }.
    FakeSheet& sheet = workbook->add(QStringLiteral("Orders"), { 1, 1, rows, columns });
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c)
            sheet.set(r, c, QStringLiteral("r%1c%2").arg(r).arg(c));
    }
    return workbook;
}

// Fields: 0 never read (a key), 1 and 2 plain, 3 loses a leading apostrophe.
std::vector<imports::ImportField> fourFields()
{
    std::vector<imports::ImportField> fields(4);
    fields[0].readFromSheet = false;
    fields[3].cutLeadingApostrophe = true;
    return fields;
}

// Zero stands for "no column". Lower case, surrounding blanks, two letters, digits and the
// full-width "Ａ" all give it, so no near miss is quietly turned into a real column.
TEST(ColumnImportTest, ColumnLettersAreSingleUpperCaseLettersOnly)
{
    const struct {
        const char* letter;
        int column;
    } cases[] = { { "A", 1 }, { "M", 13 }, { "Z", 26 }, { "m", 0 }, { " A", 0 }, { "A ", 0 }, { "AA", 0 }, { "", 0 },
        { "1", 0 }, { "Ａ", 0 } };
    for (const auto& c : cases)
        EXPECT_EQ(imports::columnLetterToNumber(QString::fromUtf8(c.letter)), c.column) << c.letter;
}

TEST(ColumnImportTest, SettingsStepRefusesEmptyBoxesStartRowFirst)
{
    const QString missingSheet = QStringLiteral("请您输入想要读取Excel文件内的表名!");
    struct Case {
        const char* startRow;
        const char* sheet;
        const char* refusal; // nullptr: passes
    };
    // With both boxes empty the start row's message wins, and the sheet's message appears only
    // once a start row is given. The check is static and needs no workbook.
    const Case cases[] = {
        { "", "", "请您输入想要读取数据的起始行!" },
        { "", "sheet1", "请您输入想要读取数据的起始行!" },
        { "2", "", "请您输入想要读取Excel文件内的表名!" },
        { "2", "sheet1", nullptr },
    };
    for (const Case& c : cases) {
        try {
            imports::ColumnImport::checkSettings(
                QString::fromUtf8(c.startRow), QString::fromUtf8(c.sheet), missingSheet);
            // Reached only when nothing was thrown, so a case that expects a refusal fails here
            // instead of passing unnoticed.
            EXPECT_EQ(c.refusal, nullptr) << c.startRow << "/" << c.sheet;
        } catch (const platform::Refusal& refusal) {
            ASSERT_NE(c.refusal, nullptr) << c.startRow << "/" << c.sheet;
            EXPECT_EQ(refusal.text(), QString::fromUtf8(c.refusal));
            EXPECT_EQ(refusal.title(), QString());
            EXPECT_EQ(refusal.icon(), platform::MessageIcon::None);
            EXPECT_EQ(refusal.buttons(), platform::MessageButtons::Ok);
        }
    }
}

// No workbook is adopted here: the settings are checked from their text alone. Blanks around a
// number are accepted, as " 7 " gives 7, but a box holding only a blank is refused.
TEST(ColumnImportTest, StartRowMustBeAWholeNumberFromOne)
{
    imports::ColumnImport import(fourFields());
    for (const char* bad : { "0", "-3", "abc", "2.5", " " })
        EXPECT_THROW(import.settings(QString::fromUtf8(bad), "Orders", {}), imports::ImportError) << bad;
    // Beyond 16 bits is fine: rows are 64-bit.
    EXPECT_EQ(import.settings("40000", "Orders", {}).startRow, 40000);
    EXPECT_EQ(import.settings(" 7 ", "Orders", {}).startRow, 7);
}

TEST(ColumnImportTest, RowStepFillsEachFieldFromItsColumn)
{
    imports::ColumnImport import(fourFields());
    import.adopt("book.xlsx", gridWorkbook(4));
    // Field 0 is marked as not read, so its "A" has no effect. Field 1 takes column 3 and field 3
    // column 5, while "a" gives column 0 for field 2. The sheet name differs from "Orders" in case
    // on purpose.
    const imports::ImportSettings settings = import.settings("2", "orders", { "A", "C", "a", "E" });
    QStringList values = { "key", "old1", "old2", "old3" };
    // The return value is the row to read next: row 2 was read, so it is 3.
    EXPECT_EQ(import.readNextRow(settings, values), 3);
    // Field 0 is never read; a lower-case letter reads nothing and the box keeps its text.
    EXPECT_EQ(values, (QStringList { "key", "r2c3", "old2", "r2c5" }));
}

TEST(ColumnImportTest, AColumnClaimedTwiceGoesToTheFirstFieldOnly)
{
    imports::ColumnImport import(fourFields());
    import.adopt("book.xlsx", gridWorkbook(3));
    QStringList values = { "", "", "old", "" };
    import.readRow(import.settings("1", "Orders", { "B", "B", "B", "B" }), 1, values);
    // Field 0 also names B but is never read, so it doesn't use up the claim. Field 1 is the first
    // readable field to name column 2 and gets its text; fields 2 and 3 keep what they held.
    EXPECT_EQ(values, (QStringList { "", "r1c2", "old", "" }));
}

TEST(ColumnImportTest, ColumnsBeyondTheUsedRangeAreNotRead)
{
    imports::ColumnImport import(fourFields());
    auto workbook = std::make_unique<FakeWorkbook>();
    FakeSheet& sheet = workbook->add("Orders", { 1, 1, 2, 2 });
    sheet.set(1, 2, "in");
    // Column 3 holds text but lies past the range's last column, 2. Field 2 must keep "keep",
    // which shows that the range decides and not the cell's content.
    sheet.set(1, 3, "outside");
    import.adopt("book.xlsx", std::move(workbook));
    QStringList values = { "", "keep", "keep", "keep" };
    import.readRow(import.settings("1", "Orders", { "", "B", "C", "" }), 1, values);
    EXPECT_EQ(values, (QStringList { "", "in", "keep", "keep" }));
}

TEST(ColumnImportTest, UsedRangeNotStartingAtAStillReachesTheLastColumnAndRow)
{
    imports::ColumnImport import(fourFields());
    auto workbook = std::make_unique<FakeWorkbook>();
    // The range covers rows 3 to 5 and columns B to D. It is only three columns wide, so comparing
    // column 4 with the width instead of the last column would lose D.
    FakeSheet& sheet = workbook->add("Orders", { 3, 2, 5, 4 });
    sheet.set(5, 4, "corner");
    import.adopt("book.xlsx", std::move(workbook));
    // The count is the number of the last used row, 5, and not the three rows the range spans,
    // because start rows are counted from the top of the sheet.
    EXPECT_EQ(import.usedRowCount("Orders"), 5);
    // The list starts empty, and readRow has to make room for the fields it fills. Reading it with
    // value() turns a list that is too short into a failed comparison instead of an index out of
    // range.
    QStringList values;
    import.readRow(import.settings("5", "Orders", { "", "D", "", "" }), 5, values);
    EXPECT_EQ(values.value(1), "corner");
}

TEST(ColumnImportTest, OnlyOneLeadingApostropheIsCutAndOnlyWhereAsked)
{
    imports::ColumnImport import(fourFields());
    auto workbook = std::make_unique<FakeWorkbook>();
    FakeSheet& sheet = workbook->add("Orders", { 1, 1, 3, 2 });
    sheet.set(1, 1, "'13800000000");
    sheet.set(2, 1, "''5");
    sheet.set(3, 1, "12'3");
    sheet.set(1, 2, "'kept");
    import.adopt("book.xlsx", std::move(workbook));
    // Field 3, which cuts the apostrophe, reads column A; field 1, which doesn't, reads column B.
    // One row therefore shows both behaviours.
    const auto settings = import.settings("1", "Orders", { "", "B", "", "A" });
    // "''5" loses one apostrophe and keeps the other, and the one inside "12'3" stays because it
    // isn't leading.
    const char* expected[] = { "13800000000", "'5", "12'3" };
    for (int row = 1; row <= 3; ++row) {
        // A fresh list for each row, so text left from the row before can't pass for this row's
        // result.
        QStringList values;
        import.readRow(settings, row, values);
        EXPECT_EQ(values.value(3), QString::fromUtf8(expected[row - 1])) << row;
    }
    QStringList values;
    import.readRow(settings, 1, values);
    EXPECT_EQ(values.value(1), "'kept");
}

// Blanks around a cell's text are kept unless the last argument of readRow is true. The same cell
// is read both ways, so only that argument can make the difference.
TEST(ColumnImportTest, TrimmingIsTheCallersChoice)
{
    imports::ColumnImport import(fourFields());
    auto workbook = std::make_unique<FakeWorkbook>();
    workbook->add("Orders", { 1, 1, 1, 1 }).set(1, 1, " 12 ");
    import.adopt("book.xlsx", std::move(workbook));
    const auto settings = import.settings("1", "Orders", { "", "A" });
    QStringList values;
    import.readRow(settings, 1, values);
    EXPECT_EQ(values.value(1), " 12 ");
    import.readRow(settings, 1, values, true);
    EXPECT_EQ(values.value(1), "12");
}

TEST(ColumnImportTest, ReadsFailClearlyWithoutSheetOrWorkbook)
{
    imports::ColumnImport import(fourFields());
    QStringList values;
    // The settings accept a sheet name that no workbook has been asked about. Whether the sheet
    // exists comes out only on reading: first as an ImportError with no workbook open, then as a
    // SheetNotFoundError naming the sheet.
    const auto settings = import.settings("1", "Missing", { "", "A" });
    EXPECT_THROW(import.readRow(settings, 1, values), imports::ImportError);
    import.adopt("book.xlsx", gridWorkbook(2));
    try {
        import.readRow(settings, 1, values);
        FAIL() << "a missing sheet must throw";
    } catch (const imports::SheetNotFoundError& error) {
        EXPECT_EQ(error.sheetName(), "Missing");
    }
    import.close();
    // Closing drops the workbook but keeps the file name, and a read after it throws as it did
    // before any workbook was adopted.
    EXPECT_EQ(import.fileName(), "book.xlsx");
    EXPECT_THROW(import.readRow(import.settings("1", "Orders", {}), 1, values), imports::ImportError);
}

// Let go, the cells are read again by the next read, from the file as it was opened; the workbook
// is never held twice, and where it cannot be read again nothing is held.
TEST(ColumnImportTest, CellsLetGoAreReadAgainByTheNextRead)
{
    struct Case {
        const char* name;
        bool readable; // false: the read again throws, as for a file changed since
        bool cancelled;
    };
    const Case cases[] = { { "read again", true, false }, { "cancelled", true, true }, { "changed", false, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        imports::ColumnImport import(fourFields());
        int readsAgain = 0;
        std::vector<int> aliveWhileReading;
        import.adopt("book.xlsx", gridWorkbook(3), [&]() -> std::unique_ptr<office::Workbook> {
            ++readsAgain;
        // Records how many workbooks exist at the moment of reading again. It must be 0: the old
        // one has to be gone before the new one is built.
        aliveWhileReading.push_back(FakeWorkbook::alive);
        if (!c.readable)
            throw office::WorkbookError(QStringLiteral("changed"));
        // A null workbook is how the reader reports a cancel, whereas a changed file is reported
        // by throwing.
        return c.cancelled ? nullptr : gridWorkbook(3);
    });
    ASSERT_EQ(FakeWorkbook::alive, 1);
    import.letGo();
    EXPECT_EQ(FakeWorkbook::alive, 0);
    // Letting go frees the cells but leaves the import open, so isOpen() and holdsCells() differ
    // from here until the next successful read.
    EXPECT_TRUE(import.isOpen());
    EXPECT_FALSE(import.holdsCells());
    import.letGo();
    // Neither letGo() call runs the reader, not even the second one with nothing left to free.
    // Only a read does.
    EXPECT_EQ(readsAgain, 0);

    QStringList values;
    const auto settings = import.settings("2", "Orders", { "", "B" });
    if (c.readable && !c.cancelled) {
        import.readRow(settings, 3, values);
        EXPECT_EQ(values.value(1), "r3c2");
        EXPECT_TRUE(import.holdsCells());
        import.readRow(settings, 2, values);
        EXPECT_EQ(values.value(1), "r2c2");
    } else {
        // A cancel and a changed file may arrive as different exception types, so the check asks
        // only for std::exception. After either, the import is still open and holds nothing.
        EXPECT_THROW(import.readRow(settings, 3, values), std::exception);
        EXPECT_FALSE(import.holdsCells());
        EXPECT_TRUE(import.isOpen());
    }
    // One reading serves both rows in the readable case, as the second readRow finds the cells
    // already held. In the other cases the single failed attempt isn't repeated.
    EXPECT_EQ(readsAgain, 1);
    EXPECT_EQ(aliveWhileReading, std::vector<int> { 0 });
    import.close();
    EXPECT_FALSE(import.isOpen());
    // The counter is shared by all cases, so each must end at 0 or the next one's check for
    // exactly one workbook would fail.
    EXPECT_EQ(FakeWorkbook::alive, 0);
}
// A workbook that cannot be read again is kept.
imports::ColumnImport import(fourFields());
import.adopt("book.xlsx", gridWorkbook(3));
import.letGo();
// Adopted without a reader, the cells could not be had back, so letGo() leaves them in place;
// close() still frees them.
EXPECT_TRUE(import.holdsCells());
import.close();
EXPECT_EQ(FakeWorkbook::alive, 0);
}

class ColumnImportAllRowsTest : public testsupport::AppFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the table is created through the fixture's database.
        AppFixture::SetUp();
        db().execute("CREATE TABLE Imported (row INTEGER, a TEXT, b TEXT)");
    }
    qint64 storedCount() { return db::scalar(db(), "SELECT COUNT(*) FROM Imported")->toLongLong(); }
    // Stores fields 1 and 2 as columns a and b. A list shorter than that gives empty strings
    // through value(). The callback holds `this`, so it must not outlive the fixture.
    imports::ColumnImport::StoreRow storeInto()
    {
        return [this](qint64 row, QStringList& values) {
            db::exec(db(), "INSERT INTO Imported VALUES (?, ?, ?)", { row, values.value(1), values.value(2) });
            return imports::RowOutcome::Stored;
        };
    }
};

TEST_F(ColumnImportAllRowsTest, StoresEveryRowFromTheStartRowEachFromEmptyValues)
{
    imports::ColumnImport import(fourFields());
    import.adopt("book.xlsx", gridWorkbook(10));
    // Text from before the run must not leak into any row: fields without a column are expected as
    // "" and not "stale".
    QStringList values = { "stale", "stale", "stale", "stale" };
    std::vector<QStringList> seen;
    const auto result = import.readAllRows(
        db(), import.settings("2", "Orders", { "", "A", "", "" }), values, [&](qint64, QStringList& row) {
            seen.push_back(row);
            return imports::RowOutcome::Stored;
        });
    // Rows 2 to 10 make nine, and the next row is one past the last, 11, which is what counts as
    // having reached the end.
    EXPECT_EQ(result.storedRows, 9);
    EXPECT_EQ(result.nextRow, 11);
    EXPECT_TRUE(result.reachedEnd());
    ASSERT_EQ(seen.size(), 9u);
    EXPECT_EQ(seen.front(), (QStringList { "", "r2c1", "", "" }));
    EXPECT_EQ(seen.back().value(1), "r10c1");
}

TEST_F(ColumnImportAllRowsTest, StartRowAtOrBeyondTheEnd)
{
    imports::ColumnImport import(fourFields());
    import.adopt("book.xlsx", gridWorkbook(10));
    QStringList values;
    // Row 11 directly follows the last row, 10, so the run has nothing to do and is at its end.
    // Row 13 lies further out: nothing is stored or thrown, nextRow stays 13 and the end isn't
    // reported as reached.
    const auto atEnd = import.readAllRows(db(), import.settings("11", "Orders", {}), values, storeInto());
    EXPECT_EQ(atEnd.nextRow, 11);
    EXPECT_TRUE(atEnd.reachedEnd());
    const auto beyond = import.readAllRows(db(), import.settings("13", "Orders", {}), values, storeInto());
    EXPECT_EQ(beyond.nextRow, 13);
    EXPECT_FALSE(beyond.reachedEnd());
    EXPECT_EQ(storedCount(), 0);
}

TEST_F(ColumnImportAllRowsTest, AFailingRowLeavesNothingStoredAndItsValuesAtHand)
{
    imports::ColumnImport import(fourFields());
    import.adopt("book.xlsx", gridWorkbook(10));
    QStringList values;
    auto store = storeInto();
    EXPECT_THROW(import.readAllRows(db(), import.settings("1", "Orders", { "", "A", "B" }), values,
                     [&](qint64 row, QStringList& rowValues) {
                         // Rows 1 to 6 are inserted before this throws, so the empty table
                         // afterwards proves a rollback. The caller's list still holds row 7, the
                         // row that failed.
                         if (row == 7)
                             throw std::runtime_error("refused");
                         return store(row, rowValues);
                     }),
        std::runtime_error);
    EXPECT_EQ(storedCount(), 0);
    EXPECT_EQ(values.value(1), "r7c1");
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(ColumnImportAllRowsTest, CancelRollsBackAndSkippedRowsAreNotCounted)
{
    imports::ColumnImport import(fourFields());
    import.adopt("book.xlsx", gridWorkbook(6));
    QStringList values;
    auto store = storeInto();
    const auto skipped = import.readAllRows(
        db(), import.settings("1", "Orders", { "", "A" }), values, [&](qint64 row, QStringList& rowValues) {
            // Of rows 1 to 6 only 1, 3 and 5 are stored; the skipped ones don't stop the run and
            // don't count.
            return row % 2 ? store(row, rowValues) : imports::RowOutcome::Skipped;
        });
    EXPECT_EQ(skipped.storedRows, 3);
    EXPECT_EQ(storedCount(), 3);
    const auto cancelled = import.readAllRows(
        db(), import.settings("1", "Orders", { "", "A" }), values, [&](qint64 row, QStringList& rowValues) {
            // Rows 1 to 3 are inserted before row 4 cancels. The rollback removes those three but
            // not the three of the earlier run, so the table still counts 3, and nextRow goes back
            // to the start row.
            return row < 4 ? store(row, rowValues) : imports::RowOutcome::Cancel;
        });
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(cancelled.nextRow, 1);
    EXPECT_FALSE(cancelled.reachedEnd());
    EXPECT_EQ(storedCount(), 3);
}

TEST_F(ColumnImportAllRowsTest, TheAdvanceSeesEveryRowAndItsCancelRollsBack)
{
    imports::ColumnImport import(fourFields());
    import.adopt("book.xlsx", gridWorkbook(6));
    QStringList values;
    std::vector<std::pair<qint64, qint64>> steps;
    const auto cancelled = import.readAllRows(
        db(), import.settings("2", "Orders", { "", "A" }), values, storeInto(), false, [&](qint64 done, qint64 total) {
            steps.emplace_back(done, total);
            // The advance is called with 0 before the first row and then after each row. Rows 2 to
            // 6 make a total of 5, and the false returned at 3 ends the run, so no fourth row is
            // stored.
            return done < 3;
        });
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(cancelled.storedRows, 0);
    EXPECT_EQ(cancelled.nextRow, 2);
    EXPECT_EQ(storedCount(), 0); // the three rows stored before the cancel are gone
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(steps, (std::vector<std::pair<qint64, qint64>> { { 0, 5 }, { 1, 5 }, { 2, 5 }, { 3, 5 } }));
}

// A refused row: nothing of the run is kept, and its message says so under the refusal's own text,
// keeping its title, icon and buttons.
TEST_F(ColumnImportAllRowsTest, ARefusedRowSaysThatNoRowWasStored)
{
    imports::ColumnImport import(fourFields());
    import.adopt("book.xlsx", gridWorkbook(6));
    QStringList values;
    auto store = storeInto();
    try {
        import.readAllRows(
            db(), import.settings("1", "Orders", { "", "A" }), values, [&](qint64 row, QStringList& rowValues) {
                // Rows 1 to 3 are stored first, so there is something to undo when row 4 is
                // refused.
                if (row == 4)
                    throw platform::Refusal(QStringLiteral("第4行：不是数字"), QStringLiteral("提示"),
                        platform::MessageIcon::Exclamation, platform::MessageButtons::Ok);
        return store(row, rowValues);
    });
    FAIL() << "the refusal must come through";
}
catch (const platform::Refusal& refusal)
{
    // The closing line is added below the row's own message after a line break.
    EXPECT_EQ(refusal.text(), QStringLiteral("第4行：不是数字\n没有保存任何行"));
    EXPECT_EQ(refusal.title(), QStringLiteral("提示"));
    EXPECT_EQ(refusal.icon(), platform::MessageIcon::Exclamation);
}
EXPECT_EQ(storedCount(), 0);
}

} // namespace
