// The registers of warehouses, handlers and suppliers: adding, numbering, deletion checks, header sort.
#include "warehouse/masterdata/Registers.h"
#include "support/AppFixture.h"
#include "warehouse/DocumentTypes.h"
#include "warehouse/WarehouseSchema.h"
#include "warehouse/WarehouseTestData.h"

#include <gtest/gtest.h>

namespace {

using namespace warehouse;
using warehousetest::addDocumentLine;
using warehousetest::addWarehouseRow;
using warehousetest::count;
using warehousetest::refusalOf;

// Runs the register functions against the fixture's database and checks the message, returned
// number and stored rows each call leaves. Calls that may be refused go through refusalOf, which
// gives back the message, or "<accepted>" when the call passes. The deletion tests plant a row
// that names an entry, expect the refusal, empty that table and delete again, so the planted row
// is the one thing that decides the outcome.
class RegistersTest : public testsupport::AppFixture { };

TEST_F(RegistersTest, AddWarehouseRefusesEmptyBoxesInOrderAndAnUnknownKeeper)
{
    struct Case {
        NewWarehouse boxes;
        const char* refusal;
    };
    // The first case leaves name, place and keeper all empty and expects only the name's message,
    // so the name is checked first. An unknown keeper gets the same message as an empty one.
    const Case cases[] = {
        { { "K1", "", "", "", "" }, "请填写仓库名称!" },
        { { "K1", "一号库", "", "admin", "" }, "请填写仓库地点!" },
        { { "K1", "一号库", "东区", "", "" }, "请选择保管员!" },
        { { "K1", "一号库", "东区", "nobody", "" }, "请选择保管员!" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusalOf([&] { addWarehouse(db(), c.boxes); }), QString::fromUtf8(c.refusal));
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM 仓库")), 0);
    // Blanks are text: a box of spaces passes.
    EXPECT_EQ(addWarehouse(db(), { "", " ", " ", "admin", "" }), 1);
}

TEST_F(RegistersTest, NewWarehouseTakesANumberNeverGivenBefore)
{
    // A text ID, so that the keeper number read back below shows the user's ID was looked up from
    // the name typed in the box.
    db::exec(db(), QStringLiteral("UPDATE 用户管理 SET ID = 'A01' WHERE 用户名 = 'admin'"));
    // 9 goes in before 7, so the expected 10 comes from the highest number, not from the last row
    // added or from the row count.
    addWarehouseRow(db(), 9, QStringLiteral("九号"));
    addWarehouseRow(db(), 7, QStringLiteral("七号"));
    const NewWarehouse boxes { QStringLiteral("K'1"), QStringLiteral("O'Brien 库"), QStringLiteral("东区"),
        QStringLiteral("admin"), QStringLiteral("备") };
    EXPECT_EQ(addWarehouse(db(), boxes), 10);
    // The same code and name a second time are accepted; only the number differs.
    EXPECT_EQ(addWarehouse(db(), boxes), 11);
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT 保管员编号 FROM 仓库 WHERE 编号 = 10"))->toString(),
        QStringLiteral("A01"));
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT 仓库名称 FROM 仓库 WHERE 编号 = 11"))->toString(),
        QStringLiteral("O'Brien 库"));
    // A deleted warehouse's number is never given again, nor one that count rows left behind by an
    // earlier version still name.
    deleteWarehouse(db(), 11);
    // With 11 deleted the highest number left in the table is 10, so the table alone would lead to
    // 11 again; 12 shows that given numbers are remembered.
    EXPECT_EQ(addWarehouse(db(), boxes), 12);
    // Warehouse 20 exists only in this count row. The register itself ends at 12, yet the next
    // number is 20 + 1 = 21.
    db::exec(db(), QStringLiteral("INSERT INTO 期初数 (货物编号, 仓库编号, 实盘数量) VALUES ('G', 20, 70000)"));
    EXPECT_EQ(addWarehouse(db(), boxes), 21);
}

