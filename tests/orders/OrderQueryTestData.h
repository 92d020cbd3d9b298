// Orders written straight into Basic_Khgl for the order query, export and print tests.
#pragma once

// Orders for the query, export and print tests, written straight into Basic_Khgl with bound
// values. The table normally comes from the orders schema; creating it here "if not exists"
// keeps these tests independent of the order in which schemas are registered.

#include "platform/db/Database.h"

#include <QString>
#include <QVariant>

namespace orderstest {

struct OrderRow {
    QVariant paidAt; // 订单付款时间, 'yyyy-MM-dd HH:mm:ss'
    QVariant receiver; // 收货人姓名
    QVariant amount; // 总金额
    QVariant status; // 订单状态
    QVariant postage; // 实付邮费
    QString title = QStringLiteral("宝贝");
    QString member = QStringLiteral("buyer");
    QString account = QStringLiteral("pay@example.com");
    QString phone = QStringLiteral("010-1234567");
    QString mobile = QStringLiteral("13800138000");
    QString address = QStringLiteral("北京市海淀区");
};

inline void ensureOrderTable(db::Database& database)
{
    database.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS Basic_Khgl (用户编号 INTEGER PRIMARY KEY AUTOINCREMENT, 收货人姓名 TEXT,"
        " 联系电话 TEXT, 联系手机 TEXT, 收货地址 TEXT, 买家会员名 TEXT, 支付宝账号 TEXT, 应付货款 TEXT,"
        " 总金额 TEXT, 宝贝标题 TEXT, 订单付款时间 TEXT, 订单状态 TEXT, 实付邮费 TEXT, 单位名称 TEXT,"
        " 用户姓名1 TEXT, 联系电话1 TEXT, 联系电话2 TEXT, 省徵 TEXT, 市 TEXT, 区镇 TEXT, 单位地址 TEXT, 邮编 TEXT)"));
}

// Returns the new order's key.
inline qint64 insertOrder(db::Database& database, const OrderRow& row)
{
    ensureOrderTable(database);
    db::exec(database,
        QStringLiteral("INSERT INTO Basic_Khgl (订单付款时间, 收货人姓名, 总金额, 订单状态, 实付邮费, 宝贝标题,"
                       " 买家会员名, 支付宝账号, 联系电话, 联系手机, 收货地址) VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
        { row.paidAt, row.receiver, row.amount, row.status, row.postage, row.title, row.member, row.account, row.phone,
            row.mobile, row.address });
    return database.lastInsertId();
}

inline OrderRow order(const QString& paidAt, const QString& receiver, const QVariant& amount = QStringLiteral("10"),
    const QVariant& status = QStringLiteral("交易成功"), const QVariant& postage = QStringLiteral("0"))
{
    OrderRow row;
    row.paidAt = paidAt;
    row.receiver = receiver;
    row.amount = amount;
    row.status = status;
    row.postage = postage;
    return row;
}

} // namespace orderstest
