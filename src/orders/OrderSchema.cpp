/*
 * Defines the order table and the list of its twelve order columns. createOrderTables lays out the
 * table and its index, and orderFieldColumns names the columns for the code that builds
 * statements. The two must agree by name, while the position in the list alone decides which text
 * belongs to which column.
 */
#include "orders/OrderSchema.h"

#include "platform/db/Database.h"

namespace orders {

const std::array<QString, OrderFieldCount>& orderFieldColumns()
{
    // The field index constants count into this list: 6 is 应付货款, 9 is 订单付款时间. Moving a name means
    // changing them too. A name taken out without lowering OrderFieldCount still compiles and
    // leaves an empty name at the end.
    static const std::array<QString, OrderFieldCount> columns = {
        QStringLiteral("收货人姓名"),
        QStringLiteral("联系电话"),
        QStringLiteral("联系手机"),
        QStringLiteral("收货地址"),
        QStringLiteral("买家会员名"),
        QStringLiteral("支付宝账号"),
        QStringLiteral("应付货款"),
        QStringLiteral("总金额"),
        QStringLiteral("宝贝标题"),
        QStringLiteral("订单付款时间"),
        QStringLiteral("订单状态"),
        QStringLiteral("实付邮费"),
    };
    return columns;
}

void createOrderTables(db::Database& database)
{
    // A table that exists already is left as it is, so a column added here does not reach an
    // existing database. AUTOINCREMENT keeps the key of a deleted order from being given again.
    // The amounts are TEXT so that "80.50" keeps its last zero.
    database.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS Basic_Khgl ("
                                    " 用户编号 INTEGER PRIMARY KEY AUTOINCREMENT,"
                                    " 收货人姓名 TEXT COLLATE NOCASE,"
                                    " 联系电话 TEXT,"
                                    " 联系手机 TEXT,"
                                    " 收货地址 TEXT,"
                                    " 买家会员名 TEXT COLLATE NOCASE,"
                                    " 支付宝账号 TEXT COLLATE NOCASE,"
                                    " 应付货款 TEXT,"
                                    " 总金额 TEXT,"
                                    " 宝贝标题 TEXT,"
                                    " 订单付款时间 TEXT,"
                                    " 订单状态 TEXT,"
                                    " 实付邮费 TEXT,"
                                    " 单位名称 TEXT COLLATE NOCASE,"
                                    " 用户姓名1 TEXT,"
                                    " 联系电话1 TEXT,"
                                    " 联系电话2 TEXT,"
                                    " 省徵 TEXT,"
                                    " 市 TEXT,"
                                    " 区镇 TEXT,"
                                    " 单位地址 TEXT,"
                                    " 邮编 TEXT)"));
    // The order query selects by payment time; stored as sortable text, an index serves it.
    database.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS Basic_Khgl_订单付款时间 ON Basic_Khgl (订单付款时间)"));
}

} // namespace orders
