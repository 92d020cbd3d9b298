#pragma once

#include "report/GridRowSource.h"
#include "report/ListFiller.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace report {

// A long list that holds the key of each listed row and nothing else (8 bytes a row), in the order
// the query that made the list gave them, and reads the texts of the rows a grid asks for by their
// keys. The reading is handed in (see keyedGridRows): the report library opens no database.
class KeyedGridRows : public GridRowSource {
public:
    // Appends the texts of the rows of `count` keys from `keys` on to `cells`, columnCount() to a
    // row; a row whose key is no longer stored shows empty.
    using ReadKeys = std::function<void(const qint64* keys, qsizetype count, GridTexts& cells)>;

    KeyedGridRows(std::vector<qint64> keys, int columns, ReadKeys read)
        : m_keys(std::move(keys))
        , m_columns(columns)
        , m_read(std::move(read))
    {
    }

    qsizetype rowCount() const override { return qsizetype(m_keys.size()); }
    int columnCount() const override { return m_columns; }
    void readRows(qsizetype first, qsizetype count, GridTexts& cells) override
    {
        first = std::clamp<qsizetype>(first, 0, rowCount());
        count = std::clamp<qsizetype>(count, 0, rowCount() - first);
        m_read(m_keys.data() + first, count, cells);
    }
    // The key of each listed row, in the list's order.
    const std::vector<qint64>& keys() const { return m_keys; }

private:
    std::vector<qint64> m_keys;
    int m_columns;
    ReadKeys m_read;
};

// The rows of `keys` as fillGrid reads them into `columns` from `Rows` (a statement type made from
// the connection `access` gives at each read, `select` and a run of keys: db::KeyedRows), with
// `afterRow(cells, first, field)` after each row as fillGrid's afterRow. One list that a query made
// and a grid shows without holding it.
template <class Rows, class Access, class Select, class AfterRow>
std::shared_ptr<KeyedGridRows> keyedGridRows(
    Access access, Select select, std::vector<FillColumn> columns, std::vector<qint64> keys, AfterRow afterRow)
{
    const int width = int(columns.size());
    return std::make_shared<KeyedGridRows>(std::move(keys), width,
        [access = std::move(access), select = std::move(select), columns = std::move(columns),
            afterRow = std::move(afterRow)](const qint64* first, qsizetype count, GridTexts& cells) {
            Rows rows(access(), select, first, count);
            fillGrid(rows, columns, count, cells,
                [&cells, &afterRow](qsizetype firstText, int field) { afterRow(cells, firstText, field); });
        });
}

} // namespace report
