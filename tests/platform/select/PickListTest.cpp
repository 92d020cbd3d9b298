// The pick list behind 数据选择: column widths by declared type, sorting, the answer from a row, loading.
#include "platform/select/PickList.h"
#include "platform/db/AppDatabase.h"
#include "support/AppFixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>

using selection::PickColumn;
using selection::PickTypeCode;

namespace {

TEST(PickTypeCodeTest, DeclaredTypesGiveTheirWidthCode)
{
    const struct {
        const char* declared;
        PickTypeCode code;
    } cases[] = {
        { "INTEGER", PickTypeCode::WholeNumber },
        { "int", PickTypeCode::WholeNumber },
        { "BIGINT", PickTypeCode::WholeNumber },
        { "DATE", PickTypeCode::DateTime },
        { "DATETIME", PickTypeCode::DateTime },
        { "TIMESTAMP", PickTypeCode::DateTime },
        { "TEXT", PickTypeCode::Other },
        { "REAL", PickTypeCode::Other },
        { "NUMERIC", PickTypeCode::Other },
        { "", PickTypeCode::Other },
    };
    for (const auto& c : cases)
        EXPECT_EQ(selection::pickTypeCode(QString::fromUtf8(c.declared)), c.code) << c.declared;
}

TEST(PickColumnWidthsTest, WidthsFollowTheColumnCountHeadersAndTypes)
{
    const auto column = [](const char* name, PickTypeCode type) {
        return PickColumn { QString::fromUtf8(name), type };
    };
    const struct {
        const char* name;
        std::vector<PickColumn> columns;
        std::vector<int> widths;
    } cases[] = {
        { "a number and a text column: 600 a character",
            { column("编号", PickTypeCode::WholeNumber), column("仓库名称", PickTypeCode::Other) }, { 1700, 3400 } },
        { "one date column", { column("日期", PickTypeCode::DateTime) }, { 1900 } },
        { "three columns whatever their headers",
            { column("收货人姓名", PickTypeCode::Other), column("联系手机", PickTypeCode::Other),
                column("收货地址", PickTypeCode::Other) },
            { 1000, 1500, 8000 } },
        { "four or more: 60 a character",
            { column("编号", PickTypeCode::Other), column("物品名称", PickTypeCode::Other),
                column("数量", PickTypeCode::WholeNumber), column("日期", PickTypeCode::DateTime) },
            { 1120, 1240, 620, 820 } },
        { "no columns", {}, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(selection::pickColumnWidthsTwips(c.columns), c.widths) << c.name;
}

TEST(ComparePickValuesTest, OrdersAsAnAscendingOrderByDoes)
{
    const struct {
        QVariant lower;
        QVariant higher;
    } cases[] = {
        { QVariant(), QVariant::fromValue<qlonglong>(-5) },
        { QVariant::fromValue<qlonglong>(2), QVariant::fromValue<qlonglong>(10) },
        { QVariant::fromValue<qlonglong>(2), 2.5 },
        { 2.5, QVariant::fromValue<qlonglong>(3) },
        { QVariant::fromValue<qlonglong>(99), QStringLiteral("1") },
        { QStringLiteral("10"), QStringLiteral("9") },
        { QStringLiteral("Zhang"), QStringLiteral("张三") },
        { QStringLiteral("张三"), QByteArray("\x01") },
    };
    for (const auto& c : cases) {
        EXPECT_LT(selection::comparePickValues(c.lower, c.higher), 0) << c.lower.toString().toStdString();
        EXPECT_GT(selection::comparePickValues(c.higher, c.lower), 0) << c.higher.toString().toStdString();
    }
    EXPECT_EQ(selection::comparePickValues(QVariant(), QVariant()), 0);
    EXPECT_EQ(selection::comparePickValues(QVariant::fromValue<qlonglong>(3), 3.0), 0);
}

TEST(PickCellsTest, SortsAsComparePickValuesOrdersAndKeepsEqualRowsInOrder)
{
    // Texts past U+FFFF (surrogate pairs) against U+E000..U+FFFF, prefixes, NULs, bytes that are
    // no UTF-8, a byte-order mark, numbers of both kinds, Null and blobs, each more than once.
    const QVariant values[] = { QStringLiteral("张三"), QVariant::fromValue<qlonglong>(3), QVariant(),
        QStringLiteral("😀"), QString(QChar(0xFF21)), QString(QChar(0xE000)), 2.5, QByteArray("\x02"),
        QStringLiteral("张"), QStringLiteral("张三丰"), QString(), QStringLiteral("a\0b"), QStringLiteral("a"),
        QVariant::fromValue<qlonglong>(-7), 3.0, QStringLiteral("𠀀x"), QStringLiteral("😀a"), QStringLiteral("\u00e9"),
        QByteArray(), QStringLiteral("Zhang"), QVariant(), QStringLiteral("张三"), QByteArray("\x01"),
        QVariant::fromValue<qlonglong>(3), QStringLiteral("10"), QStringLiteral("9") };
    const std::string_view notUtf8[] = { "\xE4\xB8", "\xE4\xB8\xAD",
        "\xE4\xB8"
        "A",
        "\xFF", "\xED\xA0\x80", "\xC0\xAF", "\xF0\x9F\x98", "a\x80",
        // A byte-order mark at the start, which QString::fromUtf8 drops (found by the fuzz target).
        "\xEF\xBB\xBF"
        "12",
        "\xEF\xBB\xBF" };
    selection::PickCells cells(2);
    int rows = 0;
    for (const QVariant& value : values) {
        cells.append(0, value);
        cells.appendInteger(1, rows++);
        cells.endRow();
    }
    for (const std::string_view bytes : notUtf8) {
        cells.appendText(0, bytes);
        cells.appendInteger(1, rows++);
        cells.endRow();
    }
    std::vector<int> expected(static_cast<size_t>(rows));
    std::iota(expected.begin(), expected.end(), 0);
    std::vector<int> sorted = expected;
    std::stable_sort(expected.begin(), expected.end(),
        [&](int a, int b) { return selection::comparePickValues(cells.value(a, 0), cells.value(b, 0)) < 0; });
    cells.sortRowsAscending(sorted, 0);
    EXPECT_EQ(sorted, expected);
    EXPECT_EQ(cells.value(3, 0), QVariant(QStringLiteral("😀")));
    EXPECT_EQ(cells.value(6, 0), QVariant(2.5));
    EXPECT_TRUE(cells.value(2, 0).isNull());
}

TEST(AnswerFromRowTest, TakesTheFirstFiveTexts)
{
    const selection::PickAnswer two = selection::answerFromRow({ QStringLiteral("1"), QStringLiteral("一号库") });
    EXPECT_EQ(two, (selection::PickAnswer { QStringLiteral("1"), QStringLiteral("一号库"), {}, {}, {} }));
    const selection::PickAnswer seven = selection::answerFromRow({ QStringLiteral("a"), QStringLiteral("b"),
        QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f"), QStringLiteral("g") });
    EXPECT_EQ(seven.result5, QStringLiteral("e"));
    EXPECT_FALSE(selection::answerFromRow({ QString(), QStringLiteral("x") }).chosen());
}

class LoadPickListTest : public testsupport::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        db().execute(
            QStringLiteral("CREATE TABLE 样品 (编号 INTEGER PRIMARY KEY, 名称 TEXT, 单价 REAL, 入库日期 DATE, 备注)"));
        for (const QVariantList& row : {
                 QVariantList { 1, QStringLiteral("茶杯"), 2.5, QStringLiteral("2026-12-01"), QVariant() },
                 QVariantList { 2, QStringLiteral("O'Neil 茶壶"), 30.0, QStringLiteral("2026-12-02"), 7 },
             })
            db::exec(db(), QStringLiteral("INSERT INTO 样品 VALUES (?, ?, ?, ?, ?)"), row);
    }
};

TEST_F(LoadPickListTest, ReadsHeadersDeclaredTypesAndCellTexts)
{
    const selection::PickList list = selection::loadPickList(testsupport::session().connectionString(),
        QStringLiteral(
            "select 样品.编号, 名称, 单价, 入库日期 as 日期, 备注, 单价 * 2 as 双价 from 样品 order by 编号"));
    ASSERT_EQ(list.columnCount(), 6);
    const QStringList headers = { QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("单价"),
        QStringLiteral("日期"), QStringLiteral("备注"), QStringLiteral("双价") };
    const std::vector<PickTypeCode> types = { PickTypeCode::WholeNumber, PickTypeCode::Other, PickTypeCode::Other,
        PickTypeCode::DateTime, PickTypeCode::Other, PickTypeCode::Other };
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(list.columns[c].name, headers[c]);
        EXPECT_EQ(list.columns[c].type, types[c]) << c;
    }
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.rowTexts(0),
        (QStringList { QStringLiteral("1"), QStringLiteral("茶杯"), QStringLiteral("2.5"), QStringLiteral("2026-12-01"),
            QString(), QStringLiteral("5") }));
    EXPECT_EQ(list.rowTexts(1)[4], QStringLiteral("7"));
}

TEST_F(LoadPickListTest, BindsTheCallersValues)
{
    const selection::PickList list = selection::loadPickList(testsupport::session().connectionString(),
        QStringLiteral("select 编号, 名称 from 样品 where 名称 = ?"), { QStringLiteral("O'Neil 茶壶") });
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.text(0, 0), QStringLiteral("2"));
}

