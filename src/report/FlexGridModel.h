#pragma once

#include "report/GridRowSource.h"
#include "report/GridTexts.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <stdexcept>
#include <vector>

namespace report {

// Column alignment values, numbered as the flex grid numbers them.
enum FlexAlignment : int {
    flexAlignLeftTop = 0,
    flexAlignLeftCenter = 1,
    flexAlignLeftBottom = 2,
    flexAlignCenterTop = 3,
    flexAlignCenterCenter = 4,
    flexAlignCenterBottom = 5,
    flexAlignRightTop = 6,
    flexAlignRightCenter = 7,
    flexAlignRightBottom = 8,
    flexAlignGeneral = 9,
};

// Merge modes of MergeCells, numbered as the flex grid numbers them.
enum FlexMerge : int {
    flexMergeNever = 0,
    flexMergeFree = 1,
    flexMergeRestrictRows = 2,
    flexMergeRestrictColumns = 3,
    flexMergeRestrictAll = 4,
};

// A row or column index outside the grid (the flex grid's "Subscript out of range", number 381).
class FlexGridError : public std::out_of_range {
public:
    explicit FlexGridError(const std::string& what)
        : std::out_of_range(what)
    {
    }
    static constexpr int Number = 381;
};

// The data of a flex grid: a Rows x Cols text matrix plus the per-row and per-column properties
// the report engine reads. The texts are kept without a string object each: every cell is where
// its characters lie in one of two stores, the characters of the last bulk fill (shared with the
// GridTexts that filled it) and those of texts set one by one; a QString is made when a text is
// asked for. Rows and columns are numbered from 0 and the
// first FixedRows rows / FixedCols columns are the grey fixed (heading) cells; model row/column
// indexes are the grid's own indexes. Sizes are in twips (15 twips to a pixel). Index errors throw
// FlexGridError. Nothing here needs QtWidgets, so the engine and tests read it without a window.
//
// A long list from the database is not held at all (showRowSource): its rows are read from the
// source a window of WindowRows at a time, around the rows asked for, and the last HeldWindows
// windows are kept. Everything that reads the grid (the view, the report engine, the export) reads
// such rows as any other; anything that changes a text or the rows of the list first reads the
// whole list into the grid, which then holds it as if it had been filled.
class FlexGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int DefaultColWidth = 960; // twips
    static constexpr int DefaultRowHeight = 255; // twips

    explicit FlexGridModel(QObject* parent = nullptr);

    // --- grid properties (VB names in lower camel case) ---
    int rows() const { return m_rows; } // Rows (default 2)
    void setRows(int rows); // keeps the texts of the rows that stay, new rows are empty
    int cols() const { return m_cols; } // Cols (default 2)
    void setCols(int cols);
    int fixedRows() const { return m_fixedRows; } // FixedRows (default 1), 0..Rows
    void setFixedRows(int n);
    int fixedCols() const { return m_fixedCols; } // FixedCols (default 1), 0..Cols
    void setFixedCols(int n);

    QString textMatrix(int row, int col) const; // TextMatrix(row, col)
    // The same text without a string of its own: valid until the grid's texts or shape change (and,
    // for a row of a source, until HeldWindows other windows of it have been read).
    GridTextView textView(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);
    // One whole row at once (texts past Cols are ignored, missing ones become empty).
    void setRowTexts(int row, const QStringList& texts);
    // The rows from firstRow on are replaced by the rows in `texts` (Cols texts to a row, row after
    // row, moved in), with default heights and merge flags, and views start over once. Long lists
    // are filled this way. Texts that are no whole number of rows throw FlexGridError.
    void replaceRows(int firstRow, QStringList texts);
    // The same for texts a query made in one store: the grid shares its characters instead of
    // copying them, so `texts` may be kept (by the page that listed them) at little cost.
    void replaceRowTexts(int firstRow, const GridTexts& texts);
    // The same, taking the texts' spans over instead of copying them: `texts` is left empty. The
    // rows before `firstRow` go in front of the spans, in the room a filled list keeps for a
    // heading row (report::fillGrid).
    void replaceRowTexts(int firstRow, GridTexts&& texts);
    // The rows from firstRow on become the rows of `source`, read from it as they are asked for;
    // views start over once. A source of another number of columns than Cols throws FlexGridError.
    void showRowSource(int firstRow, std::shared_ptr<GridRowSource> source);
    // The rows whose texts the grid holds now: the rows before a source's and the windows kept.
    qsizetype heldRows() const;
    static constexpr qsizetype WindowRows = 256;
    static constexpr int HeldWindows = 4;
    // AddItem: appends (index < 0) or inserts a row; the texts are separated by tabs.
    void addItem(const QString& tabSeparated, int index = -1);
    void removeItem(int row); // RemoveItem
    void clear(); // Clear: empties every text, keeps the shape and properties

    int colWidth(int col) const; // ColWidth(col) in twips
    void setColWidth(int col, int twips); // -1 restores the default width
    int rowHeight(int row) const; // RowHeight(row) in twips
    void setRowHeight(int row, int twips); // -1 restores the default height
    int colAlignment(int col) const; // ColAlignment(col), a FlexAlignment value (default 9)
    void setColAlignment(int col, int alignment);

    int mergeCells() const { return m_mergeCells; } // MergeCells, a FlexMerge value (default 0)
    void setMergeCells(int mode);
    bool mergeRow(int row) const; // MergeRow(row), default false
    void setMergeRow(int row, bool merge);
    bool mergeCol(int col) const; // MergeCol(col), default false
    void setMergeCol(int col, bool merge);

