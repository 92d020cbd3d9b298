// The one-step documents (goods in, goods out, returns): stock changed whole or not at all, checks in order.
#include "support/AppFixture.h"
#include "warehouse/documents/OneStepTestData.h"

#include <gtest/gtest.h>

namespace {

using namespace warehousetest;
using warehouse::LineBox;
using warehouse::OneStepDocument;
using warehouse::OneStepKind;
using warehouse::OneStepLine;

// These tests save one-step documents against the fixture's database and compare what comes back
// and what is left behind. The save helper turns a thrown refusal into a plain Outcome, so each
// table-driven case can compare text, icon, row and box like ordinary values. The first test
// resets stock, limits and document tables before every case and then reads the stock back. The
// second damages a valid document before each save and expects a refusal with nothing written. The
// third reads the stored columns of each kind as text.
class OneStepDocumentTest : public testsupport::AppFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first because the two calls after it write their rows through
        // db().
        AppFixture::SetUp();
        addRequisitionMasterData(db());
        addOneStepMasterData(db());
    }

    // The defaults describe a save that threw nothing, so a successful case needs no assignment at
    // all. A row of -1 means that no line is to blame, and box then carries no information.
    struct Outcome {
        QString text = QStringLiteral("<saved>");
        platform::MessageIcon icon = platform::MessageIcon::None;
        int row = -1;
        LineBox box = LineBox::Quantity;
    };

    // Takes the document by reference, so changes that saving makes to it stay visible to the
    // caller. Just the two refusal types are caught; a database error passes through and fails the
    // test instead of looking like a refusal.
    Outcome save(OneStepDocument& document)
    {
        Outcome outcome;
        try {
            warehouse::OneStepDocuments(db()).save(document, QDate(2026, 3, 7));
        } catch (const warehouse::LineRefusal& refusal) {
            // This handler stands before the general one because it alone keeps the row and box;
            // the one below would lose them.
            outcome = { refusal.text(), refusal.icon(), refusal.row(), refusal.box() };
        } catch (const platform::Refusal& refusal) {
            // The two members left out keep their default initialisers, so row stays -1 for a
            // refusal that concerns no particular line.
            outcome = { refusal.text(), refusal.icon() };
        }
        return outcome;
    }
};

// Serves both as stock to set up and as stock to expect. Quantities are decimal text, so 0.5 can
// be written exactly as a message or a document line would show it.
struct StockRow {
    const char* goods;
    const char* quantity;
    qint64 warehouse;
};

