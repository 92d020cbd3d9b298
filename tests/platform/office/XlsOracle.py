#!/usr/bin/python3
# Reads a legacy .xls workbook with xlrd (Debian's python3-xlrd, a reader written apart from ours)
# and prints each worksheet and each cell holding a value as the program shows them, one line
# each, fields separated by tabs, backslashes, tabs and line breaks in texts escaped:
#   S <name>
#   C <row> <column> <kind> <text>      row and column from 1; kind Text, Number, Date, Boolean, Error
# Numbers as General shows them (15 significant digits, exponent form outside 1E-5..1E15), dates
# as yyyy-MM-dd with " HH:mm:ss" when they have a time of day, a time alone as HH:mm:ss, a time
# format's value as its time of day HH:mm:ss (the hour alone, hours and minutes, or fractions of a
# second where its code shows those), a duration's ([h]:mm:ss) as its hours past 24, a date to the
# minute (hours without seconds) as yyyy-MM-dd HH:mm unless its value holds seconds, 12-hour clocks,
# unpadded hours and Chinese dates and times as their codes lay them out (上午/下午 for AM/PM),
# truth values TRUE/FALSE, errors as shown (#DIV/0!).
import datetime
import re
import sys

import xlrd


def escaped(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def general(value):
    if value == 0:
        return "0"
    if abs(value) < 1e15 and value == int(value):
        return str(int(value))
    mantissa, exponent = ("%.14e" % value).split("e")
    exponent = int(exponent)
    negative = mantissa.startswith("-")
    digits = mantissa.lstrip("-").replace(".", "").rstrip("0") or "0"
    sign = "-" if negative else ""
    if -5 <= exponent < 15:
        if exponent < 0:
            return sign + "0." + "0" * (-exponent - 1) + digits
        whole = digits[: exponent + 1].ljust(exponent + 1, "0")
        rest = digits[exponent + 1 :]
        return sign + whole + ("." + rest if rest else "")
    text = digits[0] + ("." + digits[1:] if len(digits) > 1 else "")
    return "%s%sE%s%02d" % (sign, text, "-" if exponent < 0 else "+", abs(exponent))


def time_text(seconds):
    return "%02d:%02d:%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60)


def date_text(value, datemode):
    try:
        year, month, day, hour, minute, second = xlrd.xldate_as_tuple(value, datemode)
    except xlrd.xldate.XLDateAmbiguous:
        # xlrd names no day before 1 March 1900, where the 1900 system counts a 29 February that
        # never was: day 1 is 1 January 1900, day 60 that 29 February.
        days = int(value)
        seconds = int(round((value - days) * 86400))
        if days == 60:
            text = "1900-02-29"
        else:
            text = (datetime.date(1899, 12, 31) + datetime.timedelta(days=days)).isoformat()
        return text + (" " + time_text(seconds) if seconds else "")
    if year == 0:
        # Day 0 with a time: the 1900 system shows the time alone, the 1904 system has a day 0,
        # 1 January 1904.
        if datemode == 0:
            # Day 0 itself is the 0th of January 1900 under a date format.
            if (hour, minute, second) == (0, 0, 0):
                return "1900-01-00"
            return time_text(hour * 3600 + minute * 60 + second)
        year, month, day = 1904, 1, 1
    text = "%04d-%02d-%02d" % (year, month, day)
    if (hour, minute, second) != (0, 0, 0):
        text += " %02d:%02d:%02d" % (hour, minute, second)
    return text


# Built-in formats by number: times of day, mm:ss, mm:ss.0 and the one duration; the rest xlrd
# tells as dates.
TIME_OF_DAY_IDS = {18, 19, 21, 32, 33, 34, 35, 55, 56}
HOURS_MINUTES_ID = 20
MINUTES_ID, DURATION_ID, TENTHS_ID = 45, 46, 47


def time_form(book, cell):
    """'time' for a format that shows the time of day alone, 'duration' for elapsed hours, '[h]:mm',
    '[m]', '[s]' for the other clocks that count on, 'mm:ss' and 'mm:ss.0' for minutes and seconds
    without hours, 'h', 'hh', 'h:mm', 'hh:mm' for hours without seconds, 'time.1' to 'time.3' for
    a time of day with fractions of a second, else None: the codes of the first section outside
    quotes, escapes and brackets decide; a 12-hour code is a time of day."""
    key = book.xf_list[cell.xf_index].format_key
    if key == DURATION_ID:
        return "duration"
    if key == MINUTES_ID:
        return "mm:ss"
    if key == TENTHS_ID:
        return "mm:ss.0"
    if key in TIME_OF_DAY_IDS:
        return "time"
    if key == HOURS_MINUTES_ID:
        return "h:mm"
    if key < 164 or key not in book.format_map:
        return None
    code = book.format_map[key].format_str.split(";")[0].split("@")[0]
    code = re.sub(r'"[^"]*"?|\\.|_.|\*.', "", code)
    elapsed = re.search(r"\[(h+|m+|s+)\]", code, re.IGNORECASE)
    letters = re.sub(r"\[[^\]]*\]", "", code).lower()
    twelve_hour = re.search(r"am/pm|a/p|上午/下午", letters) is not None
    letters = re.sub(r"am/pm|a/p|上午/下午", "", letters)
    if "y" in letters or "d" in letters:
        return None
    if elapsed:
        unit = elapsed.group(1)[0].lower()
        if unit == "h":
            return "duration" if "s" in letters else "[h]:mm"
        return "[" + unit + "]"
    if "s" in letters and "m" in letters and "h" not in letters:
        return "mm:ss.0" if re.search(r"s\.0", letters) else "mm:ss"
    if "h" in letters and "s" not in letters and not twelve_hour:
        return ("hh" if "hh" in letters else "h") + (":mm" if "m" in letters else "")
    fraction = re.search(r"s\.(0{1,3})", letters)
    if fraction and not twelve_hour:
        return "time.%d" % len(fraction.group(1))
    return "time" if "h" in letters or "s" in letters else None


# Codes shown as they lay their value out: lower case outside quotes, quotes and escapes gone; and
# the built-in numbers that mean them where the file gives no code.
LAID_OUT = {
    "h:mm:ss", "h:mm:ss.0", "h:mm:ss.00", "h:mm:ss.000",
    "h:mm am/pm", "h:mm:ss am/pm", "hh:mm am/pm", "hh:mm:ss am/pm", "am/pm h:mm", "am/pm h:mm:ss",
    "h:mm a/p", "h:mm:ss a/p",
    "h时mm分", "h时mm分ss秒", "上午/下午h时mm分", "上午/下午h时mm分ss秒", "上午/下午h:mm", "上午/下午h:mm:ss",
    "yyyy年m月d日",
}
BUILT_IN_LAID_OUT = {18: "h:mm am/pm", 19: "h:mm:ss am/pm", 21: "h:mm:ss", 31: "yyyy年m月d日",
                     32: "h时mm分", 33: "h时mm分ss秒", 34: "上午/下午h时mm分", 35: "上午/下午h时mm分ss秒",
                     55: "上午/下午h时mm分", 56: "上午/下午h时mm分ss秒"}


def laid_out(book, cell):
    """The laid-out code of the cell's format, or None. A bracket other than a Chinese locale's
    ([$-804]) makes none, and so do fills, padding and text marks."""
    key = book.xf_list[cell.xf_index].format_key
    given = book.format_map[key].format_str if key in book.format_map else None
    if not given or (key < 164 and key in BUILT_IN_LAID_OUT):
        return BUILT_IN_LAID_OUT.get(key)
    code = ""
    for quoted, escaped_char, bracket, other in re.findall(r'"([^"]*)"?|\\(.)|\[([^\]]*)\]|(.)', given):
        if bracket:
            locale = re.fullmatch(r"\$-([0-9A-Fa-f]+)", bracket)
            if not locale or int(locale.group(1), 16) & 0x3FF != 4:
                return None
        elif other == ";":
            break
        elif other in ("_", "*", "@"):
            return None
        else:
            code += quoted or escaped_char or (other.lower() if other.isascii() else other)
    return code if code in LAID_OUT else None


def laid_out_text(value, datemode, layout):
    fraction = len(layout) - layout.index(".") - 1 if "." in layout else 0
    units = int(value * 86400 * 10**fraction + 0.5)
    days, rest = divmod(units, 86400 * 10**fraction)
    seconds, part = divmod(rest, 10**fraction)
    hour = seconds // 3600
    if datemode:
        date = datetime.date(1904, 1, 1) + datetime.timedelta(days=days)
        year, month, day = date.year, date.month, date.day
    elif days == 0:
        year, month, day = 1900, 1, 0
    elif days == 60:
        year, month, day = 1900, 2, 29
    else:
        date = datetime.date(1899, 12, 31 if days < 60 else 30) + datetime.timedelta(days=days)
        year, month, day = date.year, date.month, date.day
    twelve = re.search("am/pm|a/p|上午/下午", layout) is not None
    text = ""
    tokens = re.findall(r"yyyy|am/pm|上午/下午|a/p|hh|h|mm|m|ss|d|\.0+|.", layout)
    for index, token in enumerate(tokens):
        if token == "yyyy":
            text += str(year)
        elif token in ("h", "hh"):
            shown = (hour + 11) % 12 + 1 if twelve else hour
            text += ("%02d" if token == "hh" else "%d") % shown
        elif token in ("m", "mm"):
            minutes = "h" in "".join(tokens[:index]) or "s" in "".join(tokens[index:])
            text += ("%02d" if token == "mm" else "%d") % (seconds // 60 % 60 if minutes else month)
        elif token == "d":
            text += str(day)
        elif token == "ss":
            text += "%02d" % (seconds % 60)
        elif token.startswith("."):
            text += ".%0*d" % (fraction, part)
        elif token in ("am/pm", "上午/下午"):
            text += "上午" if hour < 12 else "下午"
        elif token == "a/p":
            text += "a" if hour < 12 else "p"
        else:
            text += token
    return text


def to_the_minute(book, cell):
    """Whether a date format shows hours and minutes but no seconds: the built-in 22, or a code
    with a date and hours but no seconds."""
    key = book.xf_list[cell.xf_index].format_key
    given = book.format_map[key].format_str if key in book.format_map else None
    if not given:
        return key == 22
    code = re.sub(r'"[^"]*"?|\\.|_.|\*.|\[[^\]]*\]', "", given.split(";")[0]).lower()
    code = re.sub(r"am/pm|a/p", "", code)
    return ("y" in code or "d" in code) and "h" in code and "s" not in code


def minutes_text(value, datemode):
    """A date to the minute: its time always shown, the seconds only where the value holds them."""
    text = date_text(value, datemode)
    seconds = int(value * 86400 + 0.5)
    if seconds % 60:
        return text
    clock = "%02d:%02d" % (seconds % 86400 // 3600, seconds // 60 % 60)
    if datemode == 0 and seconds // 86400 == 0:
        return clock
    return text.split(" ")[0] + " " + clock


def cell_text(cell, book):
    datemode = book.datemode
    if cell.ctype == xlrd.XL_CELL_TEXT:
        return "Text", cell.value
    if cell.ctype == xlrd.XL_CELL_NUMBER:
        return "Number", general(cell.value)
    if cell.ctype == xlrd.XL_CELL_DATE:
        # A serial outside the years a spreadsheet shows, 9999 its last, stays a number: also one
        # that rounds to the first second past them.
        end = 2958466 - (1462 if datemode else 0)
        if cell.value < 0 or cell.value >= end or round(cell.value * 86400) >= end * 86400:
            return "Number", general(cell.value)
        layout = laid_out(book, cell)
        if layout:
            return "Date", laid_out_text(cell.value, datemode, layout)
        if to_the_minute(book, cell):
            return "Date", minutes_text(cell.value, datemode)
        form = time_form(book, cell)
        seconds = int(round(cell.value * 86400))
        if form == "time":
            return "Date", time_text(seconds % 86400)
        if form in ("h", "hh", "h:mm", "hh:mm"):
            hours = seconds % 86400 // 3600
            text = "%02d" % hours if form.startswith("hh") else "%d" % hours
            return "Date", text + (":%02d" % (seconds // 60 % 60) if form.endswith(":mm") else "")
        if form and form.startswith("time."):
            places = int(form[5:])
            units = int(round(cell.value * 86400 * 10**places)) % (86400 * 10**places)
            return "Date", "%s.%0*d" % (time_text(units // 10**places), places, units % 10**places)
        if form == "duration":
            return "Date", "%d:%02d:%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60)
        if form == "[h]:mm":
            return "Date", "%d:%02d" % (seconds // 3600, seconds // 60 % 60)
        if form == "[m]":
            return "Date", "%02d:%02d" % (seconds // 60, seconds % 60)
        if form == "[s]":
            return "Date", "%02d" % seconds
        if form == "mm:ss":
            return "Date", "%02d:%02d" % (seconds // 60 % 60, seconds % 60)
        if form == "mm:ss.0":
            tenths = int(round(cell.value * 864000))
            return "Date", "%02d:%02d.%d" % (tenths // 600 % 60, tenths // 10 % 60, tenths % 10)
        return "Date", date_text(cell.value, datemode)
    if cell.ctype == xlrd.XL_CELL_BOOLEAN:
        return "Boolean", "TRUE" if cell.value else "FALSE"
    if cell.ctype == xlrd.XL_CELL_ERROR:
        return "Error", xlrd.error_text_from_code.get(cell.value, "#N/A")
    return None, ""


def main():
    book = xlrd.open_workbook(sys.argv[1], formatting_info=True, on_demand=False)
    out = sys.stdout
    for sheet in book.sheets():
        out.write("S\t%s\n" % escaped(sheet.name))
        for row in range(sheet.nrows):
            for column in range(sheet.ncols):
                kind, text = cell_text(sheet.cell(row, column), book)
                if kind and text != "":
                    out.write("C\t%d\t%d\t%s\t%s\n" % (row + 1, column + 1, kind, escaped(text)))


if __name__ == "__main__":
    main()
