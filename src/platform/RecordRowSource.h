#pragma once

#include "platform/TextColumns.h"

#include <vector>

namespace platform {

// Rows a record list shows without holding their texts: a long list that lives in the database
// hands the list one of these (ui::RecordListModel::showRowSource), which asks it for the rows
// around those shown. The stored rows are numbered from 0 and stay the same rows, in the same
// order, for the life of the source; each is the list's visible texts and then the record's key.
// Reading may throw (the database's errors).
class RecordRowSource {
public:
    RecordRowSource() = default;
    RecordRowSource(const RecordRowSource&) = delete;
    RecordRowSource& operator=(const RecordRowSource&) = delete;
    virtual ~RecordRowSource() = default;

    virtual qsizetype rowCount() const = 0;
    // The stored rows `rows`, one list row each, in that order.
    virtual TextColumns readRows(const std::vector<qsizetype>& rows) = 0;
    // The texts of `column` in every stored row, in their order, as a list of one column.
    virtual TextColumns readColumn(int column) = 0;
};

} // namespace platform