TEST_F(RegistersTest, AWarehouseNamedByStockOrAnyDocumentIsKept)
{
    // (Count rows go with the warehouse instead: DeletionAfterCountTest.)
    QStringList tables = { QStringLiteral("库存状况") };
    tables << documentTables();
    // Each round must end with the warehouse deleted, as the next one adds number 1 again.
    for (const QString& table : tables) {
        addWarehouseRow(db(), 1, QStringLiteral("一号"));
        if (table == QStringLiteral("库存状况"))
            db::exec(db(), QStringLiteral("INSERT INTO 库存状况 (货物编号, 库存数量, 仓库编号) VALUES ('G', 1, 1)"));
        else
            addDocumentLine(db(), table, QStringLiteral("G"), QStringLiteral("H"), 1);
        EXPECT_EQ(refusalOf([&] { deleteWarehouse(db(), 1); }), QStringLiteral("其它表单用了此仓库信息,不能删除!"))
            << table.toStdString();
        db::exec(db(), QStringLiteral("DELETE FROM %1").arg(table));
        EXPECT_EQ(refusalOf([&] { deleteWarehouse(db(), 1); }), QStringLiteral("<accepted>"));
        EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM 仓库")), 0);
    }
    // The transfer's target warehouse counts too.
    addWarehouseRow(db(), 101, QStringLiteral("目标"));
    // The line is given warehouse 1, while the register holds only 101. The refusal therefore
    // rests on the target that addDocumentLine writes into a transfer, not on its source.
    addDocumentLine(db(), QStringLiteral("调拔单"), QStringLiteral("G"), QStringLiteral("H"), 1);
    EXPECT_EQ(refusalOf([&] { deleteWarehouse(db(), 101); }), QStringLiteral("其它表单用了此仓库信息,不能删除!"));
}

TEST_F(RegistersTest, AddEntryRefusesEmptyRequiredBoxesAndKeysInUse)
{
    struct Case {
        Register which;
        QStringList values;
        const char* refusal;
    };
    // Each case leaves one box empty. The lists may be shorter than the register's columns, since
    // only the leading values are required.
    const Case cases[] = {
        { Register::Handler, { "", "部", "人" }, "请填写经办人编号!" },
        { Register::Handler, { "H1", "", "人" }, "请填写经办人部门名称!" },
        { Register::Handler, { "H1", "部", "" }, "请填写联系人!" },
        { Register::Supplier, { "", "名", "人" }, "请填写供应商编号!" },
        { Register::Supplier, { "S1", "", "人" }, "请填写供应商名称!" },
        { Register::Supplier, { "S1", "名", "" }, "请填写联系人姓名!" },
        { Register::Project, { "", "名" }, "请填写新工程编号!" },
        { Register::Project, { "P1", "" }, "请填写新工程名称!" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusalOf([&] { addRegisterEntry(db(), c.which, c.values); }), QString::fromUtf8(c.refusal));
    // Single and double quotes in the key and the texts would break a statement that had them
    // spliced in; they must come back unchanged.
    const QStringList handler = { "H'1", "采购部", "O'Hara", "010", "139", "经理", "备注\"引号\"" };
    addRegisterEntry(db(), Register::Handler, handler);
    EXPECT_EQ(refusalOf([&] { addRegisterEntry(db(), Register::Handler, handler); }),
        QStringLiteral("编号 H'1 已经登记过了!"));
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT 备注 FROM 经办人 WHERE 编号 = ?"), { "H'1" })->toString(),
        QStringLiteral("备注\"引号\""));
    EXPECT_EQ(addedText(Register::Handler), QStringLiteral("经办人信息保存成功!"));
    EXPECT_EQ(addedTitle(Register::Handler), QStringLiteral("操作报告"));
    EXPECT_EQ(addedText(Register::Project), QStringLiteral("保存成功"));
}

