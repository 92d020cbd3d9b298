#pragma once

// The shipping items of table 物品: the catalogue of goods the shop sends out, read by the
// waybill windows' contents pickers and kept by the shipping-item list and its workbook import.
// Every value is bound; every write of more than one statement runs in one transaction.
// Throws db::DbError on engine failures and ItemNumberError when no automatic number is left.

#include "platform/db/LoadedRow.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <vector>

namespace orders {

struct ShippingItem {
    QString number; // 物品编号
    QString name; // 物品名称
    QString quantity; // 物品数量, free text
    QString remark; // 备注

    // The form in which an item is tested, deleted and stored: every value without leading and
    // trailing blanks, so the text that is tested is exactly the text that is stored.
    ShippingItem trimmed() const;
};

class ItemNumberError : public std::runtime_error {
public:
    explicit ItemNumberError(const QString& message);
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

void createItemTables(db::Database& db);

// Refuses (platform::Refusal "物品编号请您填写！") a number box that is exactly empty; a number of
// blanks passes, as typed.
void checkTypedNumber(const QString& typedNumber);

class ItemRepository {
public:
    // Automatic numbers are five digits, so 99999 is the last one.
    static constexpr int HighestAutoNumber = 99999;

    explicit ItemRepository(db::Database& db);

    // Every item in 物品编号 order (compared as text).
    std::vector<ShippingItem> all() const;
    // Whether an item with this exact number is stored.
    bool exists(const QString& number) const;
    // 保存: stores the typed item, trimmed, as a new one, in one transaction with the check that its
    // number is not stored already. Refuses an empty number (checkTypedNumber) and a number that
    // is stored already ("已经存在编号为…"). Returns the item as stored.
    ShippingItem add(const ShippingItem& typed);
    // An item as a window shows it.
    static db::LoadedRow loadedRow(const ShippingItem& shown);
    // The item of this number as it is now, none when there is no such item.
    std::optional<db::LoadedRow> load(const QString& number) const;
    // 修改 of the item the window loaded: replaces the item of the typed number by the typed item,
    // trimmed (checkTypedNumber first), in one transaction with the check that the loaded item is
    // still as loaded (db::RecordChanged, nothing written, when it is not). Returns the item as
    // stored.
    ShippingItem change(const db::LoadedRow& loaded, const ShippingItem& typed);
    // Stores a new item as given (the caller trims); the table refuses a number stored already.
    void insert(const ShippingItem& item);
    // Replaces the item of that number (or adds it when there is none): delete, then insert,
    // both or neither.
    void replace(const ShippingItem& item);
    // Deletes these items as loaded, all or none (db::RecordChanged when one is not as loaded).
    void remove(const std::vector<db::LoadedRow>& loaded);

    // The highest number that is a whole number (digits only), 0 when there is none.
    int highestNumericNumber() const;
    // The number after the highest numeric one, in its five-character form. Throws
    // ItemNumberError when it would pass 99999.
    QString nextAutoNumber() const;

    // An automatic number in its five-character form; throws ItemNumberError past 99999.
    static QString autoNumber(int value);
    // The last five characters of "00000" followed by the text: 12 -> 00012, A1 -> 000A1,
    // 123456 -> 23456.
    static QString fiveCharNumber(const QString& text);

private:
    db::Database& m_db;
};

} // namespace orders
