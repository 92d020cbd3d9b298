#include "XlsCells.h"

#include <cstring>
#include <freexl.h>
#include <vector>

namespace xlsreader {

namespace {

    void put32(std::FILE* out, std::uint32_t value)
    {
        const unsigned char bytes[4] = { static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
            static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24) };
        std::fwrite(bytes, 1, sizeof bytes, out);
    }

    void putText(std::FILE* out, const char* text)
    {
        const std::size_t length = text ? std::strlen(text) : 0;
        put32(out, static_cast<std::uint32_t>(length));
        if (length)
            std::fwrite(text, 1, length, out);
    }

    void putCell(std::FILE* out, unsigned row, unsigned column, CellType type)
    {
        std::fputc('C', out);
        put32(out, row);
        put32(out, column);
        std::fputc(static_cast<int>(type), out);
    }

    void putNumber(std::FILE* out, double value)
    {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        put32(out, static_cast<std::uint32_t>(bits));
        put32(out, static_cast<std::uint32_t>(bits >> 32));
    }

    void writeCell(std::FILE* out, unsigned row, unsigned column, const FreeXL_CellValue& value)
    {
        switch (value.type) {
        case FREEXL_CELL_INT:
            putCell(out, row, column, CellType::Number);
            putNumber(out, double(value.value.int_value));
            break;
        case FREEXL_CELL_DOUBLE:
            putCell(out, row, column, CellType::Number);
            putNumber(out, value.value.double_value);
            break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
            putCell(out, row, column, CellType::Text);
            putText(out, value.value.text_value);
            break;
        case FREEXL_CELL_DATE:
            putCell(out, row, column, CellType::Date);
            putText(out, value.value.text_value);
            break;
        case FREEXL_CELL_TIME:
            putCell(out, row, column, CellType::Time);
            putText(out, value.value.text_value);
            break;
        case FREEXL_CELL_DATETIME:
            putCell(out, row, column, CellType::DateTime);
            putText(out, value.value.text_value);
            break;
        default:
            break;
        }
    }

} // namespace

bool isEncryptedPackage(const char* path)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    // Directory entries are 128 bytes long and start on 128-byte boundaries: the name in UTF-16
    // with its terminator, then its length in bytes at offset 64.
    static const char16_t name[] = u"EncryptedPackage";
    constexpr std::size_t nameBytes = sizeof name; // 34, terminator included
    unsigned char entry[128];
    bool found = false;
    while (!found && std::fread(entry, 1, sizeof entry, file) == sizeof entry) {
        if ((entry[64] | entry[65] << 8) != nameBytes)
            continue;
        found = true;
        for (std::size_t i = 0; i < nameBytes / 2; ++i) {
            if ((entry[2 * i] | entry[2 * i + 1] << 8) != name[i]) {
                found = false;
                break;
            }
        }
    }
    std::fclose(file);
    return found;
}

int writeXlsCells(const char* path, std::FILE* out)
{
    if (isEncryptedPackage(path))
        return Protected;
    const void* handle = nullptr;
    const int opened = freexl_open(path, &handle);
    if (opened != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        return opened == FREEXL_BIFF_OBFUSCATED ? Protected : Damaged;
    }
    int status = Read;
    unsigned int sheetCount = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK)
        status = Damaged;
    std::fwrite(StreamMagic, 1, 4, out);
    std::fputc(StreamVersion, out);
    for (unsigned int index = 0; status == Read && index < sheetCount && index < 65536; ++index) {
        const char* sheetName = nullptr;
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_get_worksheet_name(handle, static_cast<unsigned short>(index), &sheetName) != FREEXL_OK
            || freexl_select_active_worksheet(handle, static_cast<unsigned short>(index)) != FREEXL_OK
            || freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
            status = Damaged;
            break;
        }
        std::fputc('S', out);
        putText(out, sheetName);
        put32(out, rows);
        put32(out, columns);
        for (unsigned int row = 0; status == Read && row < rows; ++row) {
            for (unsigned short column = 0; column < columns; ++column) {
                FreeXL_CellValue value;
                if (freexl_get_cell_value(handle, row, column, &value) != FREEXL_OK) {
                    status = Damaged;
                    break;
                }
                writeCell(out, row, column, value);
            }
        }
    }
    freexl_close(handle);
    if (status == Read)
        std::fputc('E', out);
    return std::fflush(out) == 0 && !std::ferror(out) ? status : Damaged;
}

} // namespace xlsreader
