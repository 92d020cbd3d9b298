#include "platform/import/ColumnImport.h"

#include "platform/Refusal.h"
#include "platform/db/Database.h"

#include <algorithm>
#include <limits>

namespace imports {

int columnLetterToNumber(const QString& letter)
{
    if (letter.size() != 1)
        return 0;
    const char16_t c = letter.at(0).unicode();
    return (c >= u'A' && c <= u'Z') ? static_cast<int>(c - u'A') + 1 : 0;
}

ImportError::ImportError(const QString& description)
    : platform::SourcedError(QStringLiteral("Excel"), description)
{
}

SheetNotFoundError::SheetNotFoundError(const QString& sheetName)
    : ImportError(QStringLiteral("工作表“%1”不存在").arg(sheetName))
    , m_sheetName(sheetName)
{
}

ColumnImport::ColumnImport(std::vector<ImportField> fields)
    : m_fields(std::move(fields))
{
}

ColumnImport::~ColumnImport() = default;

void ColumnImport::open(const QString& fileName)
{
    m_fileName = fileName.trimmed();
    m_workbook.reset();
    m_readAgain = nullptr;
    m_workbook = office::Workbook::open(m_fileName);
}

void ColumnImport::adopt(const QString& fileName, std::unique_ptr<office::Workbook> workbook, ReadAgain readAgain)
{
    m_fileName = fileName.trimmed();
    m_workbook = std::move(workbook);
    m_readAgain = std::move(readAgain);
}

void ColumnImport::close()
{
    m_workbook.reset();
    m_readAgain = nullptr;
}

void ColumnImport::letGo()
{
    if (m_readAgain)
        m_workbook.reset();
}

void ColumnImport::takeCellsBack() const
{
    if (m_workbook || !m_readAgain)
        return;
    std::unique_ptr<office::Workbook> read = m_readAgain();
    if (!read)
        throw ImportError(QStringLiteral("重新读取Excel文件已取消"));
    m_workbook = std::move(read);
}

void ColumnImport::checkSettings(const QString& startRowText, const QString& sheetText, const QString& missingSheetText)
{
    if (startRowText.isEmpty())
        throw platform::Refusal(QStringLiteral("请您输入想要读取数据的起始行!"));
    if (sheetText.isEmpty())
        throw platform::Refusal(missingSheetText);
}

ImportSettings ColumnImport::settings(
    const QString& startRowText, const QString& sheetText, const QStringList& letters) const
{
    bool ok = false;
    const qint64 startRow = startRowText.trimmed().toLongLong(&ok);
    if (!ok || startRow < 1)
        throw ImportError(QStringLiteral("起始行“%1”不是大于0的整数").arg(startRowText));
    ImportSettings result;
    result.sheetName = sheetText;
    result.startRow = startRow;
    result.fieldColumns.resize(m_fields.size(), 0);
    for (size_t k = 0; k < m_fields.size(); ++k) {
        if (k < static_cast<size_t>(letters.size()))
            result.fieldColumns[k] = columnLetterToNumber(letters.at(static_cast<qsizetype>(k)));
    }
    return result;
}

const office::Sheet& ColumnImport::namedSheet(const QString& sheetName) const
{
    takeCellsBack();
    if (!m_workbook)
        throw ImportError(QStringLiteral("没有打开的Excel文件，请先点击“打开Excel文件”"));
    const office::Sheet* sheet = m_workbook->sheet(sheetName);
    if (!sheet) {
        // A sheet the file lists but cannot give (its part missing) is refused for that reason.
        if (const QString refusal = m_workbook->sheetRefusal(sheetName); !refusal.isEmpty())
            throw ImportError(refusal);
        throw SheetNotFoundError(sheetName);
    }
    // Only the sheet named when the file was opened decided whether it was calculated: another
    // one named since may hold formulas whose results are not in the file.
    const office::UncalculatedFormulas& uncalculated = m_workbook->uncalculatedFormulas(sheetName);
    if (!uncalculated.isEmpty())
        throw ImportError(
            QStringLiteral("单元格%1是公式，%2；打开文件时读取的不是工作表“%3”，"
                           "请重新点击“打开Excel文件”")
                .arg(uncalculated.cells.join(QStringLiteral("、")), uncalculated.storedResults(), sheetName));
    return *sheet;
}

qint64 ColumnImport::usedRowCount(const QString& sheetName) const
{
    const office::CellRange range = namedSheet(sheetName).usedRange();
    return range.isEmpty() ? 0 : range.lastRow;
}

std::vector<ColumnImport::ClaimedCell> ColumnImport::claimedCells(const ImportSettings& settings, int usedColumns) const
{
    // Column c goes to the first readable field that names it; every other field naming c is not read.
    std::vector<ClaimedCell> cells;
    std::vector<bool> taken(static_cast<size_t>(std::max(usedColumns, 0)) + 1, false);
    for (size_t k = 0; k < m_fields.size() && k < settings.fieldColumns.size(); ++k) {
        const int column = settings.fieldColumns[k];
        if (!m_fields[k].readFromSheet || column < 1 || column > usedColumns || taken[static_cast<size_t>(column)])
            continue;
        taken[static_cast<size_t>(column)] = true;
        cells.push_back({ k, column });
    }
    // Cells are read from left to right, so a failing cell leaves the fields of the columns left
    // of it read and those right of it as they were.
    std::sort(
        cells.begin(), cells.end(), [](const ClaimedCell& a, const ClaimedCell& b) { return a.column < b.column; });
    return cells;
}

void ColumnImport::readRowFrom(const office::Sheet& sheet, const std::vector<ClaimedCell>& cells, qint64 row,
    QStringList& values, bool trimCells) const
{
    if (values.size() < static_cast<qsizetype>(m_fields.size()))
        values.resize(static_cast<qsizetype>(m_fields.size()));
    for (const ClaimedCell& cell : cells) {
        QString text;
        if (row <= std::numeric_limits<int>::max()) {
            text = sheet.cellText(static_cast<int>(row), cell.column);
            if (sheet.cellKind(static_cast<int>(row), cell.column) == office::CellKind::Error)
                throw ImportError(QStringLiteral("第%1行%2列的单元格是错误值“%3”")
                                      .arg(row)
                                      .arg(office::columnLetters(cell.column), text));
        }
        if (trimCells)
            text = std::move(text).trimmed();
        if (m_fields[cell.field].cutLeadingApostrophe && text.startsWith(QLatin1Char('\'')))
            text.remove(0, 1);
        values[static_cast<qsizetype>(cell.field)] = std::move(text);
    }
}

void ColumnImport::readRow(const ImportSettings& settings, qint64 row, QStringList& values, bool trimCells) const
{
    if (row < 1)
        throw ImportError(QStringLiteral("行号%1不是大于0的整数").arg(row));
    const office::Sheet& sheet = namedSheet(settings.sheetName);
    const office::CellRange range = sheet.usedRange();
    const int usedColumns = range.isEmpty() ? 0 : range.lastColumn;
    readRowFrom(sheet, claimedCells(settings, usedColumns), row, values, trimCells);
}

qint64 ColumnImport::readNextRow(const ImportSettings& settings, QStringList& values, bool trimCells) const
{
    readRow(settings, settings.startRow, values, trimCells);
    return settings.startRow + 1;
}

AllRowsResult ColumnImport::readAllRows(db::Database& database, const ImportSettings& settings, QStringList& values,
    const StoreRow& store, bool trimCells, const Advance& advance) const
{
    // The rows go in one transaction and are not read again: a small page cache keeps the run's
    // memory near the workbook's own, from the reading of cells let go on.
    const db::PageCacheLimit smallCache(database, AllRowsPageCacheKiB);
    const office::Sheet& sheet = namedSheet(settings.sheetName);
    const office::CellRange range = sheet.usedRange();
    AllRowsResult result;
    result.usedRowCount = range.isEmpty() ? 0 : range.lastRow;
    const std::vector<ClaimedCell> cells = claimedCells(settings, range.isEmpty() ? 0 : range.lastColumn);
    const qint64 total = std::max<qint64>(result.usedRowCount - settings.startRow + 1, 0);

    qint64 row = settings.startRow;
    try {
        db::Transaction transaction(database);
        for (; row <= result.usedRowCount; ++row) {
            RowOutcome outcome = RowOutcome::Cancel;
            if (!advance || advance(row - settings.startRow, total)) {
                // Each row starts from empty values.
                values = QStringList(static_cast<qsizetype>(m_fields.size()));
                readRowFrom(sheet, cells, row, values, trimCells);
                outcome = store(row, values);
            }
            if (outcome == RowOutcome::Cancel) {
                result.cancelled = true;
                result.nextRow = settings.startRow;
                result.storedRows = 0;
                return result; // the transaction rolls back: a cancelled run stores nothing
            }
            if (outcome == RowOutcome::Stop) {
                result.cancelled = true;
                break;
            }
            if (outcome == RowOutcome::Stored)
                ++result.storedRows;
        }
        // The last word before the commit, which hears no 取消: one given since the last row still
        // stops the run and stores nothing.
        if (!result.cancelled && advance && !advance(total, total)) {
            result.cancelled = true;
            result.nextRow = settings.startRow;
            result.storedRows = 0;
            return result;
        }
        transaction.commit();
    } catch (const platform::Refusal& refusal) {
        // Rolled back by now.
        throw platform::Refusal(
            refusal.text() + QStringLiteral("\n没有保存任何行"), refusal.title(), refusal.icon(), refusal.buttons());
    }
    // A run the operator stopped leaves the start row where it was.
    result.nextRow = result.cancelled ? settings.startRow : row;
    return result;
}

} // namespace imports
