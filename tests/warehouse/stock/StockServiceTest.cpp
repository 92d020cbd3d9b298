// The stock service: look-ups, outgoing checks, the maximum and safety limits, exact increases and decreases.
#include "warehouse/stock/StockService.h"
#include "platform/accounts/Rights.h"
#include "platform/db/AppDatabase.h"
#include "support/AppFixture.h"
#include "warehouse/DocumentTypes.h"
#include "warehouse/WarehouseTestData.h"

#include <gtest/gtest.h>

namespace {

using platform::Decimal;
using warehouse::OutgoingLine;
using warehousetest::refusalOf;

// Tests the stock service on goods and stocks that each test sets up for itself, with one
// warehouse and one goods without limits given by SetUp. Quantities are written as decimal texts,
// turned into exact values by dec and stored as whole units. Refusals are compared by their full
// text through refusalOf, which gives "<accepted>" when a check passes, so the numbers inside a
// message show the stock or room the service worked with. The words around those numbers come from
// the document type definitions, not from the tests.
Decimal dec(const char* text) { return Decimal::fromText(QString::fromUtf8(text)); }

// The words each approval type's definition gives its stock refusals when it is published or posted.
const warehouse::ApprovalSave& saveOf(warehouse::DocKind kind) { return *warehouse::approvalType(kind).approvalSave; }
// saveOf follows the definition's approvalSave pointer, so these helpers work only for kinds that
// have one.
warehouse::OutgoingWords publishedOut(warehouse::DocKind kind)
{
    const auto& save = saveOf(kind);
    return { QString::fromUtf8(save.publishRefused), QString::fromUtf8(save.publishFirst),
        QString::fromUtf8(save.publishSecond) };
}
warehouse::OutgoingWords postedOut(warehouse::DocKind kind)
{
    const auto& save = saveOf(kind);
    return { QString::fromUtf8(save.postRefused), QString::fromUtf8(save.postFirst),
        QString::fromUtf8(save.postSecond) };
}
// Incoming words have no second part. Publishing and posting differ: a purchase request is refused
// with 不能申请数量 when published and 不能入库 when posted.
warehouse::IncomingWords publishedIn(warehouse::DocKind kind)
{
    const auto& save = saveOf(kind);
    return { QString::fromUtf8(save.publishRefused), QString::fromUtf8(save.publishFirst) };
}
warehouse::IncomingWords postedIn(warehouse::DocKind kind)
{
    const auto& save = saveOf(kind);
    return { QString::fromUtf8(save.postRefused), QString::fromUtf8(save.postFirst) };
}

class StockServiceTest : public testsupport::AppFixture {
protected:
    // The service is built from db(), so it is created after the base set-up. G1 gets no limits
    // and no safety stock, which lets tests use any quantity of it.
    void SetUp() override
    {
        AppFixture::SetUp();
        stock = std::make_unique<warehouse::StockService>(db());
        warehousetest::addWarehouseRow(db(), 1, QStringLiteral("W1"));
        addGoods(QStringLiteral("G1"));
    }

