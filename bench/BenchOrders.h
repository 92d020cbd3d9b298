#pragma once

// One data folder with 100,000 orders in Basic_Khgl, made once for every benchmark of the program
// that lists orders and opened as the program's shared connection at each call; another folder
// for each other count a benchmark asks for (the million orders of the long-list figures).

#include "BenchDataFolder.h"
#include "platform/db/AppDatabase.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <map>

namespace benchdata {

constexpr int OrderCount = 100000;

inline db::Database& ensureOrders(int count = OrderCount)
{
    static std::map<int, QTemporaryDir> homes;
    const auto [home, made] = homes.try_emplace(count);
    db::Database& database = useDataFolder(home->second);
    if (!made)
        return database;
    db::Transaction tx(database);
    db::Statement insert
        = database.prepare(QStringLiteral("INSERT INTO Basic_Khgl (订单付款时间, 收货人姓名, 总金额, 订单状态, "
                                          "实付邮费, 宝贝标题, 买家会员名, 支付宝账号,"
                                          " 联系电话, 联系手机, 收货地址) VALUES (?,?,?,?,?,?,?,?,?,?,?)"));
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0));
    for (int i = 0; i < count; ++i) {
        insert.reset();
        insert.bind(1, start.addSecs(qint64(i) * 300).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        insert.bind(2, QStringLiteral("收货人%1").arg(i));
        insert.bind(3, QString::number(10 + i % 500, 'f', 2));
        insert.bind(4, i % 2 ? QStringLiteral("交易成功") : QStringLiteral("卖家已发货，等待买家确认"));
        insert.bind(5, QString::number(i % 20));
        insert.bind(6, QStringLiteral("宝贝标题%1").arg(i % 100));
        insert.bind(7, QStringLiteral("member%1").arg(i));
        insert.bind(8, QStringLiteral("member%1@example.com").arg(i));
        insert.bind(9, QStringLiteral("010-%1").arg(1000000 + i));
        insert.bind(10, QStringLiteral("138%1").arg(10000000 + i));
        insert.bind(11, QStringLiteral("北京市海淀区中关村大街%1号").arg(i));
        insert.exec();
    }
    tx.commit();
    return database;
}

} // namespace benchdata