// Each case states the stock before, the lines and the stock after. A refusal on a later line must
// also undo the earlier ones: with 10 on hand and two lines of 8, the second finds 2 left and is
// refused, and the stock must read 10 again, not 2.
TEST_F(OneStepDocumentTest, WorkedCasesChangeTheStockWholeOrNotAtAll)
{
    // The pointer in maximum carries three states: null leaves the limit off, an empty string
    // turns the flag on without a number, and other text is the limit itself.
    struct Case {
        const char* name;
        OneStepKind kind;
        std::vector<StockRow> before;
        const char* maximum; // nullptr: the safety flag stays off; "": flag on, no maximum
        std::vector<OneStepLine> lines;
        const char* message; // "<saved>" when it goes through
        std::vector<StockRow> after; // the A01 rows afterwards
    };
    // Lines are judged against the stock as the earlier lines of the same document left it. A
    // target holding 5 with a maximum of 10 takes the first 3, so the second 3 finds room for 2.
    // In the overflow case each quantity is 5000000000000000000 in stored ten-thousandths, which a
    // signed 64-bit integer holds, while their sum of 10000000000000000000 does not fit.
    const Case cases[] = {
        { "equal to the stock deletes the row", OneStepKind::LendOut, { { "A01", "5", 1 } }, nullptr,
            { oneStepLine("A01", "5") }, "<saved>", {} },
        { "one above the stock", OneStepKind::LendOut, { { "A01", "5", 1 } }, nullptr, { oneStepLine("A01", "6") },
            "货物编号：A01 借出失败,不能借出6,库存剩余量为 5", { { "A01", "5", 1 } } },
        { "8 + 8 out of 10", OneStepKind::LendOut, { { "A01", "10", 1 } }, nullptr,
            { oneStepLine("A01", "8"), oneStepLine("A01", "8") }, "货物编号：A01 借出失败,不能借出8,库存剩余量为 2",
            { { "A01", "10", 1 } } },
        { "3 on hand, 2.5 out", OneStepKind::LendOut, { { "A01", "3", 1 } }, nullptr, { oneStepLine("A01", "2.5") },
            "<saved>", { { "A01", "0.5", 1 } } },
        { "2.5 on hand, 2.5 back", OneStepKind::Return, { { "A01", "2.5", 1 } }, nullptr, { oneStepLine("A01", "2.5") },
            "<saved>", {} },
        { "the return refuses in its own words", OneStepKind::Return, { { "A01", "2", 1 } }, nullptr,
            { oneStepLine("A01", "3") }, "货物编号：A01 退库失败,不能退库3,库存剩余量为 2", { { "A01", "2", 1 } } },
        { "a transfer of the whole stock", OneStepKind::Transfer, { { "A01", "5", 1 } }, nullptr,
            { oneStepLine("A01", "5", 1, 2) }, "<saved>", { { "A01", "5", 2 } } },
        { "a transfer back takes what the earlier line brought", OneStepKind::Transfer, { { "A01", "5", 1 } }, nullptr,
            { oneStepLine("A01", "5", 1, 2), oneStepLine("A01", "4", 2, 1) }, "<saved>",
            { { "A01", "4", 1 }, { "A01", "1", 2 } } },
        { "a transfer source short", OneStepKind::Transfer, { { "A01", "5", 1 } }, nullptr,
            { oneStepLine("A01", "8", 1, 2) }, "货物编号：A01 调拔失败,不能调拔8,原仓库库存剩余量为 5",
            { { "A01", "5", 1 } } },
        { "a transfer target filled by the earlier line", OneStepKind::Transfer,
            { { "A01", "10", 1 }, { "A01", "5", 2 } }, "10",
            { oneStepLine("A01", "3", 1, 2), oneStepLine("A01", "3", 1, 2) },
            "货物编号：A01 调拔失败,不能调拔3,目标仓库剩余限量为 2", { { "A01", "10", 1 }, { "A01", "5", 2 } } },
        { "goods-in up to the maximum", OneStepKind::GoodsIn, { { "A01", "90", 1 } }, "100",
            { oneStepLine("A01", "10") }, "<saved>", { { "A01", "100", 1 } } },
        { "goods-in one above the maximum", OneStepKind::GoodsIn, { { "A01", "90", 1 } }, "100",
            { oneStepLine("A01", "11") }, "货物编号：A01 入库失败,不能入库11,剩余限量为 10", { { "A01", "90", 1 } } },
        { "goods-in creates the row", OneStepKind::GoodsIn, {}, "100", { oneStepLine("A01", "100") }, "<saved>",
            { { "A01", "100", 1 } } },
        { "borrow-in of 41 with 60 held", OneStepKind::BorrowIn, { { "A01", "60", 1 } }, "100",
            { oneStepLine("A01", "41") }, "货物编号：A01 借入失败,不能借入41,剩余限量为 40", { { "A01", "60", 1 } } },
        { "borrow-in of 40 with 60 held", OneStepKind::BorrowIn, { { "A01", "60", 1 } }, "100",
            { oneStepLine("A01", "40") }, "<saved>", { { "A01", "100", 1 } } },
        { "stock above the maximum", OneStepKind::GoodsIn, { { "A01", "120", 1 } }, "100", { oneStepLine("A01", "1") },
            "货物编号：A01 入库失败,不能入库1,剩余限量为-20", { { "A01", "120", 1 } } },
        { "flag off: no limit", OneStepKind::BorrowIn, { { "A01", "60", 1 } }, nullptr, { oneStepLine("A01", "1000") },
            "<saved>", { { "A01", "1060", 1 } } },
        { "goods-in takes an empty maximum as 0", OneStepKind::GoodsIn, {}, "", { oneStepLine("A01", "1") },
            "货物编号：A01 入库失败,不能入库1,剩余限量为 0", {} },
        { "a transfer fails on an empty maximum", OneStepKind::Transfer, { { "A01", "5", 1 } }, "",
            { oneStepLine("A01", "1", 1, 2) }, "新增调拔单失败!", { { "A01", "5", 1 } } },
        { "a borrow-in fails on an empty maximum", OneStepKind::BorrowIn, {}, "", { oneStepLine("A01", "1") },
            "新增借入单失败!", {} },
        // A number at or below 0 is told so, not called no number.
        { "quantity 0", OneStepKind::GoodsIn, {}, nullptr, { oneStepLine("A01", "0") }, "货物编号：A01 数量必须大于0!",
            {} },
        { "quantity -3", OneStepKind::LendOut, { { "A01", "5", 1 } }, nullptr, { oneStepLine("A01", "-3") },
            "货物编号：A01 数量必须大于0!", { { "A01", "5", 1 } } },
        // Two receipts of one goods whose sum no stock can hold: refused by the line, nothing stored.
        { "a sum beyond the range", OneStepKind::GoodsIn, {}, nullptr,
            { oneStepLine("A01", "500000000000000"), oneStepLine("A01", "500000000000000") },
            "货物编号：A01 入库失败,不能入库500000000000000,库存数量超出范围!", {} },
        { "quantity abc", OneStepKind::BorrowIn, {}, nullptr, { oneStepLine("A01", "abc") },
            "货物编号：A01 请填写数值类型!", {} },
    };
    for (const Case& c : cases) {
        // The cases share one database, so leftovers of the previous case have to go first;
        // otherwise its stock would add to this one's.
        db::exec(db(), QStringLiteral("DELETE FROM 库存状况"));
        // The same test on oneStepSave picks the tables here and in oneStepRows, so the tables
        // emptied are exactly those counted further down.
        for (const warehouse::DocumentTypeDefinition& type : warehouse::documentTypes()) {
            if (type.oneStepSave)
                db::exec(db(), QStringLiteral("DELETE FROM %1").arg(type.table()));
        }
        // A limit set by an earlier case would otherwise still apply to cases that expect none,
        // such as the borrow-in of 1000 with the flag off.
        db::exec(db(), QStringLiteral("UPDATE 货物信息 SET 最高限量 = NULL, 设置安全库存 = 0"));
        for (const StockRow& row : c.before)
            setStock(db(), QString::fromUtf8(row.goods), QString::fromUtf8(row.quantity), row.warehouse);
        // This tests the pointer, not the text. An empty string therefore still reaches
        // setMaximum, which stores NULL and switches the flag on.
        if (c.maximum)
            setMaximum(db(), QStringLiteral("A01"), QString::fromUtf8(c.maximum));
        // The builder takes the lines by value and pads its copy to four rows, so c.lines keeps
        // its own length for the count below.
        OneStepDocument document = oneStepDocument(c.kind, c.lines);
        const Outcome outcome = save(document);
        EXPECT_EQ(outcome.text, QString::fromUtf8(c.message)) << c.name;
        // The expected icon is derived from the message. A stock refusal shows Information if its
        // type asks for that and the text contains that type's moveRefused wording; messages about
        // a missing, malformed or non-positive entry show Information for every kind. What
        // remains, including a successful save, expects None.
        EXPECT_EQ(outcome.icon,
            warehouse::oneStepType(c.kind).oneStepSave->informationIcon
                    && outcome.text.contains(QString::fromUtf8(warehouse::oneStepType(c.kind).oneStepSave->moveRefused))
                ? platform::MessageIcon::Information
                : outcome.text.contains(QStringLiteral("请填写")) || outcome.text.contains(QStringLiteral("必须大于"))
                ? platform::MessageIcon::Information
                : platform::MessageIcon::None)
            << c.name;
        const bool saved = outcome.text == QStringLiteral("<saved>");
        // Counts filled lines rather than the size of c.lines, because rows are expected just for
        // lines that filled() accepts.
        qint64 filled = 0;
        for (const OneStepLine& line : c.lines)
            filled += line.filled() ? 1 : 0;
        // A refused document must leave no row at all, even where its first line would have fitted
        // by itself.
        EXPECT_EQ(oneStepRows(db()), saved ? filled : 0) << c.name;
        QStringList stock;
        // Sorting by warehouse makes the comparison independent of the order of insertion, so the
        // rows in a case's after list must be given in ascending warehouse order.
        db::Statement query = db().prepare(
            QStringLiteral("SELECT 库存数量, 仓库编号 FROM 库存状况 WHERE 货物编号 = 'A01' ORDER BY 仓库编号"));
        // Stock is held in ten-thousandths, so 5000 units read back as 0.5. The warehouse is
        // appended, giving entries such as "4@1" and "1@2" for the transfer there and back.
        while (query.step())
            stock << platform::Decimal::fromUnits(query.columnInt64(0)).toString() + QStringLiteral("@")
                    + QString::number(query.columnInt64(1));
        QStringList expected;
        for (const StockRow& row : c.after)
            expected << QString::fromUtf8(row.quantity) + QStringLiteral("@") + QString::number(row.warehouse);
        // Comparing whole lists also catches a row left behind at zero: an emptied stock has to
        // give an empty list, not "0@1".
        EXPECT_EQ(stock, expected) << c.name;
    }
}

