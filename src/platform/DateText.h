#pragma once

// Date and time texts as the program stores them: 'yyyy-MM-dd HH:mm:ss', zero-padded, so that text
// order is time order and a period query compares plain texts. Typed and imported texts come in the
// usual hand-written forms and are brought to that one form here; a text that is no date is refused
// (nullopt), never stored as it stands.

#include <QDateTime>
#include <QString>
#include <optional>

namespace platform {

// The stored form of a date and time.
inline constexpr const char* StoredDateTimeFormat = "yyyy-MM-dd HH:mm:ss";

// Accepts, after trimming: yyyy-M-d, yyyy/M/d or yyyy.M.d (one separator throughout) or yyyy年M月d日,
// optionally followed by blanks (or a 'T', or nothing after 日) and H:mm or H:mm:ss, seconds
// optionally with a fraction (which is dropped). The workbook reader shows date cells as
// yyyy-MM-dd HH:mm:ss, so they pass too. A date alone means its midnight. The value is a
// wall-clock time (held as UTC, so no daylight-saving gap can make a typed time invalid). Returns
// nothing for anything else, including impossible dates (2023-2-30) and times (24:00), and texts
// with a time zone, whose wall-clock time would need a zone the shop never named. The empty text
// is no date.
std::optional<QDateTime> parseDateTimeText(const QString& text);

// The same, returned in the stored form 'yyyy-MM-dd HH:mm:ss'.
std::optional<QString> normalizeDateTimeText(const QString& text);

// The forms parseDateTimeText() takes, as a refusal tells the operator.
QString acceptedDateTimeForms();

// A date and time in the stored form.
QString storedDateTimeText(const QDateTime& value);

} // namespace platform
