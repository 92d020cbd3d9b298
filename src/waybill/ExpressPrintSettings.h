#pragma once

// The rules of the express print settings window: the default remarks and the sender's details in
// the one row of Basic_beizhu, the two input-box colours (rows "999" and "888" of Basic_Basic), the
// reminder time (row "96" of Basic_beiyong), and the province, city and district pick lists over
// the region tables (RegionTables.h) and the five district lists the express menu fills.
//
// Every typed text is bound, never pasted into a statement, so a quote is stored like any other
// character. A save that changes no row throws SettingsNotSaved instead of passing for a success;
// engine failures throw db::DbError. The rows are the settings: a waybill window reads its colours
// from them as it opens, so nothing keeps a copy that could drift. No widgets here.

#include "platform/ErrorText.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace db {
class Database;
}

namespace waybill {

// The districts of the five municipalities that the city choice offers in place of the region
// tables' cities. The express menu's load fills its own and hands them to the settings it opens.
struct MunicipalityDistricts {
    QStringList beijing;
    QStringList chongqing;
    QStringList shenzhen;
    QStringList tianjin;
    QStringList shanghai;
};

// A save found no row of Basic_beizhu to change; nothing was stored.
class SettingsNotSaved : public platform::SourcedError {
public:
    SettingsNotSaved();
};

// The four default remarks, jjbeizhu1 to jjbeizhu4.
using RemarkTexts = std::array<QString, 4>;

// The sender's details "确认保存" stores.
struct SenderDetails {
    QString name; // 寄件人姓名
    QString phone; // 寄件人电话
    QString postcode; // 邮编
    QString company; // 单位名称
    QString province; // 省徵
    QString city; // 市
    QString district; // 区镇
    QString address; // 单位地址
    QString mobile; // 手机
};

// What the window starts from: the row's texts (Null read as ""), or nothing with no row.
struct StoredSenderSettings {
    RemarkTexts remarks;
    SenderDetails sender;
};
std::optional<StoredSenderSettings> readSenderSettings(db::Database& database);

// Updates jjbeizhu1 to jjbeizhu4 and nothing else.
void saveRemarks(db::Database& database, const RemarkTexts& remarks);
// Updates the nine sender columns and nothing else.
void saveSenderDetails(db::Database& database, const SenderDetails& sender);

enum class InputSide { Sender, Receiver };
// The side's input colour (red in the lowest byte) from its row of Basic_Basic; the default input
// colour with no row. The waybill windows read it as they open, so a colour chosen in the print
// settings holds for the next window.
qint64 readInputColor(db::Database& database, InputSide side);
// Replaces the side's row of Basic_Basic with the colour as decimal text.
void saveInputColor(db::Database& database, InputSide side, qint64 color);
// Replaces row "96" of Basic_beiyong with the text as typed.
void saveReminderTime(db::Database& database, const QString& text);

// The entries that head the province list, whose cities are the express menu's district lists.
const QStringList& fixedCityEntries();
// The district list of a fixed entry (the global the express menu fills), or nothing for any
// other text.
std::optional<QStringList> fixedEntryDistricts(const MunicipalityDistricts& districts, const QString& entry);

// The province list: the fixed entries, then every name of povince in stored order.
QStringList provinceEntries(db::Database& database);
// The cities of the first province of that name, in stored order; empty when there is none.
QStringList citiesOfProvince(db::Database& database, const QString& province);
// The districts of the first city of that name, in stored order; empty when there is none.
QStringList districtsOfCity(db::Database& database, const QString& city);

// A postcode the window warns about: not empty and not exactly six characters.
bool postcodeLengthWrong(const QString& postcode);
// A text that reads as a date, a time of day, or both ("9:00", "21:30:05", "9:00 PM",
// "2024-3-5 8:00"); the empty text does not.
bool isDateOrTimeText(const QString& text);

} // namespace waybill
