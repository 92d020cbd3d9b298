// The report grid's model: start state, shape changes, bad indexes, bulk fills and header tooltips.
#include "report/FlexGrid.h"

#include <QHeaderView>
#include <gtest/gtest.h>

using namespace report;

// Nothing is set before the checks, so they pin the defaults other tests here build on: two rows
// and two columns, one of each fixed. Index 1 is therefore the last valid row or column.
TEST(FlexGridModel, StartsAsTheGridControlDoes)
{
    FlexGridModel grid;
    EXPECT_EQ(grid.rows(), 2);
    EXPECT_EQ(grid.cols(), 2);
    EXPECT_EQ(grid.fixedRows(), 1);
    EXPECT_EQ(grid.fixedCols(), 1);
    EXPECT_EQ(grid.colAlignment(0), flexAlignGeneral);
    EXPECT_EQ(grid.mergeCells(), flexMergeNever);
    EXPECT_EQ(grid.colWidth(1), FlexGridModel::DefaultColWidth);
    EXPECT_EQ(grid.rowHeight(1), FlexGridModel::DefaultRowHeight);
    EXPECT_FALSE(grid.mergeRow(0));
    EXPECT_EQ(grid.foreColor(), QColor(Qt::black));
}

TEST(FlexGridModel, ShapeChangesKeepTheTextsThatStay)
{
    FlexGridModel grid;
    // Three columns and three rows first, so that both marked texts have a cell of their own; each
    // later step then moves them by a known amount.
    grid.setCols(3);
    grid.setRows(3);
    grid.setTextMatrix(1, 2, QStringLiteral("甲"));
    grid.setTextMatrix(2, 0, QStringLiteral("乙"));
    grid.setCols(4);
    EXPECT_EQ(grid.textMatrix(1, 2), QStringLiteral("甲"));
    // Five parts go into four columns: a to d fill columns 0 to 3 and e finds no column. Inserted
    // at row 1, the new row pushes 甲 from row 1 to row 2 and 乙 from row 2 to row 3.
    grid.addItem(QStringLiteral("a\tb\tc\td\te"), 1);
    EXPECT_EQ(grid.rows(), 4);
    EXPECT_EQ(grid.textMatrix(1, 3), QStringLiteral("d"));
    EXPECT_EQ(grid.textMatrix(2, 2), QStringLiteral("甲"));
    // Removing the inserted row brings 乙 back up from row 3 to row 2.
    grid.removeItem(1);
    EXPECT_EQ(grid.textMatrix(2, 0), QStringLiteral("乙"));
    // The cut drops row 2, so its old index must now throw rather than give an empty text.
    grid.setRows(2);
    EXPECT_THROW(grid.textMatrix(2, 0), FlexGridError);
    // Clearing empties the texts but keeps the shape: still two rows.
    grid.clear();
    EXPECT_EQ(grid.textMatrix(1, 2), QString());
    EXPECT_EQ(grid.rows(), 2);
}

TEST(FlexGridModel, BadIndexesAndValuesThrow)
{
    // The grid keeps its starting two rows and two columns, so column 2 is the first one past the
    // end and three fixed rows are more than it has.
    FlexGridModel grid;
    EXPECT_THROW(grid.setTextMatrix(-1, 0, {}), FlexGridError);
    EXPECT_THROW(grid.colWidth(2), FlexGridError);
    EXPECT_THROW(grid.setColAlignment(0, 10), FlexGridError);
    EXPECT_THROW(grid.setMergeCells(5), FlexGridError);
    EXPECT_THROW(grid.setFixedRows(3), FlexGridError);
    EXPECT_THROW(grid.setRows(-1), FlexGridError);
}

TEST(FlexGridModel, RedrawOffSendsOneResetForABigFill)
{
    FlexGridModel grid;
    int changed = 0;
    int reset = 0;
    QObject::connect(&grid, &QAbstractItemModel::dataChanged, [&] { ++changed; });
    QObject::connect(&grid, &QAbstractItemModel::modelReset, [&] { ++reset; });
    // Redraw goes off before the shape changes as well as the fill, because those would notify
    // views too. Turning it on again sends one reset for everything done meanwhile.
    grid.setRedraw(false);
    grid.setCols(12);
    grid.setRows(20001);
    // Rows 1 to 20000 by 12 columns make 240000 cells, each numbered by its place; the last holds
    // 20000 * 12 + 11 = 240011.
    for (int r = 1; r < grid.rows(); ++r)
        for (int c = 0; c < 12; ++c)
            grid.setTextMatrix(r, c, QString::number(r * 12 + c));
    grid.setRedraw(true);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(reset, 1);
    EXPECT_EQ(grid.rowCount(), 20001);
    EXPECT_EQ(grid.data(grid.index(20000, 11)).toString(), QString::number(20000 * 12 + 11));
}

