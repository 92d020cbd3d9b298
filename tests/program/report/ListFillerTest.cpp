// Filling a grid's texts from a statement (report::fillGrid): each column kind's texts, NULL as no
// characters, texts repeated down a column shared, the row hook, and the bound from the rowids.

#include "report/ListFiller.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/Database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace report;

class ListFillerTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    db::Database database { folder.path() + QStringLiteral("/list.db"), db::databaseKey() };

    void SetUp() override
    {
        database.execute(QStringLiteral("CREATE TABLE 列表 (名称 TEXT, 数值, 单价 INTEGER, 数量 INTEGER);"
                                        "INSERT INTO 列表 (rowid, 名称, 数值, 单价, 数量) VALUES"
                                        " (3, '螺丝', 12, 25000, 30000), (9, '螺丝', 'x', NULL, 10000),"
                                        " (10, NULL, NULL, -15000, 20000), (40, '😀', 2.5, 1, 10000)"));
    }
};

TEST_F(ListFillerTest, EachKindReadsItsFieldsAndNullIsEmpty)
{
    db::Statement query
        = database.prepare(QStringLiteral("SELECT 名称, 数值, 单价, 单价, 数量, rowid FROM 列表 ORDER BY rowid"));
    GridTexts cells;
    std::vector<qint64> keys;
    std::vector<qsizetype> firsts;
    fillGrid(query,
        { { FillKind::Text }, { FillKind::Shown }, { FillKind::Decimal }, { FillKind::DecimalProduct, false } },
        rowBound(database, QStringLiteral("列表")), cells, [&](qsizetype first, int field) {
            firsts.push_back(first);
            keys.push_back(query.columnInt64(field));
        });
    EXPECT_EQ(cells.mid(0, 16),
        (QStringList {
            "螺丝", "12", "2.5", "7.5", "螺丝", "x", "", "", "", "", "-1.5", "-3", "😀", "2.5", "0.0001", "0.0001" }));
    EXPECT_EQ(keys, (std::vector<qint64> { 3, 9, 10, 40 }));
    EXPECT_EQ(firsts, (std::vector<qsizetype> { 0, 4, 8, 12 }));
    // The name repeated on the next line shares its characters; NULL has none.
    EXPECT_EQ(cells.spans()[4].offset, cells.spans()[0].offset);
    EXPECT_EQ(cells.spans()[8].size, 0u);
    // The spans keep room for a heading row in front of them.
    EXPECT_GE(cells.spans().capacity(), cells.spans().size() + 4);
}

TEST_F(ListFillerTest, TheBoundIsTheLargestRowidWithinItsCap)
{
    EXPECT_EQ(rowBound(database, QStringLiteral("列表")), 40);
    database.execute(QStringLiteral("DELETE FROM 列表"));
    EXPECT_EQ(rowBound(database, QStringLiteral("列表")), 0);
    database.execute(QStringLiteral("INSERT INTO 列表 (rowid) VALUES (9000000000)"));
    EXPECT_EQ(rowBound(database, QStringLiteral("列表")), MostExpectedRows);
}

TEST_F(ListFillerTest, TheRowHookMayRewriteOrDropTheRow)
{
    db::Statement query = database.prepare(QStringLiteral("SELECT 名称, 单价 FROM 列表 ORDER BY rowid"));
    GridTexts cells;
    fillGrid(query, { { FillKind::Text }, { FillKind::Decimal } }, 0, cells, [&](qsizetype first, int) {
        if (cells.view(first).isEmpty())
            cells.truncate(first);
        else if (cells.view(first) == u"😀")
            cells.replace(first, u"笑脸");
    });
    EXPECT_EQ(cells.mid(0, 10), (QStringList { "螺丝", "2.5", "螺丝", "", "笑脸", "0.0001" }));
}

} // namespace
