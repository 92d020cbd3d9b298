/*
 * Moves the sender defaults, input colours and reminder time between the database and plain
 * structs, and answers the region pick lists and two text checks. Apart from the constant list of
 * fixed cities no state is held here, so each read goes back to the tables. Sender saves go
 * through one transaction helper that refuses an update touching no row, while colours and the
 * reminder time replace a keyed row. For the pick lists, a caller tries fixedEntryDistricts first
 * and turns to citiesOfProvince when it yields nothing.
 */
#include "waybill/ExpressPrintSettings.h"

#include "platform/DateText.h"
#include "platform/Geometry.h"
#include "platform/Nz.h"
#include "platform/db/Database.h"
#include "platform/db/Settings.h"
#include "waybill/WaybillSources.h"

#include <QTime>

namespace waybill {

namespace {

    // Takes the statement by value and steps it to the end, so parameters must be bound before the
    // call. A Null cell becomes an empty entry instead of being skipped.
    QStringList firstColumn(db::Statement statement)
    {
        QStringList names;
        while (statement.step())
            names << NzStr(statement.columnValue(0));
        return names;
    }

    // The statement changes the one row of Basic_beizhu; with no row it changed nothing, which
    // must not pass for a stored setting.
    void updateSenderRow(db::Database& database, const QString& sql, const QVariantList& values)
    {
        // The throw leaves before commit, so only an update that changed a row is committed. The
        // statements passed in have no WHERE and rely on the table holding a single row.
        db::Transaction tx(database);
        if (db::exec(database, sql, values) == 0)
            throw SettingsNotSaved();
        tx.commit();
    }

    QString colorCode(InputSide side)
    {
        return side == InputSide::Sender ? QStringLiteral("999") : QStringLiteral("888");
    }

} // namespace

SettingsNotSaved::SettingsNotSaved()
    : platform::SourcedError(QString::fromLatin1(platform::ProgramErrorSource),
        QStringLiteral("寄件默认资料表 Basic_beizhu 中没有记录，未保存任何内容。"))
{
}

std::optional<StoredSenderSettings> readSenderSettings(db::Database& database)
{
    const std::optional<SenderDefaults> row = readSenderDefaults(database);
    if (!row)
        return std::nullopt;
    // The column names include Chinese text, so they must be decoded as UTF-8; Latin-1 would
    // garble the keys.
    const auto text = [&row](const char* column) { return row->value(QString::fromUtf8(column)); };
    StoredSenderSettings stored;
    stored.remarks = { text("jjbeizhu1"), text("jjbeizhu2"), text("jjbeizhu3"), text("jjbeizhu4") };
    // Filled by position in the declaration order of SenderDetails. All nine are strings, so a
    // swapped pair would still compile.
    stored.sender = { text("寄件人姓名"), text("寄件人电话"), text("邮编"), text("单位名称"), text("省徵"), text("市"),
        text("区镇"), text("单位地址"), text("手机") };
    return stored;
}

void saveRemarks(db::Database& database, const RemarkTexts& remarks)
{
    updateSenderRow(database,
        QStringLiteral("UPDATE Basic_beizhu SET jjbeizhu1 = ?, jjbeizhu2 = ?, jjbeizhu3 = ?, jjbeizhu4 = ?"),
        { remarks[0], remarks[1], remarks[2], remarks[3] });
}

void saveSenderDetails(db::Database& database, const SenderDetails& sender)
{
    // Placeholders bind by position: the value list must follow the column order in the SQL.
    updateSenderRow(database,
        QStringLiteral("UPDATE Basic_beizhu SET 寄件人姓名 = ?, 寄件人电话 = ?, 邮编 = ?, 单位名称 = ?, 省徵 = ?,"
                       " 市 = ?, 区镇 = ?, 单位地址 = ?, 手机 = ?"),
        { sender.name, sender.phone, sender.postcode, sender.company, sender.province, sender.city, sender.district,
            sender.address, sender.mobile });
}

qint64 readInputColor(db::Database& database, InputSide side)
{
    return db::readColorSetting(database, db::SettingsTable::Basic_Basic, colorCode(side), platform::DefaultInputColor);
}

void saveInputColor(db::Database& database, InputSide side, qint64 color)
{
    // With red in the lowest byte, pure red is stored as "255" and pure blue as "16711680".
    db::replaceSetting(database, db::SettingsTable::Basic_Basic, colorCode(side), QString::number(color));
}

void saveReminderTime(db::Database& database, const QString& text)
{
    db::replaceSetting(database, db::SettingsTable::Basic_beiyong, QStringLiteral("96"), text);
}

const QStringList& fixedCityEntries()
{
    static const QStringList entries = { QStringLiteral("上海市"), QStringLiteral("北京市"), QStringLiteral("重庆市"),
        QStringLiteral("深圳市"), QStringLiteral("天津市") };
    return entries;
}

std::optional<QStringList> fixedEntryDistricts(const MunicipalityDistricts& districts, const QString& entry)
{
    // The match is exact, including the final 市: "北京" gives nothing, which differs from an empty
    // district list.
    if (entry == QStringLiteral("北京市"))
        return districts.beijing;
    if (entry == QStringLiteral("重庆市"))
        return districts.chongqing;
    if (entry == QStringLiteral("深圳市"))
        return districts.shenzhen;
    if (entry == QStringLiteral("天津市"))
        return districts.tianjin;
    if (entry == QStringLiteral("上海市"))
        return districts.shanghai;
    return std::nullopt;
}

QStringList provinceEntries(db::Database& database)
{
    return fixedCityEntries()
        + firstColumn(database.prepare(QStringLiteral("SELECT province FROM povince ORDER BY rowid")));
}

QStringList citiesOfProvince(db::Database& database, const QString& province)
{
    // With several provinces of one name, the lowest rowid wins. An unknown name yields an empty
    // key, and the second query still runs.
    const QString key = NzStr(db::scalar(database,
        QStringLiteral("SELECT provinceID FROM povince WHERE province = ? ORDER BY rowid LIMIT 1"), { province })
                                  .value_or(QVariant()));
    db::Statement cities = database.prepare(QStringLiteral("SELECT city FROM city WHERE father = ? ORDER BY rowid"));
    cities.bind(1, key);
    return firstColumn(std::move(cities));
}

QStringList districtsOfCity(db::Database& database, const QString& city)
{
    const QString key = NzStr(
        db::scalar(database, QStringLiteral("SELECT cityID FROM city WHERE city = ? ORDER BY rowid LIMIT 1"), { city })
            .value_or(QVariant()));
    db::Statement districts = database.prepare(QStringLiteral("SELECT area FROM area WHERE father = ? ORDER BY rowid"));
    districts.bind(1, key);
    return firstColumn(std::move(districts));
}

// Only the length counts: "abcdef" passes, and surrounding spaces are counted.
bool postcodeLengthWrong(const QString& postcode) { return !postcode.isEmpty() && postcode.size() != 6; }

bool isDateOrTimeText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    if (platform::parseDateTimeText(trimmed))
        return true;
    // Forms with and without the space are both listed because the whole text must match: "9:00PM"
    // needs "h:mAP". Upper-casing lets "9 pm" match "h AP".
    static const char* const timeForms[] = { "H:m", "H:m:s", "h:m AP", "h:m:s AP", "h:mAP", "h:m:sAP", "h AP", "hAP" };
    for (const char* form : timeForms) {
        if (QTime::fromString(trimmed.toUpper(), QString::fromLatin1(form)).isValid())
            return true;
    }
    return false;
}

} // namespace waybill