TEST_F(LoadPickListTest, AnEmptyListKeepsItsHeaders)
{
    const selection::PickList list = selection::loadPickList(
        testsupport::session().connectionString(), QStringLiteral("select 编号, 名称 from 样品 where 编号 > 99"));
    EXPECT_EQ(list.rowCount(), 0);
    ASSERT_EQ(list.columnCount(), 2);
    EXPECT_EQ(list.columns[1].name, QStringLiteral("名称"));
}

TEST_F(LoadPickListTest, RefusedStatementsThrow)
{
    for (const char* sql : { "select 不存在 from 样品", "select 编号 from 样品 order by 编号 order by 名称", "" })
        EXPECT_THROW(
            selection::loadPickList(testsupport::session().connectionString(), QString::fromUtf8(sql)), db::DbError)
            << sql;
}

TEST_F(LoadPickListTest, TheListsConnectionOnlyReads)
{
    EXPECT_THROW(selection::loadPickList(testsupport::session().connectionString(), QStringLiteral("delete from 样品")),
        db::DbError);
    EXPECT_EQ(db::scalar(db(), QStringLiteral("select count(*) from 样品"))->toInt(), 2);
}

TEST_F(LoadPickListTest, ReadsWhileTheSharedConnectionIsWritingAndHoldsNoLockAfterwards)
{
    {
        db::Transaction writing(db());
        db::exec(db(), QStringLiteral("INSERT INTO 样品 (编号, 名称) VALUES (3, '未提交')"));
        const selection::PickList list = selection::loadPickList(
            testsupport::session().connectionString(), QStringLiteral("select 编号 from 样品"));
        EXPECT_EQ(list.rowCount(), 2);
        writing.commit();
    }
    db::Transaction next(db());
    db::exec(db(), QStringLiteral("DELETE FROM 样品 WHERE 编号 = 3"));
    EXPECT_NO_THROW(next.commit());
}

} // namespace
