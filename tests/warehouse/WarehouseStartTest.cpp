// The warehouse's start: caption and default warehouse, count reminders, rights, the log and bound reads.
#include "warehouse/WarehouseStart.h"
#include "platform/db/Settings.h"
#include "support/AppFixture.h"
#include "warehouse/CheckAdo.h"
#include "warehouse/WarehouseTestData.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

using namespace warehouse;
using warehousetest::addWarehouseRow;

// Adds nothing to AppFixture; it only gives these tests a suite name of their own.
class WarehouseStartTest : public testsupport::AppFixture { };

TEST_F(WarehouseStartTest, CaptionAndDefaultWarehouseComeFromTheirSettingsRows)
{
    // No row and an empty row are told apart: without rows 96 and 98 both reads give nullopt,
    // while an empty value in row 96 gives the bare caption 仓库管理系统. A name stored there goes in
    // front of it.
    EXPECT_EQ(windowCaption(db()), std::nullopt);
    EXPECT_EQ(defaultWarehouseName(db()), std::nullopt);
    db::replaceSetting(db(), db::SettingsTable::Basic_User, QStringLiteral("96"), QString());
    EXPECT_EQ(windowCaption(db()), QStringLiteral("仓库管理系统"));
    db::replaceSetting(db(), db::SettingsTable::Basic_User, QStringLiteral("96"), QStringLiteral("星河"));
    db::replaceSetting(db(), db::SettingsTable::Basic_User, QStringLiteral("98"), QStringLiteral("一号库"));
    EXPECT_EQ(windowCaption(db()), QStringLiteral("星河仓库管理系统"));
    EXPECT_EQ(defaultWarehouseName(db()), QStringLiteral("一号库"));
    EXPECT_EQ(stockAlertCaption(QString()), QStringLiteral("点击以下三选项，可得您所选择：          的清单表"));
}

