#pragma once

// The one in-memory form every reader fills: a workbook of sheets holding the display text of
// each present cell. Sparse, so a stray cell far down a sheet costs one entry, not a grid.

#include "platform/office/Workbook.h"

#include <QHash>
#include <vector>

namespace office::detail {

// Largest sheet a spreadsheet program makes; cells beyond it mean a damaged file.
constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;

class MemorySheet final : public Sheet {
public:
    explicit MemorySheet(QString name)
        : m_name(std::move(name))
    {
    }

    QString name() const override { return m_name; }
    CellRange usedRange() const override;
    QString cellText(int row, int column) const override;
    CellKind cellKind(int row, int column) const override;

    // Records a present cell; it widens the used range even when its text is empty.
    void setCell(int row, int column, const QString& text, CellKind kind);
    // Widens the used range to a row or column without a value (blank formatted cells).
    void touch(int row, int column);
    void reserve(qsizetype cells) { m_cells.reserve(cells); }

private:
    struct Cell {
        QString text;
        CellKind kind = CellKind::Empty;
    };
    static quint64 key(int row, int column) { return (quint64(quint32(row)) << 32) | quint32(column); }

    QString m_name;
    QHash<quint64, Cell> m_cells;
    CellRange m_range { 0, 0, 0, 0 };
    bool m_any = false;
};

class MemoryWorkbook final : public Workbook {
public:
    QStringList sheetNames() const override;
    const Sheet* sheet(const QString& name) const override;

    MemorySheet& addSheet(const QString& name);

private:
    std::vector<std::unique_ptr<MemorySheet>> m_sheets;
};

// "The file is damaged" in the words every reader uses.
QString damagedMessage(const QString& fileName);

// The readers, each throwing WorkbookError for a file it cannot read.
std::unique_ptr<Workbook> readXlsx(const QString& path);
std::unique_ptr<Workbook> readXls(const QString& path);
std::unique_ptr<Workbook> readCsv(const QString& path);

} // namespace office::detail