    // The limits are passed as stored units, 10000 to one piece, so 50000 means 5. A limit left
    // out is stored as NULL.
    void addGoods(const QString& code, const QVariant& minimum = {}, const QVariant& maximum = {}, bool safety = false)
    {
        db::exec(db(),
            QStringLiteral(
                "INSERT INTO 货物信息 (编号, 货物名称, 最低限量, 最高限量, 设置安全库存) VALUES (?, ?, ?, ?, ?)"),
            { code, code + QStringLiteral("名"), minimum, maximum, safety ? 1 : 0 });
    }
    // Inserts and never replaces: a second call for the same goods and warehouse throws, so a test
    // that changes the stock must delete the row first.
    void setStock(const QString& goods, const char* quantity, qint64 warehouse = 1)
    {
        db::exec(db(), QStringLiteral("INSERT INTO 库存状况 (货物编号, 库存数量, 仓库编号) VALUES (?, ?, ?)"),
            { goods, QVariant::fromValue<qint64>(dec(quantity).units()), warehouse });
    }
    // The stored stock as text, or "none" without a row.
    QString stockText(const QString& goods = QStringLiteral("G1"), qint64 warehouse = 1)
    {
        // A missing row gives "none" and not 0, since the service is expected to delete a row that
        // reaches zero.
        const auto value = db::scalar(db(),
            QStringLiteral("SELECT 库存数量 FROM 库存状况 WHERE 货物编号 = ? AND 仓库编号 = ?"), { goods, warehouse });
        return value ? Decimal::fromUnits(value->toLongLong()).toString() : QStringLiteral("none");
    }
    // Carries the quantity both as typed and as a value: refusals quote the text, while the
    // comparison needs the value.
    static OutgoingLine line(const char* quantity, const QString& goods = QStringLiteral("G1"), qint64 warehouse = 1)
    {
        return { goods, warehouse, QString::fromUtf8(quantity), dec(quantity) };
    }

