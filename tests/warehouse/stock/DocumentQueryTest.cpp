// The document query: captions and layout per type, rows with amounts worked out, every filter.
#include "warehouse/stock/DocumentQuery.h"
#include "support/AppFixture.h"
#include "warehouse/WarehouseTestData.h"
#include "warehouse/stock/StockTestData.h"

#include <gtest/gtest.h>

namespace {

using warehouse::DocumentQueryFilter;
using warehouse::DocumentStatusFilter;

// A stored line of `table`: the shared head, then the table's own columns as name/value pairs.
void addLine(db::Database& database, const QString& table, const QString& number, const QString& goods,
    const QString& handler, const QList<std::pair<QString, QVariant>>& columns)
{
    // names and values grow in step, so the n-th column always meets the n-th bound value. The
    // three head columns are shared by all the document tables used here.
    QStringList names { QStringLiteral("单据编号"), QStringLiteral("货物编号"), QStringLiteral("经办人编号") };
    QVariantList values { number, goods, handler };
    for (const auto& [name, value] : columns) {
        names << name;
        values << value;
    }
    // Table and column names can't be bound as parameters, so they are put into the statement
    // text, while the values are bound. The list holds one question mark per name: two extra
    // columns after the three head ones give VALUES (?,?,?,?,?).
    db::exec(database,
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(table, names.join(QLatin1Char(',')), QStringList(names.size(), QStringLiteral("?")).join(',')),
        values);
}

// Requisition lines, enough to tell every filter apart.
//   number  goods  handler       date        qty  other  remarks  store  status
//   LL001   A001   张三          2010-03-01  5    10     一期     1      待批准
//   LL002   A002   O'Neil        2010-03-10  12   30     二期     2      已审核
//   LL003   A001   李四          2010-03-05  8    NULL   NULL     1      待批准
//   LL004   A001   nobody        2010-03-06  8    0      一期     1      待批准   (handler missing: not listed)
void addRequisitions(db::Database& database)
{
    // Every line gets the same price of 2.5, so a line's amount depends on its quantity alone: 5
    // gives 12.5, 12 gives 30 and 8 gives 20.
    const auto line
        = [&database](const char* number, const char* goods, const char* handler, const char* date,
              const char* quantity, const QVariant& other, const QVariant& remarks, qint64 store, const char* status) {
              // A null `other` must stay a null QVariant so that Null is stored, not zero; the
              // amount filter tells the two apart. The byte array made from `other` lives until
              // the end of the full expression, so the pointer handed to units() is still valid
              // during the call.
              addLine(database, QStringLiteral("领料单"), QString::fromUtf8(number), QString::fromUtf8(goods),
                  QString::fromUtf8(handler),
                  { { QStringLiteral("出库时间"), QString::fromUtf8(date) },
                      { QStringLiteral("出库单价"), stocktest::units("2.5") },
                      { QStringLiteral("申请数量"), stocktest::units(quantity) },
                      { QStringLiteral("其它金额"),
                          other.isNull() ? QVariant() : QVariant(stocktest::units(other.toByteArray().constData())) },
                      { QStringLiteral("备注"), remarks }, { QStringLiteral("仓库编号"), store },
                      { QStringLiteral("定单状况"), QString::fromUtf8(status) } });
          };
    line("LL001", "A001", "H1", "2010-03-01", "5", "10", QStringLiteral("一期"), 1, "待批准");
    line("LL002", "A002", "H2", "2010-03-10", "12", "30", QStringLiteral("二期"), 2, "已审核");
    // Dated before LL002 though numbered after it. The expected order LL003, LL002, LL001
    // therefore can't come from sorting by date.
    line("LL003", "A001", "H3", "2010-03-05", "8", QVariant(), QVariant(), 1, "待批准");
    // H9 has no handler row, so the query drops this line even with no filter set. Its date,
    // quantity and remarks would pass several of the filters below, which makes it show up at once
    // if the handler were no longer required.
    line("LL004", "A001", "H9", "2010-03-06", "8", "0", QStringLiteral("一期"), 1, "待批准");
}

// Gives each test the stock fixture, three handlers, one supplier and the four requisitions. Tests
// that need lines of other types add them with addLine.
class DocumentQueryTest : public testsupport::AppFixture {
protected:
    // The base class goes first because all the steps after it write through db(). Goods and
    // handlers are in place before the requisitions that refer to them.
    void SetUp() override
    {
        AppFixture::SetUp();
        stocktest::fillStock(db());
        const char* const handlers[][3]
            = { { "H1", "一部", "张三" }, { "H2", "二部", "O'Neil" }, { "H3", "一部", "李四" } };
        // The third entry of each triple is passed before the second: addHandler takes 张三 ahead of
        // 一部. H1 and H3 share 一部, and H9 is left out on purpose for LL004.
        for (const auto& handler : handlers)
            warehousetest::addHandler(
                db(), QString::fromUtf8(handler[0]), QString::fromUtf8(handler[2]), QString::fromUtf8(handler[1]));
        // The 入库单 lines of the first test carry S1 as their supplier number.
        warehousetest::addSupplier(db(), QStringLiteral("S1"), QStringLiteral("甲公司"));
        addRequisitions(db());
    }