TEST_F(RegistersTest, DeletionChecksFollowTheDocumentsThatNameTheEntry)
{
    addRegisterEntry(db(), Register::Handler, { "H1", "部", "人" });
    addRegisterEntry(db(), Register::Supplier, { "S1", "名", "人" });
    addRegisterEntry(db(), Register::Project, { "P1", "东楼", "" });
    for (const QString& table : documentTables()) {
        // The document says h1 and the register H1: the check ignores case.
        addDocumentLine(db(), table, QStringLiteral("G"), QStringLiteral("h1"), 1);
        EXPECT_EQ(refusalOf([&] { deleteRegisterEntry(db(), Register::Handler, { "H1" }); }),
            QStringLiteral("其它表单用了此客户信息,不能删除!"))
            << table.toStdString();
        db::exec(db(), QStringLiteral("DELETE FROM %1").arg(table));
    }
    // The handler on these lines is X, so the supplier S1 is what the check has to find.
    for (const char* t : { "入库单", "借入单", "借出单" }) {
        addDocumentLine(db(), QString::fromUtf8(t), QStringLiteral("G"), QStringLiteral("X"), 1, QStringLiteral("S1"));
        EXPECT_EQ(refusalOf([&] { deleteRegisterEntry(db(), Register::Supplier, { "S1" }); }),
            QStringLiteral("其它表单用了此供应商信息,不能删除!"))
            << t;
        db::exec(db(), QStringLiteral("DELETE FROM %1").arg(QString::fromUtf8(t)));
    }
    // A project is matched through the remark of an issue, which must equal its name or its name
    // followed by 工程.
    for (const char* remark : { "东楼", "东楼工程" }) {
        db::exec(db(), QStringLiteral("INSERT INTO 出库单 (备注) VALUES (?)"), { QString::fromUtf8(remark) });
        EXPECT_EQ(refusalOf([&] {
            deleteRegisterEntry(db(), Register::Project, { "P1", "东楼" });
        }),
            QStringLiteral("其它表单用了此新工程信息,不能删除!"))
            << remark;
        db::exec(db(), QStringLiteral("DELETE FROM 出库单"));
    }
    // This remark only begins with the project's name, so it does not hold the project; the three
    // deletions below pass with the row still there.
    db::exec(db(), QStringLiteral("INSERT INTO 出库单 (备注) VALUES ('东楼二期')"));
    deleteRegisterEntry(db(), Register::Handler, { "H1" });
    deleteRegisterEntry(db(), Register::Supplier, { "S1" });
    deleteRegisterEntry(db(), Register::Project, { "P1", "东楼" });
    EXPECT_EQ(count(db(),
                  QStringLiteral("SELECT (SELECT COUNT(*) FROM 经办人) + (SELECT COUNT(*) FROM 供应商)"
                                 " + (SELECT COUNT(*) FROM 新工程)")),
        0);
}

TEST_F(RegistersTest, ACheckThatCannotRunRefusesWithTheEngineError)
{
    addRegisterEntry(db(), Register::Handler, { "H1", "部", "人" });
    // Without this table the check's query fails. The deletion must then end in the engine's error
    // and leave the handler, instead of taking a failed check for "not used".
    db().execute(QStringLiteral("DROP TABLE 出库单"));
    EXPECT_THROW(deleteRegisterEntry(db(), Register::Handler, { "H1" }), db::DbError);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM 经办人")), 1);
}

TEST_F(RegistersTest, HeaderSortOrdersByTheGridsOwnColumnWithSharedFlags)
{
    // Added in an order that is neither ascending nor descending, so the unsorted listing differs
    // from both sorted ones.
    for (const char* key : { "B", "C", "A" })
        addRegisterEntry(db(), Register::Supplier, { key, QStringLiteral("名") + key, "人", "", "", "", "" });
    HeaderSortAscending flags;
    const MasterTable& table = registerTable(Register::Supplier);
    auto keys = [&](const MasterOrder& order) {
        QStringList out;
        for (const QStringList& row : listRows(db(), table, order).lists())
            out << row.value(0);
        return out.join(',');
    };
    EXPECT_EQ(keys({}), QStringLiteral("B,C,A"));
    // The flags keep their state between calls: the first flip of column 0 gives ascending, the
    // second descending.
    EXPECT_EQ(keys({ 0, flags.flip(0) }), QStringLiteral("A,B,C"));
    EXPECT_EQ(keys({ 0, flags.flip(0) }), QStringLiteral("C,B,A"));
    // Flipping column 0 has not touched the other flags, so a first flip here still gives
    // ascending.
    EXPECT_TRUE(flags.flip(20));
    EXPECT_EQ(registerTable(Register::Warehouse).columns[0].caption, QStringLiteral("序号"));
}

} // namespace