    std::unique_ptr<warehouse::StockService> stock;
};

TEST_F(StockServiceTest, LookUpGivesTheStoredStockZeroWithoutARowAndNothingForUnknownKeys)
{
    setStock(QStringLiteral("G1"), "3.5");
    addGoods(QStringLiteral("G2"));
    // Three results are kept apart: the stored stock, zero for a known goods and warehouse without
    // a row, and nullopt when either the goods or the warehouse is unknown. Codes match without
    // regard to case, so g1 finds G1.
    EXPECT_EQ(stock->lookUpStockOnHand(QStringLiteral("G1"), 1), dec("3.5"));
    EXPECT_EQ(stock->lookUpStockOnHand(QStringLiteral("g1"), 1), dec("3.5"));
    EXPECT_EQ(stock->lookUpStockOnHand(QStringLiteral("G2"), 1), Decimal());
    EXPECT_EQ(stock->lookUpStockOnHand(QStringLiteral("G9"), 1), std::nullopt);
    EXPECT_EQ(stock->lookUpStockOnHand(QStringLiteral("G1"), 2), std::nullopt);
}

TEST_F(StockServiceTest, OutgoingCheckComparesWithTheStockAsStored)
{
    struct Case {
        const char* stock;
        const char* quantity;
        const char* refusal;
    };
    // Taking exactly what is there is allowed, even 0 of 0. Fractions are not rounded: 3.5 does
    // not cover 4, and the message says 3.5.
    const Case cases[] = {
        { "5", "5", "<accepted>" },
        { "5", "6", "货物编号：G1 申请失败,不能申请6,库存剩余量为5" },
        { "0", "0", "<accepted>" },
        { "0", "1", "货物编号：G1 申请失败,不能申请1,库存剩余量为0" },
        { "3.5", "4", "货物编号：G1 申请失败,不能申请4,库存剩余量为3.5" },
        { "2.5", "2.5", "<accepted>" },
        { "3", "2.5", "<accepted>" },
    };
    for (const Case& c : cases) {
        // The stock is handed in as an argument, so the cases need no stock row.
        EXPECT_EQ(refusalOf([&] {
            stock->checkOutgoingStock(line(c.quantity), dec(c.stock), publishedOut(warehouse::DocKind::Requisition));
        }),
            QString::fromUtf8(c.refusal))
            << c.stock << " " << c.quantity;
    }
    // A text that is no quantity is refused with the stock message, standing where the quantity goes.
    EXPECT_EQ(refusalOf([&] {
        // The value here is 0, which would fit into 5; the refusal can only come from the text.
        stock->checkOutgoingStock({ QStringLiteral("G1"), 1, QStringLiteral("abc"), Decimal() }, dec("5"),
            publishedOut(warehouse::DocKind::WriteOff));
    }),
        QStringLiteral("货物编号：G1 报损失败,不能报损abc,库存剩余量为5"));
}

TEST_F(StockServiceTest, IncomingLinesOfOneDocumentShareTheRoomUnderTheMaximum)
{
    // The maximum is 100 and 60 are in stock, so one document has room for 40 in this warehouse.
    addGoods(QStringLiteral("G2"), {}, QVariant::fromValue<qint64>(dec("100").units()), true);
    setStock(QStringLiteral("G2"), "60");
    auto check = [&](const std::vector<OutgoingLine>& lines) {
        return refusalOf([&] { stock->checkIncomingLines(lines, postedIn(warehouse::DocKind::PurchaseRequest)); });
    };
    const QString G2 = QStringLiteral("G2");
    // Each line alone would fit into 40. The first 30 leaves 10, and the second is refused with
    // that remainder.
    EXPECT_EQ(
        check({ line("30", G2), line("30", G2) }), QStringLiteral("货物编号：G2 请购失败,不能入库30,剩余限量为10"));
    // g2 draws on the same room as G2: 30 + 10 uses up the 40 exactly.
    EXPECT_EQ(check({ line("30", G2), line("10", QStringLiteral("g2")) }), QStringLiteral("<accepted>"));
    // Another warehouse has its own room; goods without limits have no maximum.
    warehousetest::addWarehouseRow(db(), 2, QStringLiteral("W2"));
    // Warehouse 2 has no stock of G2, so the full 100 fits there.
    EXPECT_EQ(check({ line("40", G2), line("100", G2, 2), line("1000") }), QStringLiteral("<accepted>"));
}

TEST_F(StockServiceTest, SafetyLimitRefusesAStockAtOrBelowTheMinimumToAllButAdvancedUsers)
{
    // Both goods have a minimum of 5 (50000 units); only S has the safety stock switched on.
    addGoods(QStringLiteral("S"), QVariant::fromValue<qint64>(50000), {}, true);
    addGoods(QStringLiteral("OFF"), QVariant::fromValue<qint64>(50000), {}, false);
    // One text serves the refused cases because both have a stock of 5 against the minimum of 5.
    const QString refused = QStringLiteral(
        "货物编号：S 出库失败,现剩余库存数量为 5 ,因已到安全点5 、或已到安全点以下了。需要高级管理员才能出库");
    struct Case {
        const char* goods;
        const char* stock;
        const char* rights;
        bool passes;
    };
    // The limit includes equality: 5 is refused, while 5.0001, one stored unit more, passes. Only
    // the rights text 高级用户 lifts it; admin does not. Goods with the switch off, or without a goods
    // row, have no limit to check.
    const Case cases[] = {
        { "S", "5", "普通用户", false },
        { "S", "5", "admin", false },
        { "S", "5", "高级用户", true },
        { "S", "6", "普通用户", true },
        { "S", "5.0001", "普通用户", true },
        { "OFF", "1", "普通用户", true },
        { "UNKNOWN", "0", "普通用户", true },
    };
    for (const Case& c : cases) {
        const QString result = refusalOf([&] {
            stock->checkSafetyLimit(QString::fromUtf8(c.goods), dec(c.stock), QString::fromUtf8(c.rights),
                postedOut(warehouse::DocKind::Requisition));
        });
        EXPECT_EQ(result, c.passes ? QStringLiteral("<accepted>") : refused) << c.goods << c.stock << c.rights;
    }
}

TEST_F(StockServiceTest, MaximumLimitLeavesRoomForTheMaximumLessTheStock)
{
    // 1000000 units are a maximum of 100; with 60 in stock there is room for 40.
    addGoods(QStringLiteral("M"), {}, QVariant::fromValue<qint64>(1000000), true);
    // E has the limits switched on but no maximum, which counts as 0: less its stock of 2, the
    // room is -2.
    addGoods(QStringLiteral("E"), {}, {}, true);
    setStock(QStringLiteral("M"), "60");
    setStock(QStringLiteral("E"), "2");
    auto check = [&](const char* goods, const char* quantity,
                     const warehouse::IncomingWords& words = postedIn(warehouse::DocKind::PurchaseRequest)) {
        return refusalOf([&] {
            stock->checkMaximumLimit(QString::fromUtf8(goods), 1, QString::fromUtf8(quantity), dec(quantity), words);
        });
    };
    EXPECT_EQ(check("M", "40"), QStringLiteral("<accepted>"));
    EXPECT_EQ(check("M", "41"), QStringLiteral("货物编号：M 请购失败,不能入库41,剩余限量为40"));
    // The publishing words are used here, and half a piece over the room is enough to be refused.
    EXPECT_EQ(check("M", "40.5", publishedIn(warehouse::DocKind::PurchaseRequest)),
        QStringLiteral("货物编号：M 请购失败,不能申请数量 40.5,剩余最高限量为40"));
    // No maximum with the limits on: nothing fits.
    EXPECT_EQ(check("E", "1"), QStringLiteral("货物编号：E 请购失败,不能入库1,剩余限量为-2"));
    // G1 has the limits switched off, so its missing maximum does not matter, unlike that of E.
    EXPECT_EQ(check("G1", "1000"), QStringLiteral("<accepted>"));
}

TEST_F(StockServiceTest, DecreaseKeepsFractionsAndDeletesTheRowWhenNothingIsLeft)
{
    struct Case {
        const char* stock;
        const char* quantity;
        const char* after;
    };
    // A decrease does not refuse an overdraft: 3 less 5 removes the row and leaves no negative
    // stock, so callers have to check the quantity beforehand. Decreasing by 0 keeps the row as it
    // is.
    const Case cases[] = { { "10", "10", "none" }, { "10", "9", "1" }, { "3", "5", "none" }, { "3", "2.5", "0.5" },
        { "2.5", "2.5", "none" }, { "10", "0", "10" } };
    for (const Case& c : cases) {
        // The row of the previous case may still be there, and setStock would fail on it.
        db::exec(db(), QStringLiteral("DELETE FROM 库存状况"));
        setStock(QStringLiteral("G1"), c.stock);
        stock->decreaseStock(QStringLiteral("G1"), 1, dec(c.quantity));
        EXPECT_EQ(stockText(), QString::fromUtf8(c.after)) << c.stock << " - " << c.quantity;
    }
    // A pair without a row stays without one.
    stock->decreaseStock(QStringLiteral("G1"), 2, dec("1"));
    EXPECT_EQ(stockText(QStringLiteral("G1"), 2), QStringLiteral("none"));
}

TEST_F(StockServiceTest, IncreaseAddsTheRowOnceAndThenAddsExactly)
{
    stock->increaseStock(QStringLiteral("G1"), 1, dec("1.5"));
    EXPECT_EQ(stockText(), QStringLiteral("1.5"));
    // A row added by the service leaves its 编号 NULL; the arrow relies on the increase above having
    // created a row.
    EXPECT_TRUE(db::scalar(db(), QStringLiteral("SELECT 编号 FROM 库存状况"))->isNull());
    // The lower-case code must find the existing row: 1.5 + 2.25 gives 3.75 in one row, where a
    // case-sensitive match would add a second.
    stock->increaseStock(QStringLiteral("g1"), 1, dec("2.25"));
    EXPECT_EQ(stockText(), QStringLiteral("3.75"));
    EXPECT_EQ(warehousetest::count(db(), QStringLiteral("SELECT count(*) FROM 库存状况")), 1);
}

TEST_F(StockServiceTest, OnePairHasOneRow)
{
    setStock(QStringLiteral("G1"), "1");
    // The database itself refuses a second row for the pair, ignoring case; the same goods in
    // another warehouse is a different pair.
    EXPECT_THROW(setStock(QStringLiteral("g1"), "2"), db::DbError);
    setStock(QStringLiteral("G1"), "2", 2);
}

TEST_F(StockServiceTest, LinesOfOneDocumentSeeWhatTheEarlierLinesLeave)
{
    setStock(QStringLiteral("G1"), "5");
    addGoods(QStringLiteral("G2"));
    // With unregisteredIsZero, a goods or warehouse that the look-up does not know counts as a
    // stock of 0; without it the line is refused with a message of its own.
    auto check = [&](const std::vector<OutgoingLine>& lines, bool unregisteredIsZero = false) {
        return refusalOf([&] {
            stock->checkOutgoingLines(lines, publishedOut(warehouse::DocKind::Requisition), accounts::OrdinaryRights,
                true, unregisteredIsZero);
        });
    };
    // The first line takes 4 of 5, so the second is measured against 1.
    EXPECT_EQ(check({ line("4"), line("4") }), QStringLiteral("货物编号：G1 申请失败,不能申请4,库存剩余量为1"));
    EXPECT_EQ(check({ line("4"), line("1") }), QStringLiteral("<accepted>"));
    // 4 and 1 use up the 5, the second under the code g1, and even 0.0001, the smallest quantity,
    // no longer fits.
    EXPECT_EQ(check({ line("4"), line("1", QStringLiteral("g1")), line("0.0001") }),
        QStringLiteral("货物编号：G1 申请失败,不能申请0.0001,库存剩余量为0"));
    // Another warehouse is another stock->
    EXPECT_EQ(check({ line("5"), line("1", QStringLiteral("G1"), 2) }),
        QStringLiteral("货物编号：G1 出库失败,库存剩余量为 0 "));
    // G9 has no goods row. The same line gets two different refusals depending on the flag: not
    // registered here, too little stock in the next check.
    EXPECT_EQ(check({ line("1", QStringLiteral("G9")) }), QStringLiteral("货物编号：G9 出库失败,库存剩余量为 0 "));
    EXPECT_EQ(check({ line("1", QStringLiteral("G9")) }, true),
        QStringLiteral("货物编号：G9 申请失败,不能申请1,库存剩余量为0"));
    // G2 is registered but has no stock row, so it counts as 0 without the flag, and 0 of 0
    // passes.
    EXPECT_EQ(check({ line("0", QStringLiteral("G2")) }), QStringLiteral("<accepted>"));
    // A write-off counts a pair without a row as no stock.
    EXPECT_EQ(refusalOf([&] {
        stock->checkOutgoingLines({ line("1", QStringLiteral("G9")) }, publishedOut(warehouse::DocKind::WriteOff),
            accounts::OrdinaryRights, false, true);
    }),
        QStringLiteral("货物编号：G9 报损失败,不能报损1,库存剩余量为0"));
}

TEST(StockQuantityTest, OnlyPlainNonNegativeDecimalsAreQuantities)
{
    // A null second text marks an input that is no quantity. Outer blanks are dropped and the
    // value is normalised ("00" to 0, ".5" to 0.5, "1." to 1). Signs, exponents, thousands
    // separators, quotes and a fifth decimal place are rejected, not rounded or skipped.
    const std::pair<const char*, const char*> cases[]
        = { { "4", "4" }, { " 2.5 ", "2.5" }, { "0", "0" }, { "00", "0" }, { "0.0", "0" }, { ".5", "0.5" },
              { "1.2345", "1.2345" }, { "", nullptr }, { "-1", nullptr }, { "+1", nullptr }, { "1e3", nullptr },
              { "1,000", nullptr }, { "1.23456", nullptr }, { "abc", nullptr }, { "'4'", nullptr }, { "1.", "1" } };
    for (const auto& [text, value] : cases) {
        const auto quantity = warehouse::plainQuantity(QString::fromUtf8(text));
        // -99 equals none of the expected values, so a wrongly rejected text fails the comparison
        // and the loop goes on, without reading an empty optional.
        if (value)
            EXPECT_EQ(quantity.value_or(Decimal::fromInt(-99)).toString(), QString::fromUtf8(value)) << text;
        else
            EXPECT_FALSE(quantity.has_value()) << text;
    }
}

} // namespace
