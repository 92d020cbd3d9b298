#include "platform/office/CellText.h"
#include "platform/office/MemoryWorkbook.h"

#include <QFile>
#include <freexl.h>

namespace office::detail {

namespace {

    class FreeXlHandle {
    public:
        explicit FreeXlHandle(const QString& path)
        {
            const int result = freexl_open(QFile::encodeName(path).constData(), &m_handle);
            if (result != FREEXL_OK) {
                if (m_handle)
                    freexl_close(m_handle);
                m_handle = nullptr;
                if (result == FREEXL_BIFF_OBFUSCATED)
                    throw WorkbookError(QStringLiteral("工作簿有密码保护，无法读取：%1").arg(path));
                throw WorkbookError(damagedMessage(path));
            }
        }
        ~FreeXlHandle()
        {
            if (m_handle)
                freexl_close(m_handle);
        }
        FreeXlHandle(const FreeXlHandle&) = delete;
        FreeXlHandle& operator=(const FreeXlHandle&) = delete;
        const void* get() const { return m_handle; }

    private:
        const void* m_handle = nullptr;
    };

    void readCell(const FreeXL_CellValue& value, int row, int column, MemorySheet& sheet)
    {
        switch (value.type) {
        case FREEXL_CELL_INT:
            sheet.setCell(row, column, generalNumberText(value.value.int_value), CellKind::Number);
            break;
        case FREEXL_CELL_DOUBLE:
            sheet.setCell(row, column, generalNumberText(value.value.double_value), CellKind::Number);
            break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
            sheet.setCell(row, column, QString::fromUtf8(value.value.text_value), CellKind::Text);
            break;
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_TIME:
            sheet.setCell(row, column, QString::fromLatin1(value.value.text_value), CellKind::Date);
            break;
        case FREEXL_CELL_DATETIME: {
            // A date-and-time format on a midnight value shows the date alone, as .xlsx does.
            QString text = QString::fromLatin1(value.value.text_value);
            if (text.endsWith(QLatin1String(" 00:00:00")))
                text.chop(9);
            sheet.setCell(row, column, text, CellKind::Date);
            break;
        }
        default:
            break;
        }
    }

} // namespace

std::unique_ptr<Workbook> readXls(const QString& path)
{
    const FreeXlHandle handle(path);
    unsigned int sheetCount = 0;
    if (freexl_get_info(handle.get(), FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK)
        throw WorkbookError(damagedMessage(path));
    auto workbook = std::make_unique<MemoryWorkbook>();
    for (unsigned int index = 0; index < sheetCount && index < 65536; ++index) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(handle.get(), static_cast<unsigned short>(index), &name) != FREEXL_OK
            || freexl_select_active_worksheet(handle.get(), static_cast<unsigned short>(index)) != FREEXL_OK)
            throw WorkbookError(damagedMessage(path));
        MemorySheet& sheet = workbook->addSheet(QString::fromUtf8(name ? name : ""));
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_worksheet_dimensions(handle.get(), &rows, &columns) != FREEXL_OK)
            throw WorkbookError(damagedMessage(path));
        for (unsigned int row = 0; row < rows && row < unsigned(MaxRows); ++row) {
            for (unsigned short column = 0; column < columns; ++column) {
                FreeXL_CellValue value;
                if (freexl_get_cell_value(handle.get(), row, column, &value) != FREEXL_OK)
                    throw WorkbookError(damagedMessage(path));
                readCell(value, int(row) + 1, int(column) + 1, sheet);
            }
        }
        // The sheet's recorded dimensions end the used range, blank formatted cells included,
        // as the spreadsheet program reports it; it starts at the first cell with a value.
        if (!sheet.usedRange().isEmpty())
            sheet.touch(int(std::min(rows, unsigned(MaxRows))), int(columns));
    }
    return workbook;
}

} // namespace office::detail