TEST_F(WarehouseStartTest, ReminderNamesTheWarehousesDueOnTheDay)
{
    // Warehouse i + 1 gets period i, so 库1 is monthly, 库2 quarterly, 库3 half-yearly and 库4 yearly.
    // 库5 and 库6 have periods that must not bring up a reminder on the days below.
    const char* periods[] = { "按月", "按季", "按半年", "按每年", "随机", "" };
    for (int i = 0; i < 6; ++i)
        addWarehouseRow(db(), i + 1, QStringLiteral("库%1").arg(i + 1), QString::fromUtf8(periods[i]));
    // Without a period addWarehouseRow stores Null, so this row checks that a Null reminder date
    // is passed over.
    addWarehouseRow(db(), 7, QStringLiteral("库7"));
    struct Case {
        QDate day;
        const char* text;
    };
    // 22 and 23 December pin the first due day, and 31 January shows that a month's last day still
    // counts. March ends a quarter but no half-year, so it names 库1 and 库2; June adds 库3 and
    // December 库4.
    const Case cases[] = {
        { QDate(2026, 12, 22), "" },
        { QDate(2026, 12, 23), "最近需要实盘仓库啦！库1 ，库2 ，库3 ，库4 ，" },
        { QDate(2026, 3, 23), "最近需要实盘仓库啦！库1 ，库2 ，" },
        { QDate(2026, 6, 30), "最近需要实盘仓库啦！库1 ，库2 ，库3 ，" },
        { QDate(2026, 12, 1), "" },
        { QDate(2026, 1, 31), "最近需要实盘仓库啦！库1 ，" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(stockCountReminder(db(), c.day), QString::fromUtf8(c.text)) << c.day.toString().toStdString();
}

TEST_F(WarehouseStartTest, RightsAreComparedExactly)
{
    struct Case {
        const char* rights;
        bool settings;
        bool registers;
    };
    // The two rights differ: admin may edit the registers but not open the settings. Admin with a
    // capital gets neither, so the comparison must keep case.
    const Case cases[] = { { "高级用户", true, true }, { "admin", false, true }, { "Admin", false, false },
        { "普通用户", false, false }, { "", false, false } };
    for (const Case& c : cases) {
        EXPECT_EQ(canOpenWarehouseSettings(QString::fromUtf8(c.rights)), c.settings) << c.rights;
        EXPECT_EQ(canEditRegisters(QString::fromUtf8(c.rights)), c.registers) << c.rights;
    }
}

TEST_F(WarehouseStartTest, BomItemsAreListedInNameOrder)
{
    // Put in against the expected order, so a list in insertion order fails. 乙 comes before 甲
    // because the names sort by character code, not by pronunciation.
    for (const char* name : { "乙件", "甲件", "B件", "A件" })
        db::exec(db(), QStringLiteral("INSERT INTO 产品半成品 VALUES (?)"), { QString::fromUtf8(name) });
    EXPECT_EQ(bomItemNames(db()),
        (QStringList { QStringLiteral("A件"), QStringLiteral("B件"), QStringLiteral("乙件"), QStringLiteral("甲件") }));
}

TEST_F(WarehouseStartTest, WriteLogAppendsOneRowOrNothingWithoutItsTable)
{
    // Hour, minute and second each have one digit, so the stored text shows that they are padded:
    // 09:05:07.
    const QDateTime at(QDate(2026, 12, 12), QTime(9, 5, 7));
    writeLog(db(), QStringLiteral("张三"), QStringLiteral("删除客户"), at);
    const QueryRows rows = CheckAdo(db()).select(QStringLiteral("SELECT 用户名, 操作时间, 操作内容 FROM 系统日志"));
    ASSERT_EQ(rows.count(), 1);
    EXPECT_EQ(rows.text(0, QStringLiteral("用户名")), QStringLiteral("张三"));
    EXPECT_EQ(rows.text(0, QStringLiteral("操作时间")), QStringLiteral("2026-12-12 09:05:07"));
    EXPECT_EQ(rows.text(0, QStringLiteral("操作内容")), QStringLiteral("删除客户"));

    // With the table gone the insert cannot succeed; writeLog has to swallow that, and no message
    // may appear, so that a missing log does not stop the action being logged.
    db().execute(QStringLiteral("DROP TABLE 系统日志"));
    EXPECT_NO_THROW(writeLog(db(), QStringLiteral("张三"), QStringLiteral("增加客户"), at));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(WarehouseStartTest, CheckAdoBindsValuesAndReadsNullsAsTheListsShowThem)
{
    const CheckAdo ado(db());
    // Both kinds of quotation mark must come back unchanged, which holds only if the values are
    // bound and not pasted into the statement.
    EXPECT_EQ(ado.write(QStringLiteral("INSERT INTO 经办人 (编号, 联系人) VALUES (?, ?)"),
                  { QStringLiteral("O'Neil"), QStringLiteral("\"引号\"") }),
        1);
    // The search text is in small letters and still finds O'Neil, so this column compares without
    // case. 手机 was not set and reads as empty text, while numberText turns the Null 数量 into 0.
    const QueryRows rows
        = ado.select(QStringLiteral("SELECT 编号, 联系人, 手机, NULL AS 数量 FROM 经办人 WHERE 编号 = ?"),
            { QStringLiteral("o'neil") });
    ASSERT_EQ(rows.count(), 1);
    EXPECT_EQ(rows.text(0, QStringLiteral("编号")), QStringLiteral("O'Neil"));
    EXPECT_EQ(rows.text(0, QStringLiteral("联系人")), QStringLiteral("\"引号\""));
    EXPECT_EQ(rows.text(0, QStringLiteral("手机")), QString());
    EXPECT_EQ(rows.numberText(0, QStringLiteral("数量")), QStringLiteral("0"));
    // Unlike writeLog, a select on a table that does not exist throws, so a caller cannot take the
    // failure for an empty list.
    EXPECT_THROW(ado.select(QStringLiteral("SELECT * FROM 没有的表")), db::DbError);
}

} // namespace
