// A grid showing rows from a source: it holds a few windows of them whatever the list's length, reads
// as a grid filled with the same rows, and every change to the rows leaves it as that grid.
#include "report/FlexGridModel.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using report::FlexGridModel;

namespace {

constexpr int Columns = 4;
constexpr qsizetype ListRows = 20000;
// The heading row and the windows kept.
constexpr qsizetype MostHeldRows = 1 + FlexGridModel::HeldWindows * FlexGridModel::WindowRows;

// Rows numbered in their texts, some empty and some Chinese, as a query lists them.
class NumberedRows : public report::GridRowSource {
public:
    static QString text(qsizetype row, int col)
    {
        if (row % 7 == 0 && col == 1)
            return {};
        return col == 2 ? QStringLiteral("收货人%1").arg(row) : QStringLiteral("r%1c%2").arg(row).arg(col);
    }
    qsizetype rowCount() const override { return ListRows; }
    int columnCount() const override { return Columns; }
    void readRows(qsizetype first, qsizetype count, report::GridTexts& cells) override
    {
        for (qsizetype row = first; row < first + count; ++row) {
            for (int col = 0; col < Columns; ++col)
                cells.append(text(row, col));
        }
    }
};

void setUpGrid(FlexGridModel& grid)
{
    grid.setCols(Columns);
    grid.setRows(1);
    grid.setRowTexts(0, { "键", "甲", "乙", "丙" });
}

// The same rows held whole, as a grid filled from the list.
void fillWhole(FlexGridModel& grid)
{
    setUpGrid(grid);
    report::GridTexts texts;
    NumberedRows().readRows(0, ListRows, texts);
    grid.replaceRowTexts(1, std::move(texts));
}

void showSourced(FlexGridModel& grid)
{
    setUpGrid(grid);
    grid.showRowSource(1, std::make_shared<NumberedRows>());
}

// Every text read from the last row up and then down again, as a list scrolled to its end and
// back; the grid never holds more than its windows meanwhile.
void expectSameTexts(const FlexGridModel& shown, const FlexGridModel& whole, bool bounded)
{
    ASSERT_EQ(shown.rows(), whole.rows());
    ASSERT_EQ(shown.cols(), whole.cols());
    // False at the first row that differs, or when the grid holds more than its windows.
    const auto sameRow = [&](int row) {
        for (int col = 0; col < shown.cols(); ++col) {
            if (shown.textMatrix(row, col) != whole.textMatrix(row, col)) {
                ADD_FAILURE() << "row " << row << ", column " << col << ": " << shown.textMatrix(row, col).toStdString()
                              << " where the list held whole has " << whole.textMatrix(row, col).toStdString();
                return false;
            }
        }
        if (bounded && shown.heldRows() > MostHeldRows) {
            ADD_FAILURE() << "at row " << row << " the grid holds " << shown.heldRows() << " rows";
            return false;
        }
        return true;
    };
    for (int row = shown.rows() - 1; row >= 0; --row) {
        if (!sameRow(row))
            return;
    }
    for (int row = 0; row < shown.rows(); ++row) {
        if (!sameRow(row))
            return;
    }
}

struct Change {
    const char* name;
    std::function<void(FlexGridModel&)> apply;
    // Whether the grid still reads its rows from the source afterwards.
    bool keepsSource;
};

void PrintTo(const Change& c, std::ostream* out) { *out << c.name; }

class SourcedGridChange : public testing::TestWithParam<Change> { };

TEST_P(SourcedGridChange, LeavesTheGridAsTheListHeldWhole)
{
    FlexGridModel shown;
    FlexGridModel whole;
    showSourced(shown);
    fillWhole(whole);
    GetParam().apply(shown);
    GetParam().apply(whole);
    expectSameTexts(shown, whole, GetParam().keepsSource);
}

INSTANTIATE_TEST_SUITE_P(Changes, SourcedGridChange,
    testing::Values(Change { "nothing", [](FlexGridModel&) {}, true },
        // The heading row is the grid's own, not the source's.
        Change { "heading", [](FlexGridModel& g) { g.setTextMatrix(0, 2, "新"); }, true },
        Change { "headingRow",
            [](FlexGridModel& g) {
                g.setRowTexts(0, { "a", "b" });
            },
            true },
        Change { "cellFormat", [](FlexGridModel& g) { g.setCellBackColor(15000, 1, Qt::red); }, true },
        Change { "text", [](FlexGridModel& g) { g.setTextMatrix(15000, 3, "改"); }, false },
        Change { "rowTexts", [](FlexGridModel& g) { g.setRowTexts(ListRows, { "末" }); }, false },
        Change { "insertedRow", [](FlexGridModel& g) { g.addItem("插\t入", 500); }, false },
        Change { "removedRow", [](FlexGridModel& g) { g.removeItem(3); }, false },
        Change { "grown", [](FlexGridModel& g) { g.setRows(g.rows() + 1); }, false },
        Change { "cutToSomeRows", [](FlexGridModel& g) { g.setRows(300); }, false },
        Change { "anotherColumn", [](FlexGridModel& g) { g.setCols(Columns + 1); }, false },
        Change { "cleared", [](FlexGridModel& g) { g.clear(); }, false },
        Change { "replacedFromARow",
            [](FlexGridModel& g) {
                g.replaceRows(100, { "1", "2", "3", "4" });
            },
            false }),
    [](const testing::TestParamInfo<Change>& paramInfo) { return std::string(paramInfo.param.name); });

TEST(SourcedGrid, CutToTheHeadingLetsTheSourceGo)
{
    FlexGridModel grid;
    showSourced(grid);
    auto source = std::make_shared<NumberedRows>();
    const std::weak_ptr<NumberedRows> watched = source;
    grid.showRowSource(1, std::move(source));
    EXPECT_EQ(grid.rows(), ListRows + 1);
    EXPECT_EQ(grid.textMatrix(ListRows, 2), NumberedRows::text(ListRows - 1, 2));
    grid.setRows(1);
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(grid.heldRows(), 1);
    EXPECT_EQ(grid.textMatrix(0, 1), "甲");
}

TEST(SourcedGrid, ASourceOfOtherColumnsIsRefused)
{
    FlexGridModel grid;
    grid.setCols(Columns + 1);
    EXPECT_THROW(grid.showRowSource(1, std::make_shared<NumberedRows>()), report::FlexGridError);
    EXPECT_THROW(grid.showRowSource(3, std::make_shared<NumberedRows>()), report::FlexGridError);
}

// A source that gives fewer texts than asked for is an error, not rows shifted.
TEST(SourcedGrid, ASourceThatGivesTooFewTextsIsAnError)
{
    class ShortRows : public NumberedRows {
        void readRows(qsizetype first, qsizetype count, report::GridTexts& cells) override
        {
            NumberedRows::readRows(first, count - 1, cells);
        }
    };
    FlexGridModel grid;
    setUpGrid(grid);
    grid.showRowSource(1, std::make_shared<ShortRows>());
    EXPECT_THROW(grid.textMatrix(5, 1), report::FlexGridError);
    EXPECT_EQ(grid.data(grid.index(5, 1)), QVariant());
}

} // namespace
