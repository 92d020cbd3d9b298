#include "platform/office/SheetLimits.h"

#include "platform/office/MemoryWorkbook.h"

namespace office::detail {

namespace {

    // What a sheet costs as the .xlsx reader counts it: what it holds and, for each cell, what it
    // costs at least once it is read out.
    size_t charge(const MemorySheet& sheet) { return sheet.memoryBytes() + sheet.cellCount() * CellBytes; }

} // namespace

SheetLimits::SheetLimits(QString fileName, size_t memoryLimit)
    : m_fileName(std::move(fileName))
    , m_limit(memoryLimit)
{
}

QString SheetLimits::rowPlace(int row) const { return m_sheetPlace + QStringLiteral("第%1行").arg(row); }

void SheetLimits::checkPlace(int row, int column) const
{
    if (row > MaxRows)
        throw WorkbookError(damagedMessage(m_fileName, rowPlace(row), QStringLiteral("行数超过%1").arg(MaxRows)));
    if (column > MaxColumns)
        throw WorkbookError(damagedMessage(m_fileName, rowPlace(row), QStringLiteral("列数超过%1").arg(MaxColumns)));
}

void SheetLimits::checkLength(qsizetype length, int row, int column) const
{
    if (length > MaxCellCharacters)
        throw WorkbookError(damagedMessage(m_fileName,
            m_sheetPlace + QStringLiteral("单元格%1%2").arg(columnLetters(column)).arg(row), tooLongText()));
}

void SheetLimits::checkLineLength(qsizetype length, int line, int row, int column) const
{
    if (length > MaxCellCharacters)
        throw WorkbookError(
            QStringLiteral("第%1行的文字太长，单元格容纳不下，无法读取：%2（单元格%3%4：文字超过%5个字符）")
                .arg(line)
                .arg(m_fileName, columnLetters(column))
                .arg(row)
                .arg(MaxCellCharacters));
}

void SheetLimits::checkMemory(const MemorySheet& sheet, int row, quint64 bytesRead, quint64 fileBytes) const
{
    // A file that goes on as it began and will not fit is refused once a few megabytes of it show
    // that, not after its end has been reached: the rest costs what the part read has cost, in
    // proportion to its bytes.
    constexpr quint64 SampleBytes = 4 << 20;
    bool restFits = true;
    if (bytesRead >= SampleBytes && fileBytes > bytesRead) {
        const long double projected
            = static_cast<long double>(sheet.usedBytes() + sheet.cellCount() * CellBytes) * fileBytes / bytesRead;
        restFits = m_done + projected <= m_limit;
    }
    if (m_done + charge(sheet) > m_limit || !restFits)
        throw WorkbookError(tooLargeMessage(m_fileName, rowPlace(row)));
}

void SheetLimits::checkMemoryHolding(
    const MemorySheet& sheet, size_t heldBytes, int row, quint64 bytesRead, quint64 fileBytes) const
{
    constexpr quint64 SampleBytes = 4 << 20;
    const size_t now = sheet.usedBytes() + sheet.cellCount() * CellBytes + heldBytes;
    bool restFits = true;
    if (bytesRead >= SampleBytes && fileBytes > bytesRead)
        restFits = m_done + static_cast<long double>(now) * fileBytes / bytesRead <= m_limit;
    if (m_done + charge(sheet) + heldBytes > m_limit || !restFits)
        throw WorkbookError(tooLargeMessage(m_fileName, rowPlace(row)));
}

void SheetLimits::sheetDone(const MemorySheet& sheet) { m_done += charge(sheet); }

} // namespace office::detail