    // Reduces a result to its document numbers in listed order, so one comparison checks both
    // which rows came back and how they are sorted. It relies on the number being the first
    // column, which the first test checks for every type.
    static QStringList numbers(const warehouse::DocumentQueryResult& result)
    {
        QStringList out;
        for (int r = 0; r < result.list.rowCount(); ++r)
            out << result.list.row(r).front();
        return out;
    }
};

// Walks through all nine types and compares the query's columns with the page layout, since the
// layout's shaded column is an index into the query's headings and the two must change together.
TEST_F(DocumentQueryTest, EveryTypeHasOneCaptionPerFieldAndItsPageLayout)
{
    // One line of every other type, two of each so the order shows.
    const QList<std::pair<QString, QList<std::pair<QString, QVariant>>>> others = {
        { "请购单", { { "仓库编号", 1 }, { "定单状况", "待批准" } } },
        { "入库单", { { "仓库编号", 1 }, { "供应商编号", "S1" } } },
        { "出库单", { { "仓库编号", 1 } } },
        { "借入单", { { "仓库编号", 1 } } },
        { "借出单", { { "仓库编号", 1 } } },
        { "调拔单", { { "原仓库编号", 1 }, { "目标仓库编号", 2 } } },
        { "报损单", { { "仓库编号", 1 }, { "定单状况", "待批准" } } },
        { "退库单", { { "仓库编号", 1 } } },
    };
    for (const auto& [table, columns] : others) {
        // X001 is stored before X002 and the query is expected to give X002 first, so plain
        // storage order would fail. The goods and handlers exist in the fixture, which keeps both
        // lines listed.
        addLine(db(), table, "X001", "A001", "H1", columns);
        addLine(db(), table, "X002", "A002", "H2", columns);
    }

    // `shaded` counts columns from zero, and -1 stands for a type without a shaded column. An
    // empty `cancel` means the type has no caption for cancelling.
    struct Case {
        const char* type;
        int columns;
        int shaded;
        const char* cancel;
    };
    // For the three types with a shaded column it is the second from last: index 12 of 14 for 请购单
    // and 领料单, index 11 of 13 for 报损单. Adding a column to a query means changing both numbers
    // here.
    const Case cases[]
        = { { "请购单", 14, 12, "取消请购单" }, { "入库单", 13, -1, "" }, { "领料单", 14, 12, "取消领料单" },
              { "出库单", 15, -1, "" }, { "借入单", 11, -1, "" }, { "借出单", 12, -1, "" }, { "调拔单", 11, -1, "" },
              { "报损单", 13, 11, "取消报损单" }, { "退库单", 11, -1, "" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        DocumentQueryFilter filter;
        filter.type = QString::fromUtf8(c.type);
        const warehouse::DocumentQueryResult result = warehouse::queryDocuments(db(), filter);
        EXPECT_EQ(result.list.headers.size(), c.columns);
        // One width per heading, and below one line key per row: the lists are parallel and are
        // read by the same index.
        EXPECT_EQ(int(result.list.widths.size()), c.columns);
        EXPECT_EQ(result.list.headers.front(), "单据编号");
        EXPECT_EQ(int(result.lineKeys.size()), result.list.rowCount());
        // 领料单 isn't among the types filled above; its rows are the fixture's requisitions, less
        // LL004.
        if (filter.type == "领料单")
            EXPECT_EQ(numbers(result), (QStringList { "LL003", "LL002", "LL001" }));
        else
            EXPECT_EQ(numbers(result), (QStringList { "X002", "X001" }));

        const warehouse::DocumentPageLayout layout = warehouse::documentPageLayout(filter.type);
        EXPECT_EQ(layout.shadedColumn, c.shaded);
        EXPECT_EQ(layout.cancelCaption, QString::fromUtf8(c.cancel));
        // Cancelling, the status choice and the coloured help go together: they are on exactly for
        // the types that have a 定单状况 column to shade, and off for the other six.
        EXPECT_EQ(layout.cancelEnabled, c.shaded >= 0);
        EXPECT_EQ(layout.statusEnabled, c.shaded >= 0);
        EXPECT_EQ(layout.helpColoured, c.shaded >= 0);
        if (c.shaded >= 0) {
            EXPECT_EQ(result.list.headers[c.shaded], "定单状况");
            EXPECT_TRUE(layout.helpLine.startsWith("     3.在单据查询表中找到“已批准/未审核”"));
        } else {
            // Types without a status get a title built from the type name, such as 出库单查询数据一览, and
            // no help line.
            EXPECT_EQ(layout.title, filter.type + "查询数据一览");
            EXPECT_TRUE(layout.helpLine.isEmpty());
        }
        // These two types have no other amount to filter by, and the query passes over such a
        // filter for 报损单, as a later test shows.
        EXPECT_EQ(layout.hasOtherAmount, filter.type != "报损单" && filter.type != "调拔单");
    }
    // A type with a status column carries working instructions as its title in place of the 查询数据一览
    // form.
    EXPECT_EQ(warehouse::documentPageLayout("领料单").title,
        "(注：1.新增领料单-->>2.在此数据表里双击“待批准”的某条记录即显示“领料单-->>点击“发布”，点击“批准领料单；”");
}

TEST_F(DocumentQueryTest, ARowShowsItsFieldsWithTheAmountWorkedOutAndNullsEmpty)
{
    // The goods filter alone would keep LL001 and LL003, both for A001; the handler narrows them
    // to LL003, the line stored with Null in its other amount and remarks.
    DocumentQueryFilter filter;
    filter.type = "领料单";
    filter.goods = "螺丝刀";
    filter.handler = "李四";
    const warehouse::DocumentQueryResult result = warehouse::queryDocuments(db(), filter);
    ASSERT_EQ(result.list.rowCount(), 1);
    // The amount is price times quantity, 2.5 × 8 = 20, and isn't among the columns stored. The
    // empty cell after it is the Null other amount and the empty last one the Null remarks, so
    // neither shows as 0 or as a word.
    EXPECT_EQ(result.list.row(0).join('|'), "LL003|螺丝刀|工具|10mm|李四|2010-03-05|2.5|把|8|20||一号库|待批准|");
    // A line key is the rowid of the stored line, which identifies one line even when several
    // share a document number.
    EXPECT_EQ(
        result.lineKeys.front(), db::scalar(db(), "SELECT rowid FROM 领料单 WHERE 单据编号 = 'LL003'")->toLongLong());
}

TEST_F(DocumentQueryTest, EachFilterAloneAndAllTogether)
{
    // `set` changes a fresh filter that has just its type filled in, so each case tests exactly
    // the fields it names.
    struct Case {
        const char* name;
        std::function<void(DocumentQueryFilter&)> set;
        QStringList expected;
    };
    // A comparison needs both its sign and its value. A sign without a value, or a value or date
    // left at 无限制, filters nothing, hence the three full lists. Text filters match any part: 三
    // finds 张三, and O'N finds O'Neil without its quote breaking the statement.
    const Case cases[] = {
        { "nothing", [](DocumentQueryFilter&) {}, { "LL003", "LL002", "LL001" } },
        { "date >= 2010-3-5",
            [](DocumentQueryFilter& f) {
                // LL003 is dated exactly 2010-03-05 and stays, so the bound is included; LL001 of
                // 2010-03-01 drops out.
                f.dateComparison = ">=";
                f.date = QDate(2010, 3, 5);
            },
            { "LL003", "LL002" } },
        { "date = 2010-3-1",
            [](DocumentQueryFilter& f) {
                f.dateComparison = "=";
                f.date = QDate(2010, 3, 1);
            },
            { "LL001" } },
        { "date 无限制", [](DocumentQueryFilter& f) { f.date = QDate(2030, 1, 1); }, { "LL003", "LL002", "LL001" } },
        { "handler part", [](DocumentQueryFilter& f) { f.handler = "三"; }, { "LL001" } },
        { "handler with a quote", [](DocumentQueryFilter& f) { f.handler = "O'N"; }, { "LL002" } },
        { "goods part", [](DocumentQueryFilter& f) { f.goods = "扳"; }, { "LL002" } },
        { "quantity > 6",
            [](DocumentQueryFilter& f) {
                // Quantities compare as numbers: 12 and 8 are above 6, 5 is not. Compared as text,
                // "12" would sort below "6" and LL002 would be lost.
                f.quantityComparison = ">";
                f.quantity = "6";
            },
            { "LL003", "LL002" } },
        { "quantity without value", [](DocumentQueryFilter& f) { f.quantityComparison = ">"; },
            { "LL003", "LL002", "LL001" } },
        { "quantity value with 无限制", [](DocumentQueryFilter& f) { f.quantity = "6"; },
            { "LL003", "LL002", "LL001" } },
        { "other amount <= 10",
            [](DocumentQueryFilter& f) {
                // LL001 sits on the bound with 10 and stays, LL002 has 30 and goes. LL003 has no
                // other amount, and a Null satisfies no comparison, so it isn't treated as 0.
                f.amountComparison = "<=";
                f.amount = "10";
            },
            { "LL001" } },
        { "remarks part", [](DocumentQueryFilter& f) { f.remarks = "一"; }, { "LL001" } },
        { "warehouse", [](DocumentQueryFilter& f) { f.warehouseId = 2; }, { "LL002" } },
        { "status 待批准", [](DocumentQueryFilter& f) { f.status = DocumentStatusFilter::Pending; },
            { "LL003", "LL001" } },
        { "status 已审核", [](DocumentQueryFilter& f) { f.status = DocumentStatusFilter::Posted; }, { "LL002" } },
        { "all together",
            [](DocumentQueryFilter& f) {
                // All conditions are joined by "and". LL001 meets each one: 2010-03-01 is before
                // the 5th, its quantity is 5, its other amount 10 is above 9.5, and its text,
                // warehouse and status match.
                f.dateComparison = "<";
                f.date = QDate(2010, 3, 5);
                f.handler = "张";
                f.goods = "螺丝";
                f.quantityComparison = "=";
                f.quantity = "5";
                f.amountComparison = ">";
                f.amount = "9.5";
                f.remarks = "一期";
                f.warehouseId = 1;
                f.status = DocumentStatusFilter::Pending;
            },
            { "LL001" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The filter is built anew for each case, so no condition leaks into the next one.
        DocumentQueryFilter filter;
        filter.type = "领料单";
        c.set(filter);
        EXPECT_EQ(numbers(warehouse::queryDocuments(db(), filter)), c.expected);
    }
}

// A refusal is told apart by its message, which names the field at fault. The query must refuse
// before listing anything, because the sign is an operator and not a value that can be bound.
TEST_F(DocumentQueryTest, SignsOutsideTheListAndValuesThatAreNoNumberAreRefused)
{
    struct Case {
        std::function<void(DocumentQueryFilter&)> set;
        const char* text;
    };
    const Case cases[] = {
        { [](DocumentQueryFilter& f) { f.type.clear(); }, "请选择单据名称!" },
        { [](DocumentQueryFilter& f) {
             // The value is a proper number, so it is the sign alone that gets refused, although
             // SQL itself knows "<>".
             f.quantityComparison = "<>";
             f.quantity = "1";
         },
            "货物数量的比较只能选 >、<、=、>=、<= 或 无限制!" },
        { [](DocumentQueryFilter& f) {
             // Here the sign is allowed and the value is at fault, the reverse of the case above.
             f.quantityComparison = ">";
             f.quantity = "abc";
         },
            "货物数量必须是数字!" },
        { [](DocumentQueryFilter& f) {
             // The text begins with a digit, so reading a leading number and ignoring the rest
             // would wrongly accept it; the whole text has to be a number.
             f.amountComparison = "<";
             f.amount = "1 or 1";
         },
            "其它金额必须是数字!" },
        { [](DocumentQueryFilter& f) { f.dateComparison = "<>"; }, "时间选择的比较只能选 >、<、=、>=、<= 或 无限制!" },
    };
    for (const Case& c : cases) {
        DocumentQueryFilter filter;
        // The type is set before the case runs, because the first case clears it again to get the
        // message about a missing type.
        filter.type = "领料单";
        c.set(filter);
        EXPECT_EQ(warehousetest::refusalOf([&] { warehouse::queryDocuments(db(), filter); }), c.text);
    }
}

TEST_F(DocumentQueryTest, SomeTypesIgnoreTheWarehouseOrTheOtherAmount)
{
    // None of the four lines belongs to warehouse 1, which the filter below asks for. A type that
    // still lists its line therefore ignores the warehouse.
    addLine(db(), "请购单", "QG001", "A001", "H1", { { "仓库编号", 2 }, { "定单状况", "待批准" } });
    // A transfer names two warehouses, 2 and 3. Neither is 1, so the line can't be listed because
    // one of its two sides matched.
    addLine(db(), "调拔单", "DB001", "A001", "H1", { { "原仓库编号", 2 }, { "目标仓库编号", 3 } });
    addLine(db(), "报损单", "BS001", "A001", "H1", { { "仓库编号", 2 }, { "定单状况", "待批准" } });
    addLine(db(), "出库单", "CK001", "A001", "H1", { { "仓库编号", 2 } });
    struct Case {
        const char* type;
        QStringList expected;
    };
    const Case cases[] = { { "请购单", { "QG001" } }, { "调拔单", { "DB001" } }, { "报损单", {} }, { "出库单", {} } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        DocumentQueryFilter filter;
        filter.type = c.type;
        filter.warehouseId = 1;
        EXPECT_EQ(numbers(warehouse::queryDocuments(db(), filter)), c.expected);
    }
    // No line here could have an other amount above 1000, yet BS001 is listed: for 报损单 the
    // condition is dropped, not refused and not applied.
    DocumentQueryFilter lossFilter;
    lossFilter.type = "报损单";
    lossFilter.amountComparison = ">";
    lossFilter.amount = "1000";
    EXPECT_EQ(numbers(warehouse::queryDocuments(db(), lossFilter)), QStringList { "BS001" });
    DocumentQueryFilter transfer;
    transfer.type = "调拔单";
    // Column 9 of a transfer shows a warehouse by name; 三号库 belongs to the target number 3, not to
    // the source number 2.
    EXPECT_EQ(warehouse::queryDocuments(db(), transfer).list.row(0)[9], "三号库");
}

// Each document's lines, numbers stored in the order given (a byte array is stored as text of
// those bytes, a null QVariant as Null), as the engine itself sorts them: newest number first,
// each document's lines in the order they were stored.
struct LineOrderCase {
    // Also becomes the end of the test's name, so it may hold only letters and digits and must
    // differ from case to case.
    const char* name;
    QVariantList numbers;
};

// Keeps the fixture's requisitions, so the lines of each case are sorted among LL001 to LL003 and
// not in an otherwise empty table.
class DocumentLineOrderTest : public DocumentQueryTest, public ::testing::WithParamInterface<LineOrderCase> { };

TEST_P(DocumentLineOrderTest, EachDocumentsLinesComeInTheOrderTheyWereStoredAsTheEngineSortsThem)
{
    // The insert leaves out all columns a case doesn't need. The cast stores the raw bytes as
    // text, so even bytes that aren't valid UTF-8 land in the column as a text value and sort
    // among the other numbers.
    for (const QVariant& number : GetParam().numbers)
        db::exec(db(),
            QStringLiteral("INSERT INTO 领料单 (单据编号, 货物编号, 经办人编号, 仓库编号) VALUES (%1, 'A001', 'H1', 1)")
                .arg(
                    number.typeId() == QMetaType::QByteArray ? QStringLiteral("CAST(? AS TEXT)") : QStringLiteral("?")),
            { number });
    DocumentQueryFilter filter;
    filter.type = "领料单";
    const warehouse::DocumentQueryResult listed = warehouse::queryDocuments(db(), filter);
    // The same query in its two orders: the default one against the order that sorts in the
    // engine, which serves as the yardstick.
    const warehouse::DocumentQueryResult sorted
        = warehouse::queryDocuments(db(), filter, warehouse::DocumentLineOrder::AsStored);
    // The 3 are the fixture's listed requisitions; LL004 is stored but has no handler.
    ASSERT_EQ(listed.list.rowCount(), 3 + int(GetParam().numbers.size()));
    // Keys are unique per line, so equal key lists mean the same lines in the same order. The loop
    // below then checks that each row's cells travelled with its key.
    EXPECT_EQ(listed.lineKeys, sorted.lineKeys);
    for (int row = 0; row < listed.list.rowCount(); ++row)
        EXPECT_EQ(listed.list.row(row), sorted.list.row(row)) << "row " << row;
    // Rows of one shown number are one document's lines, but for an empty number (Null or the empty
    // text) and one that is no well-formed text.
    for (int row = 1; row < listed.list.rowCount(); ++row) {
        const QString number = listed.list.row(row).front();
        // Null and the empty text look alike but sort as two groups. Lines stored as "", Null,
        // LL030, "", Null put the first and fourth before the second and fifth, so the key falls
        // between two rows that both show nothing. In the same way \xff and \xfe both show as the
        // replacement character.
        if (!number.isEmpty() && !number.contains(QChar::ReplacementCharacter)
            && number == listed.list.row(row - 1).front()) {
            // Later lines get higher rowids here, so rising keys mean storage order. In the first
            // case LL010 is stored first, third and sixth, and its three rows must be listed in
            // that order.
            EXPECT_LT(listed.lineKeys[size_t(row) - 1], listed.lineKeys[size_t(row)]) << "row " << row;
        }
    }
}

// The last argument names each test after its case instead of numbering it, so a failure shows
// which mix of numbers broke the order.
INSTANTIATE_TEST_SUITE_P(Numbers, DocumentLineOrderTest,
    ::testing::Values(LineOrderCase { "DocumentsOfSeveralLinesStoredInterleaved",
                          { "LL010", "LL009", "LL010", "LL011", "LL009", "LL010" } },
        LineOrderCase { "OneLinePerDocument", { "LL012", "LL005", "LL013" } },
        LineOrderCase { "NumbersThatDifferOnlyInCase", { "ll020", "LL020", "ll020", "Ll020" } },
        LineOrderCase { "EmptyAndMissingNumbers", { "", QVariant(), "LL030", "", QVariant(), "LL030" } },
        LineOrderCase { "NumbersThatAreNoWellFormedText",
            { QByteArray("LL\xff"), QByteArray("LL\xfe"), QByteArray("LL\xff"), "LL040" } }),
    [](const ::testing::TestParamInfo<LineOrderCase>& paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