// Every case starts from a document that could be saved and changes it so that one check refuses.
// The text, the icon and the line box to return to are part of the expectation.
TEST_F(OneStepDocumentTest, HeaderAndLineChecksComeInOrderAndNameTheBoxToMend)
{
    // The change runs on a finished document just before saving. Cases with row -1 leave box
    // value-initialised, and it is then not compared.
    struct Case {
        const char* name;
        OneStepKind kind;
        std::function<void(OneStepDocument&)> change;
        const char* message;
        int row; // -1: no line box
        LineBox box;
    };
    // Some changes leave other data valid on purpose. Goods-in with an empty row 0 is refused
    // although row 1 still holds G1, and equal warehouses on row 1 are reported without a row,
    // unlike the other warehouse mistakes on a line.
    const Case cases[] = {
        { "empty day", OneStepKind::Transfer, [](OneStepDocument& d) { d.day.clear(); }, "请填写日期!", -1, {} },
        { "no such day", OneStepKind::LendOut, [](OneStepDocument& d) { d.month = "2", d.day = "30"; }, "请填写日期!",
            -1, {} },
        { "no handler", OneStepKind::BorrowIn, [](OneStepDocument& d) { d.handlerName.clear(); }, "请填写经办人!", -1,
            {} },
        { "a handler without key", OneStepKind::Return, [](OneStepDocument& d) { d.handlerId.clear(); },
            "请填写经办人!", -1, {} },
        { "no header warehouse", OneStepKind::GoodsIn, [](OneStepDocument& d) { d.warehouseId.clear(); },
            "请填写存放仓库!", -1, {} },
        // Another program deleted the chosen warehouse while the window was open: the box still
        // shows its name, so it is named rather than asked for.
        { "a header warehouse gone meanwhile", OneStepKind::Return, [](OneStepDocument& d) { d.warehouseId = "9"; },
            "仓库“W1”已不存在,请重新选择!", -1, {} },
        { "an empty transfer", OneStepKind::Transfer, [](OneStepDocument& d) { d.lines = std::vector<OneStepLine>(4); },
            "请填写货物信息!", -1, {} },
        { "an empty lend-out", OneStepKind::LendOut, [](OneStepDocument& d) { d.lines = std::vector<OneStepLine>(4); },
            "请填写货物信息!", -1, {} },
        { "goods-in wants row 0", OneStepKind::GoodsIn, [](OneStepDocument& d) { d.lines[0] = OneStepLine(); },
            "请填写货物信息!", -1, {} },
        { "no quantity", OneStepKind::Return, [](OneStepDocument& d) { d.lines[1].quantity.clear(); },
            "货物编号：G1 请填写数量!", 1, LineBox::Quantity },
        { "a typed source warehouse", OneStepKind::Transfer, [](OneStepDocument& d) { d.lines[1].warehouseId.clear(); },
            "货物编号：G1 请选择原存放仓库!", 1, LineBox::Warehouse },
        { "no target", OneStepKind::Transfer, [](OneStepDocument& d) { d.lines[0].targetName.clear(); },
            "货物编号：A01 请选择目标存放仓库!", 0, LineBox::TargetWarehouse },
        { "a target gone meanwhile", OneStepKind::Transfer, [](OneStepDocument& d) { d.lines[1].targetId = "9"; },
            "货物编号：G1 仓库“W2”已不存在,请重新选择!", 1, LineBox::TargetWarehouse },
        { "same warehouses", OneStepKind::Transfer,
            [](OneStepDocument& d) { d.lines[1].targetName = "W1", d.lines[1].targetId = "1"; },
            "原存放仓库和目标存放仓库不能相同!", -1, {} },
        { "a typed line warehouse", OneStepKind::BorrowIn, [](OneStepDocument& d) { d.lines[0].warehouseId.clear(); },
            "货物编号：A01 请选择存放仓库!", 0, LineBox::Warehouse },
        { "a line warehouse gone meanwhile", OneStepKind::LendOut,
            [](OneStepDocument& d) { d.lines[0].warehouseId = "9"; }, "货物编号：A01 仓库“W1”已不存在,请重新选择!", 0,
            LineBox::Warehouse },
        { "no supplier", OneStepKind::GoodsIn, [](OneStepDocument& d) { d.lines[1].supplierId.clear(); },
            "货物编号：G1 请选择供应商!", 1, LineBox::Supplier },
        { "a price that is no number", OneStepKind::Return, [](OneStepDocument& d) { d.lines[1].price = "1,5"; },
            "货物编号：G1 请填写数值类型!", 1, LineBox::Price },
        { "a negative price", OneStepKind::GoodsIn, [](OneStepDocument& d) { d.lines[0].price = "-1"; },
            "货物编号：A01 请填写数值类型!", 0, LineBox::Price },
        { "unknown goods", OneStepKind::LendOut, [](OneStepDocument& d) { d.lines[1].goods = "Z9"; },
            "货物编号：Z9 不存在!", 1, LineBox::Goods },
        { "no number", OneStepKind::Transfer, [](OneStepDocument& d) { d.number.clear(); },
            "单据编号为空,不能保存!请先在“仓库模块设置”中设置调拔单的编号规则。", -1, {} },
    };
    // Both goods get far more stock than the 1 each line asks for, so no case can be refused for a
    // shortage. Setting it once before the loop is enough, because no case is expected to change
    // it.
    setStock(db(), QStringLiteral("A01"), QStringLiteral("50"));
    setStock(db(), QStringLiteral("G1"), QStringLiteral("50"));
    for (const Case& c : cases) {
        // G1 sits in row 1, so a refusal caused by the second line can be told apart from one
        // caused by row 0.
        OneStepDocument document = oneStepDocument(c.kind, { oneStepLine("A01", "1"), oneStepLine("G1", "1") });
        c.change(document);
        const Outcome outcome = save(document);
        EXPECT_EQ(outcome.text, QString::fromUtf8(c.message)) << c.name;
        EXPECT_EQ(outcome.icon, platform::MessageIcon::Information) << c.name;
        EXPECT_EQ(outcome.row, c.row) << c.name;
        // Without a line, the box in Outcome is merely its default, and comparing it with the
        // case's empty value would mean nothing.
        if (c.row >= 0) {
            EXPECT_EQ(outcome.box, c.box) << c.name;
        }
        // Besides checking the refusal, this shows that the next case starts with empty document
        // tables, since the loop does not clear them.
        EXPECT_EQ(oneStepRows(db()), 0) << c.name;
    }
    // Checked once after the loop: a single unit moved by one of the refused saves would show
    // here.
    EXPECT_EQ(stockOf(db(), QStringLiteral("A01")), QStringLiteral("50"));
}