    // Per-cell formats (CellAlignment, CellBackColor, CellForeColor of one cell): a cell without
    // its own takes the column's alignment and the grid's colours. Each distinct format is kept
    // once and only the columns with formatted cells cost memory (four bytes a row down to the last
    // cell given one); a cell's format goes with its cell when rows or columns are dropped, and rows
    // inserted or removed drop the formats of the rows after them.
    int cellAlignment(int row, int col) const; // the cell's own, else the column's
    void setCellAlignment(int row, int col, int alignment);
    QColor cellBackColor(int row, int col) const; // invalid when the cell has none of its own
    void setCellBackColor(int row, int col, const QColor& color);
    QColor cellForeColor(int row, int col) const; // invalid when the cell has none of its own
    void setCellForeColor(int row, int col, const QColor& color);
    QFont font() const { return m_font; } // Font (name and size)
    void setFont(const QFont& font);
    QColor foreColor() const { return m_foreColor; } // ForeColor (default black)
    void setForeColor(const QColor& color);
    QColor backColor() const { return m_backColor; } // BackColor of the body cells (default white)
    void setBackColor(const QColor& color);
    QColor backColorFixed() const { return m_backColorFixed; } // BackColorFixed (default button grey)
    void setBackColorFixed(const QColor& color);

    // Redraw: while false, changes send no per-cell signals; setting it true again resets views once.
    // Fill big grids between setRedraw(false) and setRedraw(true).
    bool redraw() const { return m_redraw; }
    void setRedraw(bool on);

    // --- QAbstractTableModel ---
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // Sizes, fixed counts or the font changed: views re-read widths and heights.
    void layoutPropertiesChanged();

private:
    void checkRow(int row) const;
    void checkCol(int col) const;
    void resizeStorage(int rows, int cols);
    // Where a cell's characters lie: in the bulk store, or (OwnStore set in `size`) in m_own, whose
    // texts are all UTF-16.
    using CellText = GridTexts::Span;
    static constexpr std::uint32_t OwnStore = 0x80000000u;
    GridTextView cellView(size_t cell) const;
    QString cellString(size_t cell) const { return cellView(cell).toString(); }
    void storeText(size_t cell, QStringView text);
    // Copies the texts of every cell into a fresh own store, with those of the bulk store too
    // unless `keepBulk`: what replaced or removed texts left behind is given back.
    void compactStores(bool keepBulk);
    // Checks a replacement of the rows from `firstRow` on by `count` texts; returns the rows after it.
    int checkedReplacement(int firstRow, qsizetype count) const;
    void replaceRowsPrepared(int firstRow, const GridTexts& texts);
    // The rest of a replacement once m_cells holds every cell: the shape follows them.
    void replacedRows(int firstRow);
    void shapeChanged();
    void cellsChanged(int row0, int col0, int row1, int col1);
    // A sourced cell's text, from the window that holds its row (read when none does).
    GridTextView sourcedView(size_t cell) const;
    // The whole source read into the grid, which then holds it as if filled.
    void holdSourcedRows();
    void dropSource();
    // Before the rows from firstRow on are replaced: a source among them goes with them, and one
    // that starts before them is read into the grid.
    void leaveSourceBefore(int firstRow);
    QVariant cellData(int r, int c, bool fixed, int role) const;

    int m_rows = 2;
    int m_cols = 2;
    int m_fixedRows = 1;
    int m_fixedCols = 1;
    std::vector<CellText> m_cells; // row-major, m_rows * m_cols
    GridTexts::Store m_bulk; // the characters of the last bulk fill
    QString m_own; // the characters of texts set one by one, appended
    qsizetype m_ownGarbage = 0; // characters of m_own no cell shows any more
    std::vector<int> m_colWidth; // -1 = default
    std::vector<int> m_rowHeight; // -1 = default
    std::vector<int> m_colAlignment;
    struct CellFormat {
        int alignment = -1;
        QColor back;
        QColor fore;
    };
    // The formats given to cells, each kept once, and per column the format of each row (its
    // index + 1, 0 for none) up to the last row of that column given one: shading a column of a
    // long list costs four bytes a row.
    std::vector<CellFormat> m_formats;
    std::vector<std::vector<std::uint32_t>> m_formatOf;
    const CellFormat* cellFormat(int row, int col) const;
    // The cell's format changed by `change`, kept once with its equals among the last made.
    template <class Change> void changeCellFormat(int row, int col, Change change);
    void dropCellFormats(int fromRow, int fromCol);
    std::vector<char> m_mergeRow;
    std::vector<char> m_mergeCol;
    int m_mergeCells = flexMergeNever;
    QFont m_font;
    QColor m_foreColor = Qt::black;
    QColor m_backColor = Qt::white;
    QColor m_backColorFixed = QColor(240, 240, 240);
    bool m_redraw = true;
    // The rows from m_sourceFirst on come from m_source; m_cells holds only those before them.
    std::shared_ptr<GridRowSource> m_source;
    int m_sourceFirst = 0;
    struct SourcedWindow {
        qsizetype first = 0; // the source's row of the first text
        qsizetype rows = 0;
        GridTexts texts;
    };
    // The windows read last; a view of one stays valid until HeldWindows others have been read.
    mutable std::array<SourcedWindow, HeldWindows> m_windows;
    mutable size_t m_nextWindow = 0;
};

} // namespace report