TEST(FlexGridModel, ReplaceRowsKeepsTheRowsAboveAndStartsViewsOverOnce)
{
    FlexGridModel grid;
    grid.setCols(2);
    grid.setRows(4);
    grid.setRowTexts(0, { QStringLiteral("编号"), QStringLiteral("名称") });
    grid.setRowTexts(1, { QStringLiteral("旧1"), QStringLiteral("旧") });
    grid.setRowTexts(3, { QStringLiteral("旧3"), QStringLiteral("旧") });
    // Row 1 gets a height and row 2 a merge flag to show that replaced rows lose their settings
    // along with their texts.
    grid.setRowHeight(1, 600);
    grid.setMergeRow(2, true);
    int changed = 0;
    int reset = 0;
    // Connected after the setup, so the counters see the replacement alone.
    QObject::connect(&grid, &QAbstractItemModel::dataChanged, [&] { ++changed; });
    QObject::connect(&grid, &QAbstractItemModel::modelReset, [&] { ++reset; });

    // Four texts over two columns make two rows, which take the place of old rows 1 to 3: one row
    // kept plus two new gives three.
    grid.replaceRows(1, { QStringLiteral("1"), QStringLiteral("甲"), QStringLiteral("2"), QString() });
    EXPECT_EQ(grid.rows(), 3);
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.textMatrix(0, 1), QStringLiteral("名称"));
    EXPECT_EQ(grid.textMatrix(1, 1), QStringLiteral("甲"));
    EXPECT_EQ(grid.textMatrix(2, 0), QStringLiteral("2"));
    EXPECT_EQ(grid.textMatrix(2, 1), QString());
    EXPECT_EQ(grid.rowHeight(1), FlexGridModel::DefaultRowHeight);
    EXPECT_FALSE(grid.mergeRow(2));
    EXPECT_EQ(reset, 1);
    EXPECT_EQ(changed, 0);

    // An empty list is valid: every row from the first replaced one goes and the heading stays.
    grid.replaceRows(1, {});
    EXPECT_EQ(grid.rows(), 1);
    EXPECT_EQ(grid.textMatrix(0, 0), QStringLiteral("编号"));
}

TEST(FlexGridModel, ReplaceRowsRefusesAPlaceOutsideTheGridAndPartRows)
{
    struct Case {
        int firstRow;
        int texts;
    };
    // A place before the grid, a place past its two rows, and three texts that fill one and a half
    // rows of two columns. Each case has its own grid, so a change left by one can't hide in the
    // next.
    for (const Case c : { Case { -1, 2 }, Case { 3, 2 }, Case { 1, 3 } }) {
        FlexGridModel grid;
        grid.setTextMatrix(1, 1, QStringLiteral("留"));
        EXPECT_THROW(grid.replaceRows(c.firstRow, QStringList(c.texts)), FlexGridError) << c.firstRow << " " << c.texts;
        // A refused call leaves the grid as it was, both its row count and its texts.
        EXPECT_EQ(grid.rows(), 2);
        EXPECT_EQ(grid.textMatrix(1, 1), QStringLiteral("留"));
    }
}

TEST(FlexGrid, ViewFollowsTheGridProperties)
{
    FlexGrid view;
    view.setCols(3);
    view.setRows(4);
    view.setTextMatrix(0, 1, QStringLiteral("名称"));
    view.setColWidth(1, 1500);
    view.setRowHeight(2, 600);
    // The grid's sizes are in twips and the widget's in pixels, 15 twips to one: 1500 gives 100
    // and 600 gives 40. The row height is asked of QTableView by name to get the widget's pixels.
    EXPECT_EQ(view.columnWidth(1), 100);
    EXPECT_EQ(view.QTableView::rowHeight(2), 40);
    EXPECT_TRUE(view.isRowHidden(0)); // the fixed row is the header
    EXPECT_EQ(view.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("名称"));
    view.setRow(2);
    view.setCol(1);
    EXPECT_EQ(view.row(), 2);
    EXPECT_EQ(view.col(), 1);
    // With no fixed row there is nothing for the header to show, so row 0 comes back as an
    // ordinary row and the header hides.
    view.setFixedRows(0);
    EXPECT_FALSE(view.isRowHidden(0));
    EXPECT_TRUE(view.horizontalHeader()->isHidden());
}

// A header narrower than its text (a balance sheet's goods, "(HW101)羊毛呢大衣" over a narrow
// column) shows the whole text as its tooltip, as a cell does.
TEST(FlexGrid, AHeaderShowsItsWholeTextAsItsTooltip)
{
    FlexGrid view;
    view.setCols(2);
    view.setRows(3);
    view.setFixedCols(1);
    view.setTextMatrix(0, 1, QStringLiteral("(HW101)羊毛呢大衣"));
    view.setTextMatrix(2, 0, QStringLiteral("入库单"));
    // 300 twips is 20 pixels, far too narrow for the heading's text.
    view.setColWidth(1, 300);
    EXPECT_EQ(
        view.model()->headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(), QStringLiteral("(HW101)羊毛呢大衣"));
    // The vertical header is asked by grid row, the fixed row counted, so row 2 is section 2 and
    // its text comes from fixed column 0.
    EXPECT_EQ(view.model()->headerData(2, Qt::Vertical, Qt::ToolTipRole).toString(), QStringLiteral("入库单"));
}
