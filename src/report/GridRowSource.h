#pragma once

#include "report/GridTexts.h"

namespace report {

// Rows a grid shows without holding their texts: a long list that lives in the database hands the
// grid one of these (FlexGridModel::showRowSource), and the grid asks it for the texts of a few
// hundred rows around those it is asked about. The rows are numbered from 0 and stay the same
// rows, in the same order, for the life of the source. Reading may throw (the database's errors).
class GridRowSource {
public:
    GridRowSource() = default;
    GridRowSource(const GridRowSource&) = delete;
    GridRowSource& operator=(const GridRowSource&) = delete;
    virtual ~GridRowSource() = default;

    virtual qsizetype rowCount() const = 0;
    // The texts of a row; a grid shows a source only with as many columns.
    virtual int columnCount() const = 0;
    // Appends the texts of rows `first` to `first + count - 1`, columnCount() to a row, to `cells`.
    virtual void readRows(qsizetype first, qsizetype count, GridTexts& cells) = 0;
};

} // namespace report
