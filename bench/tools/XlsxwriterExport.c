/* The yardstick of the order export: libxlsxwriter (C, Debian's libxlsxwriter-dev) in its
 * constant-memory mode writes the orders of a program database file into a new workbook, the
 * same rows, columns and kinds of cell as the program's export:
 *
 *   xlsxwriter_export FILE OUT.xlsx SELECT
 *
 * FILE is opened through the same sqlcipher library with the program's key, page size and page
 * cache; SELECT is the order query's statement (the hidden key first, then the eleven shown
 * columns). Row 1 holds the title over A1:K7, row 8 the headings, the orders follow from row 9:
 * the payment time as a date with its time, amount and postage as numbers (the text when it is
 * no number), every other column as text; an empty or Null value writes no cell. Prints the
 * orders written. */

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <xlsxwriter.h>

enum { ShownColumns = 11, PaymentTime = 1, Amount = 3, Postage = 5, FirstDataRow = 8 /* row 9 */ };

static const char* const Headings[ShownColumns] = { "订单付款时间", "收货人姓名", "总金额", "订单状态", "实付邮费",
    "宝贝标题", "买家会员名", "支付宝账号", "联系电话", "联系手机", "收货地址" };
static const double Widths[ShownColumns] = { 20, 12, 10, 12, 10, 36, 16, 22, 15, 15, 48 };

/* "yyyy-MM-dd HH:mm:ss" as a date and time; 0 when the text is no such thing. */
static int parseDateTime(const char* text, lxw_datetime* out)
{
    int year, month, day, hour, minute, second, used = 0;
    if (sscanf(text, "%4d-%2d-%2d %2d:%2d:%2d%n", &year, &month, &day, &hour, &minute, &second, &used) != 6
        || text[used] != '\0' || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59
        || second > 59)
        return 0;
    out->year = year;
    out->month = month;
    out->day = day;
    out->hour = hour;
    out->min = minute;
    out->sec = second;
    return 1;
}

/* The whole text as a number; 0 when it is none. */
static int parseNumber(const char* text, double* out)
{
    char* end = NULL;
    *out = strtod(text, &end);
    return end != text && *end == '\0';
}

int main(int argc, char** argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: xlsxwriter_export FILE OUT.xlsx SELECT\n");
        return 2;
    }
    sqlite3* db = NULL;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, NULL) != SQLITE_OK
        || sqlite3_key(db, "kx7351", 6) != SQLITE_OK
        || sqlite3_exec(db, "PRAGMA cipher_page_size=4096; PRAGMA cache_size=-32768;", NULL, NULL, NULL) != SQLITE_OK) {
        fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    sqlite3_stmt* select = NULL;
    if (sqlite3_prepare_v2(db, argv[3], -1, &select, NULL) != SQLITE_OK) {
        fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return 1;
    }

    lxw_workbook_options options = { .constant_memory = LXW_TRUE, .tmpdir = NULL, .use_zip64 = LXW_FALSE };
    lxw_workbook* workbook = workbook_new_opt(argv[2], &options);
    lxw_worksheet* sheet = workbook ? workbook_add_worksheet(workbook, "资料信息表") : NULL;
    if (!sheet) {
        fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    lxw_format* title = workbook_add_format(workbook);
    format_set_bold(title);
    format_set_font_size(title, 18);
    format_set_font_name(title, "黑体");
    format_set_align(title, LXW_ALIGN_CENTER);
    format_set_align(title, LXW_ALIGN_VERTICAL_CENTER);
    lxw_format* heading = workbook_add_format(workbook);
    format_set_bold(heading);
    format_set_bg_color(heading, 0xDCE6F1);
    format_set_border(heading, LXW_BORDER_THIN);
    format_set_align(heading, LXW_ALIGN_CENTER);
    format_set_align(heading, LXW_ALIGN_VERTICAL_CENTER);
    lxw_format* text = workbook_add_format(workbook);
    format_set_num_format_index(text, 49);
    lxw_format* dateTime = workbook_add_format(workbook);
    format_set_num_format(dateTime, "yyyy-mm-dd hh:mm:ss");
    lxw_format* number = workbook_add_format(workbook);
    for (int column = 0; column < ShownColumns; ++column) {
        lxw_format* style = column + 1 == PaymentTime       ? dateTime
            : column + 1 == Amount || column + 1 == Postage ? number
                                                            : text;
        worksheet_set_column(sheet, (lxw_col_t)column, (lxw_col_t)column, Widths[column], style);
    }
    worksheet_freeze_panes(sheet, FirstDataRow, 0);
    worksheet_fit_to_pages(sheet, 1, 0);
    worksheet_set_landscape(sheet);
    worksheet_set_paper(sheet, 9);
    worksheet_set_row(sheet, 0, 24, NULL);
    worksheet_merge_range(sheet, 0, 0, 6, ShownColumns - 1, "资料信息表", title);
    worksheet_set_row(sheet, FirstDataRow - 1, 20, NULL);
    for (int column = 0; column < ShownColumns; ++column)
        worksheet_write_string(sheet, FirstDataRow - 1, (lxw_col_t)column, Headings[column], heading);

    lxw_row_t row = FirstDataRow;
    int written = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
        for (int column = 1; column <= ShownColumns; ++column) {
            const char* value = (const char*)sqlite3_column_text(select, column);
            if (!value || !*value)
                continue;
            const lxw_col_t at = (lxw_col_t)(column - 1);
            lxw_datetime when;
            double amount;
            if (column == PaymentTime && parseDateTime(value, &when))
                worksheet_write_datetime(sheet, row, at, &when, dateTime);
            else if ((column == Amount || column == Postage) && parseNumber(value, &amount))
                worksheet_write_number(sheet, row, at, amount, number);
            else
                worksheet_write_string(sheet, row, at, value, text);
        }
        ++row;
        ++written;
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    if (workbook_close(workbook) != LXW_NO_ERROR) {
        fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    printf("%d\n", written);
    return 0;
}
