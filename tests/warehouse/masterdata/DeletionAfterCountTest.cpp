// Deleting counted goods and warehouses: their count rows go with them unless something else names them.
#include "platform/db/Database.h"
#include "support/AppFixture.h"
#include "warehouse/WarehouseTestData.h"
#include "warehouse/masterdata/Goods.h"
#include "warehouse/masterdata/Registers.h"
#include "warehouse/stock/StockCount.h"

#include <gtest/gtest.h>

namespace {

using namespace warehouse;
using warehousetest::addDocumentLine;
using warehousetest::addWarehouseRow;
using warehousetest::count;
using warehousetest::refusalOf;

// Goods G1 to G3 and warehouses 1 and 2, each warehouse counted whole and saved as the count page
// does: one 期初数 row for every goods of the sheet.
class DeletionAfterCountTest : public testsupport::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        addWarehouseRow(db(), 1, QStringLiteral("一号库"));
        addWarehouseRow(db(), 2, QStringLiteral("二号库"));
        for (const char* code : { "G1", "G2", "G3" })
            addGoods(db(), goods(QString::fromUtf8(code)));
        saveWholeCount(1, QStringLiteral("一号库"));
        saveWholeCount(2, QStringLiteral("二号库"));
        ASSERT_EQ(countRows(), 6);
    }

    // A goods with what registering requires: code, name and unit.
    static NewGoods goods(const QString& code)
    {
        return { code, QStringLiteral("螺丝"), {}, {}, QStringLiteral("个"), {}, {}, {}, {}, false };
    }

    void saveWholeCount(qint64 warehouseId, const QString& name)
    {
        const CountSheetList sheet = countSheetList(db(), warehouseId, {});
        CountSheet counted { warehouseId, name, QStringLiteral("李四"), true, std::nullopt, {} };
        for (int row = 0; row < sheet.list.rowCount(); ++row)
            counted.lines.push_back({ sheet.list.row(row).value(0), QStringLiteral("7"), QStringLiteral("2026-06-30"),
                QStringLiteral("李四") });
        saveStockCount(db(), counted);
    }

    qint64 countRows(const QString& where = QStringLiteral("1"), const QVariantList& params = {})
    {
        return count(db(), QStringLiteral("SELECT COUNT(*) FROM 期初数 WHERE ") + where, params);
    }
};

// A counted goods that no stock, document or bill-of-materials line names is deleted with its
// count rows in every warehouse; the others keep theirs.
TEST_F(DeletionAfterCountTest, ACountedGoodsIsDeletedWithItsCountRows)
{
    EXPECT_EQ(refusalOf([this] { deleteGoods(db(), QStringLiteral("G1")); }), QStringLiteral("<accepted>"));
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM 货物信息 WHERE 编号 = 'G1'")), 0);
    EXPECT_EQ(countRows(QStringLiteral("货物编号 = 'G1'")), 0);
    EXPECT_EQ(countRows(), 4);
}

// Registered again under the same code, the goods starts without a count: an empty count line.
TEST_F(DeletionAfterCountTest, AGoodsRegisteredAgainShowsAnEmptyCountLine)
{
    ASSERT_TRUE(deleteGoods(db(), QStringLiteral("G2")));
    addGoods(db(), goods(QStringLiteral("G2")));
    const CountSheetList sheet = countSheetList(db(), 1, {});
    ASSERT_EQ(sheet.list.rowCount(), 3);
    EXPECT_EQ(sheet.list.row(1), (QStringList { "G2", "螺丝", "", "", "个", "", "", "0", "0", "", "", "" }));
    EXPECT_FALSE(sheet.hasOpeningRow[1]);
    EXPECT_EQ(sheet.list.row(0).value(CountColumn), QStringLiteral("7"));
}

// A refusal deletes nothing: the goods and its count rows stay.
TEST_F(DeletionAfterCountTest, AGoodsNamedElsewhereKeepsItsCountRows)
{
    addDocumentLine(db(), QStringLiteral("入库单"), QStringLiteral("G1"), QStringLiteral("H"), 1);
    db::exec(db(), QStringLiteral("INSERT INTO 配料产品 (编号, 产品半成品名称) VALUES ('G2', '成品')"));
    for (const char* code : { "G1", "G2" }) {
        EXPECT_EQ(refusalOf([&] { deleteGoods(db(), QString::fromUtf8(code)); }),
            QStringLiteral("其它表单用了此货物信息,不能删除!"))
            << code;
        EXPECT_EQ(countRows(QStringLiteral("货物编号 = ?"), { QString::fromUtf8(code) }), 2) << code;
    }
}

// A counted warehouse that no stock or document line names is deleted with its count rows; a
// warehouse added later gets another number and an empty sheet.
TEST_F(DeletionAfterCountTest, ACountedWarehouseIsDeletedWithItsCountRows)
{
    EXPECT_EQ(refusalOf([this] { deleteWarehouse(db(), 2); }), QStringLiteral("<accepted>"));
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM 仓库 WHERE 编号 = 2")), 0);
    EXPECT_EQ(countRows(QStringLiteral("仓库编号 = 2")), 0);
    EXPECT_EQ(countRows(), 3);

    const qint64 next = addWarehouse(
        db(), { QStringLiteral("K3"), QStringLiteral("三号库"), QStringLiteral("东区"), QStringLiteral("admin"), {} });
    EXPECT_EQ(next, 3);
    const CountSheetList sheet = countSheetList(db(), next, {});
    EXPECT_EQ(sheet.hasOpeningRow, (std::vector<bool> { false, false, false }));

    addDocumentLine(db(), QStringLiteral("出库单"), QStringLiteral("G1"), QStringLiteral("H"), 1);
    EXPECT_EQ(refusalOf([this] { deleteWarehouse(db(), 1); }), QStringLiteral("其它表单用了此仓库信息,不能删除!"));
    EXPECT_EQ(countRows(QStringLiteral("仓库编号 = 1")), 3);
}

} // namespace
