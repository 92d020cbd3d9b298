#include "orders/ItemRepository.h"

#include "platform/Refusal.h"

#include "platform/Nz.h"
#include "platform/db/Database.h"

namespace orders {

ShippingItem ShippingItem::trimmed() const
{
    return { number.trimmed(), name.trimmed(), quantity.trimmed(), remark.trimmed() };
}

ItemNumberError::ItemNumberError(const QString& message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

void createItemTables(db::Database& db)
{
    // The number identifies the item, compared without regard to case like every code; the table
    // itself guards that no two items share one.
    db.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS 物品 (物品编号 TEXT NOT NULL COLLATE NOCASE UNIQUE, 物品名称 TEXT,"
                       " 物品数量 TEXT, 备注 TEXT)"));
}

ItemRepository::ItemRepository(db::Database& db)
    : m_db(db)
{
}

std::vector<ShippingItem> ItemRepository::all() const
{
    db::Statement st
        = m_db.prepare(QStringLiteral("SELECT 物品编号, 物品名称, 物品数量, 备注 FROM 物品 ORDER BY 物品编号"));
    std::vector<ShippingItem> items;
    while (st.step()) {
        items.push_back(
            { NzStr(st.columnValue(0)), NzStr(st.columnValue(1)), NzStr(st.columnValue(2)), NzStr(st.columnValue(3)) });
    }
    return items;
}

bool ItemRepository::exists(const QString& number) const
{
    return db::scalar(m_db, QStringLiteral("SELECT 1 FROM 物品 WHERE 物品编号 = ?"), { number }).has_value();
}

void checkTypedNumber(const QString& typedNumber)
{
    if (typedNumber.isEmpty())
        throw platform::Refusal(
            QStringLiteral("物品编号请您填写！"), QStringLiteral("输入提示"), platform::MessageIcon::Exclamation);
}

ShippingItem ItemRepository::add(const ShippingItem& typed)
{
    checkTypedNumber(typed.number);
    // The number is trimmed once; that one text is tested and stored, so a number typed with
    // blanks around it cannot slip past the test and duplicate a stored one.
    const ShippingItem item = typed.trimmed();
    db::Transaction tx(m_db);
    if (exists(item.number))
        throw platform::Refusal(
            QStringLiteral("已经存在编号为") + item.number + QStringLiteral("的记录,请您重新输入！"),
            QStringLiteral("操作提示"), platform::MessageIcon::None, platform::MessageButtons::YesNo);
    insert(item);
    tx.commit();
    return item;
}

namespace {
    // Every column the item list shows, named by the number.
    const db::RowShape& itemShape()
    {
        static const db::RowShape shape { QStringLiteral("物品"), QStringLiteral("物品编号"),
            { QStringLiteral("物品编号"), QStringLiteral("物品名称"), QStringLiteral("物品数量"),
                QStringLiteral("备注") } };
        return shape;
    }
} // namespace

db::LoadedRow ItemRepository::loadedRow(const ShippingItem& shown)
{
    return { itemShape(), shown.number, { shown.number, shown.name, shown.quantity, shown.remark } };
}

std::optional<db::LoadedRow> ItemRepository::load(const QString& number) const
{
    db::Statement st
        = m_db.prepare(QStringLiteral("SELECT 物品编号, 物品名称, 物品数量, 备注 FROM 物品 WHERE 物品编号 = ?"));
    st.bind(1, number);
    if (!st.step())
        return std::nullopt;
    return loadedRow({ st.columnText(0), st.columnText(1), st.columnText(2), st.columnText(3) });
}

ShippingItem ItemRepository::change(const db::LoadedRow& loaded, const ShippingItem& typed)
{
    checkTypedNumber(typed.number);
    const ShippingItem item = typed.trimmed();
    db::Transaction tx(m_db);
    loaded.require(m_db);
    replace(item);
    tx.commit();
    return item;
}

void ItemRepository::insert(const ShippingItem& item)
{
    db::exec(m_db, QStringLiteral("INSERT INTO 物品 (物品编号, 物品名称, 物品数量, 备注) VALUES (?, ?, ?, ?)"),
        { item.number, item.name, item.quantity, item.remark });
}

void ItemRepository::replace(const ShippingItem& item)
{
    db::Transaction tx(m_db);
    db::exec(m_db, QStringLiteral("DELETE FROM 物品 WHERE 物品编号 = ?"), { item.number });
    insert(item);
    tx.commit();
}

void ItemRepository::remove(const std::vector<db::LoadedRow>& loaded) { db::removeLoadedRows(m_db, loaded); }

int ItemRepository::highestNumericNumber() const
{
    // Only numbers made of digits count; a number too long for five digits can never be the
    // base of an automatic number, so it is left out rather than wrapped.
    db::Statement st = m_db.prepare(QStringLiteral("SELECT 物品编号 FROM 物品"));
    int highest = 0;
    while (st.step()) {
        const QString number = st.columnText(0);
        if (number.isEmpty() || number.size() > 5)
            continue;
        bool digitsOnly = true;
        for (QChar c : number)
            digitsOnly = digitsOnly && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (digitsOnly)
            highest = std::max(highest, number.toInt());
    }
    return highest;
}

QString ItemRepository::nextAutoNumber() const { return autoNumber(highestNumericNumber() + 1); }

QString ItemRepository::autoNumber(int value)
{
    // Past five digits the five-character form would wrap onto a stored number.
    if (value > HighestAutoNumber)
        throw ItemNumberError(QStringLiteral("自动编号已用完(最大为99999)"));
    return fiveCharNumber(QString::number(value));
}

QString ItemRepository::fiveCharNumber(const QString& text) { return (QStringLiteral("00000") + text).right(5); }

} // namespace orders
