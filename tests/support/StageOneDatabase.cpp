// A database file as the program's first release left it, with its users.
#include "support/StageOneDatabase.h"

#include "platform/db/AppDatabase.h"
#include "platform/db/Database.h"
#include "shell/Startup.h"
#include "support/AppFixture.h"

#include <QFile>

#include <QStringList>

namespace testsupport {

namespace {
    // The tables exactly as the first release made them.
    const char* const StageOneSchema[] = {
        "CREATE TABLE Basic_beiyong (Uid TEXT, 备用1 INTEGER, 备用2 INTEGER, 备用3 INTEGER, 背景色 TEXT)",
        "CREATE TABLE Basic_User (Uid TEXT, 备用1 INTEGER, 备用2 INTEGER, 备用3 INTEGER, 背景色 TEXT)",
        "CREATE TABLE Basic_Basic (Uid TEXT, 备用1 INTEGER, 备用2 INTEGER, 备用3 INTEGER, 备用4 INTEGER, 背景色 TEXT)",
        "CREATE TABLE 用户管理 (ID TEXT, 用户名 TEXT COLLATE NOCASE, 用户密码 TEXT, 用户权限 TEXT)",
        "CREATE TABLE Basic_backimage (backimage BLOB, icon1 BLOB, icon2 BLOB, icon3 BLOB, icon4 BLOB, icon5 BLOB,"
        " icon6 BLOB, icon7 BLOB)",
        "CREATE TABLE Basic_Khgl ( 用户编号 INTEGER PRIMARY KEY AUTOINCREMENT, 收货人姓名 TEXT COLLATE NOCASE,"
        " 联系电话 TEXT, 联系手机 TEXT, 收货地址 TEXT, 买家会员名 TEXT COLLATE NOCASE, 支付宝账号 TEXT COLLATE NOCASE,"
        " 应付货款 TEXT, 总金额 TEXT, 宝贝标题 TEXT, 订单付款时间 TEXT, 订单状态 TEXT, 实付邮费 TEXT,"
        " 单位名称 TEXT COLLATE NOCASE, 用户姓名1 TEXT, 联系电话1 TEXT, 联系电话2 TEXT, 省徵 TEXT, 市 TEXT, 区镇 TEXT,"
        " 单位地址 TEXT, 邮编 TEXT)",
        "CREATE INDEX Basic_Khgl_订单付款时间 ON Basic_Khgl (订单付款时间)",
        "CREATE TABLE 物品 (物品编号 TEXT NOT NULL COLLATE NOCASE UNIQUE, 物品名称 TEXT, 物品数量 TEXT, 备注 TEXT)",
        "CREATE TABLE Basic_khdagl (ID INTEGER PRIMARY KEY AUTOINCREMENT, 记录时间 TEXT, 淘宝名 TEXT COLLATE NOCASE,"
        " 客户姓名 TEXT COLLATE NOCASE, QQ号 TEXT, 手机号 TEXT, 兴趣产品 TEXT, 地址 TEXT, 备注 TEXT)",
        "INSERT INTO 用户管理 (用户名, 用户密码, 用户权限) VALUES ('admin', '', '高级用户')",
    };
} // namespace

void makeStageOneDatabase(const QString& path)
{
    db::Database database(path, db::databaseKey(), db::Database::Mode::ReadWrite, db::LegacyPageSize);
    db::Transaction tx(database);
    for (const char* statement : StageOneSchema)
        database.execute(QString::fromUtf8(statement));
    tx.commit();
}

void reopenAsUpgradedStageOneDatabase(const std::vector<StageOneUser>& users)
{
    testsupport::session().closeConnection();
    const QString path = db::databasePath();
    QFile::remove(path);
    makeStageOneDatabase(path);
    {
        db::Database old(path, db::databaseKey());
        for (const StageOneUser& user : users)
            addUserRow(old, user);
    }
    shell::openAppConnection(testsupport::session());
}

void addUserRow(db::Database& database, const StageOneUser& user)
{
    db::exec(database, QStringLiteral("INSERT INTO 用户管理 (ID, 用户名, 用户密码, 用户权限) VALUES (?, ?, ?, ?)"),
        { user.id, user.name, user.password, user.rights });
}

QStringList tableNames(const QString& path)
{
    auto database = db::openOtherConnection(path, db::Database::Mode::ReadOnly);
    QStringList tables;
    db::Statement names
        = database->prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    while (names.step())
        tables << names.columnText(0);
    return tables;
}

QString allRows(const QString& path, const QStringList& tables)
{
    const QStringList chosen = tables.isEmpty() ? tableNames(path) : tables;
    auto database = db::openOtherConnection(path, db::Database::Mode::ReadOnly);
    QStringList rows;
    for (const QString& table : chosen) {
        db::Statement st = database->prepare(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
        while (st.step()) {
            QStringList cells { table };
            for (int column = 0; column < st.columnCount(); ++column) {
                const bool password
                    = table == QStringLiteral("用户管理") && st.columnName(column) == QStringLiteral("用户密码");
                cells << (password ? QStringLiteral("*") : st.columnValue(column).toString());
            }
            rows << cells.join(QLatin1Char('|'));
        }
    }
    return rows.join(QLatin1Char('\n'));
}

} // namespace testsupport
