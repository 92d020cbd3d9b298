// The grid's cell formats: a cell's own format winning and going with its cell, the cell's rectangle.
#include "report/FlexGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Checks which format a grid cell shows and where the cell lies on screen. A cell's own setting
// goes before its column's, and the column's before the grid's default; it is lost when its row or
// column is dropped. Indexes outside the grid throw FlexGridError.
TEST(FlexGridCellFormatTest, CellOwnFormatWinsOverColumnAndGridAndGoesWithItsCell)
{
    FlexGridModel grid;
    grid.setCols(3);
    grid.setRows(4);
    grid.setColAlignment(1, flexAlignRightCenter);
    grid.setCellAlignment(0, 1, flexAlignCenterCenter);
    grid.setCellBackColor(2, 2, Qt::yellow);
    grid.setCellForeColor(3, 0, Qt::red);

    EXPECT_EQ(grid.cellAlignment(0, 1), flexAlignCenterCenter);
    EXPECT_EQ(grid.cellAlignment(1, 1), flexAlignRightCenter);
    EXPECT_EQ(
        grid.data(grid.index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignHCenter | Qt::AlignVCenter);
    // Row 0 is also the horizontal header, so its cell format has to come out of headerData as
    // well.
    EXPECT_EQ(grid.headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
        Qt::AlignHCenter | Qt::AlignVCenter);
    EXPECT_EQ(grid.data(grid.index(2, 2), Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    EXPECT_EQ(grid.data(grid.index(2, 1), Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(grid.data(grid.index(3, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    // A cell without a colour of its own reports an invalid one here, though the model paints such
    // cells white.
    EXPECT_FALSE(grid.cellBackColor(1, 1).isValid());

    // Dropped rows take their formats along; a new row in their place starts plain.
    grid.replaceRows(2, { "a", "b", "c" });
    EXPECT_FALSE(grid.cellBackColor(2, 2).isValid());
    EXPECT_EQ(grid.cellAlignment(0, 1), flexAlignCenterCenter);
    // Shrinking to one column drops column 1 with its formats, and growing back does not restore
    // them.
    grid.setCols(1);
    grid.setCols(3);
    EXPECT_EQ(grid.cellAlignment(0, 1), flexAlignGeneral);
    EXPECT_THROW(grid.setCellAlignment(9, 0, flexAlignLeftTop), FlexGridError);
    EXPECT_THROW(grid.cellBackColor(0, 3), FlexGridError);
}

TEST(FlexGridCellFormatTest, CellRectangleIsWhereTheCellShows)
{
    FlexGrid grid;
    grid.setFixedCols(0);
    grid.setCols(3);
    grid.setRows(5);
    grid.setColWidth(0, 1500);
    grid.setColWidth(1, 900);
    grid.resize(400, 300);
    grid.show();
    // Lets the layout settle before any rectangle is read.
    QApplication::processEvents();

    const QRect heading = grid.cellRect(0, 1);
    const QRect cell = grid.cellRect(2, 1);
    // A width of 900 twips at 15 to the pixel gives 60.
    EXPECT_EQ(heading.width(), 60);
    EXPECT_EQ(cell.width(), 60);
    EXPECT_EQ(cell.left(), heading.left());
    EXPECT_GE(cell.top(), heading.bottom());
    EXPECT_EQ(grid.cellRect(3, 1).top(), cell.top() + cell.height());
    // The rectangle is in the grid's own coordinates, as childAt expects, and its centre falls on
    // the viewport and not on a header.
    EXPECT_EQ(grid.childAt(cell.center()), grid.viewport());
    // With five rows the last valid index is 4.
    EXPECT_THROW(grid.cellRect(5, 0), FlexGridError);
}

} // namespace