// The same three lines are saved as each kind and read back raw, which pins down the column each
// input lands in as well as its stored form.
TEST_F(OneStepDocumentTest, EachTableStoresItsColumnsWithTheDateAsYearMonthDay)
{
    // The select names its columns in a fixed order, and each expected row is those values joined
    // by bars. Two bars in a row stand for an empty value.
    struct Case {
        OneStepKind kind;
        QString select;
        QStringList rows;
    };
    // Quantities and prices are stored in ten-thousandths: 1.5 becomes 15000 and 2.5 becomes
    // 25000. The G1 line has no price and expects 0. The typed date 2026, 3, 7 is stored with
    // leading zeros.
    const Case cases[] = {
        { OneStepKind::Transfer,
            "SELECT 编号, 单据编号, 货物编号, 经办人编号, 调拔时间, 调拔数量, 原仓库编号, 目标仓库编号, 备注 FROM "
            "调拔单",
            { "1|D01|A01|H1|2026-03-07|15000|1|2|甲", "1|D01|G1|H1|2026-03-07|10000|1|2|" } },
        { OneStepKind::LendOut,
            "SELECT 编号, 单据编号, 货物编号, 借出时间, 借出数量, 供应商编号, 仓库编号, 定单状况, 备注 FROM 借出单",
            { "1|D01|A01|2026-03-07|15000|H2|1|已处理|甲", "1|D01|G1|2026-03-07|10000|H2|1|已处理|" } },
        { OneStepKind::BorrowIn,
            "SELECT 编号, 单据编号, 货物编号, 借入时间, 借入数量, 供应商编号, 仓库编号, 定单状况 FROM 借入单",
            { "1|D01|A01|2026-03-07|15000||1|已处理", "1|D01|G1|2026-03-07|10000||1|已处理" } },
        { OneStepKind::GoodsIn,
            "SELECT 编号, 单据编号, 货物编号, 经办人编号, 送料人, 入库时间, 入库单价, 入库数量, 供应商编号, 仓库编号, "
            "定单状况, 其它金额,"
            " 备注 FROM 入库单",
            { "1|D01|A01|H1|王五|2026-03-07|25000|15000|S1|1|已处理||甲",
                "1|D01|G1|H1|王五|2026-03-07|0|10000|S1|1|已处理||" } },
        { OneStepKind::Return,
            "SELECT 编号, 单据编号, 货物编号, 退库时间, 退库单价, 退库数量, 供应商编号, 仓库编号, 其它金额, 备注 FROM "
            "退库单",
            { "1|D01|A01|2026-03-07|25000|15000||1||甲", "1|D01|G1|2026-03-07|0|10000||1||" } },
    };
    // The kinds run one after another without a reset, and 50 easily covers those that take stock
    // out. Each kind writes to its own table, so earlier cases do not show up in later selects.
    setStock(db(), QStringLiteral("A01"), QStringLiteral("50"));
    setStock(db(), QStringLiteral("G1"), QStringLiteral("50"));
    for (const Case& c : cases) {
        // Rows 0 and 2 filled; row 1's quantity is passed over.
        std::vector<OneStepLine> lines(3);
        lines[0] = oneStepLine("A01", "1.5");
        lines[0].price = "2.5";
        lines[0].remark = "甲";
        lines[1].quantity = "9";
        lines[2] = oneStepLine("G1", "1");
        OneStepDocument document = oneStepDocument(c.kind, lines);
        // For a lend-out the receiver's key, not the line's supplier S1, is expected in the 供应商编号
        // column. The other kinds get an empty receiver.
        document.receiverId = c.kind == OneStepKind::LendOut ? QStringLiteral("H2") : QString();
        // Set for every kind, but just the goods-in select reads it back, as 送料人.
        document.deliverer = QStringLiteral("王五");
        EXPECT_EQ(save(document).text, QStringLiteral("<saved>"));
        QStringList stored;
        db::Statement query = db().prepare(c.select);
        while (query.step()) {
            QStringList values;
            // Columns are read as text whatever their type, so integers, dates and empty values
            // can be compared in one string.
            for (int column = 0; column < query.columnCount(); ++column)
                values << query.columnText(column);
            stored << values.join(QLatin1Char('|'));
        }
        EXPECT_EQ(stored, c.rows) << c.select.toStdString();
        // Empty prices read "0" afterwards, on empty rows too.
        if (c.kind == OneStepKind::GoodsIn || c.kind == OneStepKind::Return) {
            // Saving writes the zero into the caller's document. Row 1 has no goods and row 3
            // comes from the builder's padding; joining the two prices checks both at once.
            EXPECT_EQ(document.lines[1].price + document.lines[3].price, QStringLiteral("00"));
        }
    }
}

} // namespace
