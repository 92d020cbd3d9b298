// A list's texts as rows of strings, for the tests that compare stored rows.
#pragma once

// A list's texts as rows of strings, for the tests that compare stored rows.

#include "platform/TextColumns.h"

#include <QStringList>
#include <vector>

namespace testsupport {

inline std::vector<QStringList> rowsOf(const platform::TextColumns& columns)
{
    std::vector<QStringList> rows;
    for (qsizetype row = 0; row < columns.rowCount(); ++row)
        rows.push_back(columns.row(row));
    return rows;
}

} // namespace testsupport
