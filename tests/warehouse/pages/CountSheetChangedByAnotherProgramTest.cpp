// Saving or confirming a count sheet whose rows another program has counted, changed, deleted, or
// changed and changed back since the sheet was listed: a goods keeps one count row, the other
// program's count is kept, and the shop is told so; the sheet then shows the rows as they are now.
// "The other program" is a second connection on the same file.
#include "platform/Decimal.h"
#include "platform/db/AppDatabase.h"
#include "report/FlexGrid.h"
#include "warehouse/WarehouseTestData.h"
#include "warehouse/pages/WarehouseWindowFixture.h"
#include "warehouse/stock/StockCount.h"
#include "warehouse/stock/StockTestData.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <tuple>

namespace {

const QString RefusalText = QStringLiteral("这条记录已被另一个程序修改或删除，请重新打开后再修改");

enum class Other { Changed, Deleted, ChangedBack, Counted, GoodsDeleted, WarehouseDeleted };
enum class Ours { Save, Confirm };

void PrintTo(Other other, std::ostream* out)
{
    static const char* const names[]
        = { "Changed", "Deleted", "ChangedBack", "Counted", "GoodsDeleted", "WarehouseDeleted" };
    *out << names[int(other)];
}
void PrintTo(Ours ours, std::ostream* out) { *out << (ours == Ours::Save ? "Save" : "Confirm"); }

using Case = std::tuple<Other, Ours>;

// The stock fixture's goods A001, A002, B001, B002; A001 has a count row in 一号库 (opening 3, no
// count). 四号库 has no stock and no count rows, so another program may delete it.
class CountSheetChangedByAnotherProgramTest : public warehousetest::WarehouseWindowFixture,
                                              public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        WarehouseWindowFixture::SetUp();
        stocktest::fillStock(db());
        stocktest::addWarehouse(db(), 4, QStringLiteral("四号库"));
        warehousetest::addOpeningRow(
            db(), { .goods = QStringLiteral("A001"), .warehouse = 1, .opening = stocktest::units("3") });
    }

    // What the other program does, on its own connection.
    void otherProgram(Other other)
    {
        const std::unique_ptr<db::Database> connection = db::openOtherConnection(db().path());
        const QString count = QStringLiteral("UPDATE 期初数 SET 实盘数量 = ?, 盘点人 = ? WHERE 货物编号 = 'A001'");
        switch (other) {
        case Other::Changed:
            db::exec(*connection, count, { stocktest::units("4"), QStringLiteral("李四") });
            break;
        case Other::Deleted:
            db::exec(*connection, QStringLiteral("DELETE FROM 期初数 WHERE 货物编号 = 'A001'"));
            break;
        case Other::ChangedBack: {
            db::Statement row
                = connection->prepare(QStringLiteral("SELECT 实盘数量, 盘点人 FROM 期初数 WHERE 货物编号 = 'A001'"));
            ASSERT_TRUE(row.step());
            const QVariantList before { row.columnValue(0), row.columnValue(1) };
            db::exec(*connection, count, { stocktest::units("4"), QStringLiteral("李四") });
            db::exec(*connection, count, before);
            break;
        }
        case Other::Counted:
            warehousetest::addOpeningRow(*connection,
                { .goods = QStringLiteral("A002"),
                    .warehouse = 1,
                    .counted = stocktest::units("7"),
                    .thisCount = QStringLiteral("2026-06-29"),
                    .counter = QStringLiteral("李四") });
            break;
        case Other::GoodsDeleted:
            // As deleting a goods does: its count rows go with it (B001 has none).
            db::exec(*connection, QStringLiteral("DELETE FROM 货物信息 WHERE 编号 = 'B001'"));
            db::exec(*connection, QStringLiteral("DELETE FROM 期初数 WHERE 货物编号 = 'B001'"));
            break;
        case Other::WarehouseDeleted:
            db::exec(*connection, QStringLiteral("DELETE FROM 仓库 WHERE 编号 = 4"));
            db::exec(*connection, QStringLiteral("DELETE FROM 期初数 WHERE 仓库编号 = 4"));
            break;
        }
    }

    // Every count row as goods/warehouse/opening/count/this count's date/counter, "null" for a NULL
    // figure.
    QStringList stored()
    {
        QStringList rows;
        db::Statement row = db().prepare(QStringLiteral("SELECT 货物编号, 仓库编号, 期初数量, 实盘数量, 现在盘点时间, "
                                                        "盘点人 FROM 期初数 ORDER BY 货物编号, 仓库编号"));
        while (row.step()) {
            const auto figure = [&](int column) {
                return row.isNull(column) ? QStringLiteral("null")
                                          : platform::Decimal::fromUnits(row.columnInt64(column)).toString();
            };
            rows << QStringList { row.columnText(0), row.columnText(1), figure(2), figure(3), row.columnText(4),
                row.columnText(5) }
                        .join(QLatin1Char('/'));
        }
        return rows;
    }

    // The sheet's data rows as the page shows them.
    static QStringList shown(const report::FlexGrid* grid)
    {
        QStringList rows;
        for (int row = 1; row < grid->rows(); ++row) {
            QStringList cells;
            for (int col = 0; col < grid->cols(); ++col)
                cells << grid->textMatrix(row, col);
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    // The sheet of the warehouse as it is stored now.
    QStringList listed(qint64 warehouseId)
    {
        const warehouse::StockList list = warehouse::countSheetList(db(), warehouseId, {}).list;
        QStringList rows;
        for (int row = 0; row < list.rowCount(); ++row)
            rows << list.row(row).join(QLatin1Char('|'));
        return rows;
    }
};

TEST_P(CountSheetChangedByAnotherProgramTest, EachGoodsKeepsOneCountAndTheOtherProgramsCountIsKept)
{
    const auto [other, ours] = GetParam();
    const bool fourth = other == Other::WarehouseDeleted;
    const qint64 warehouseId = fourth ? 4 : 1;
    frmMain& main = openWindow();
    main.countPage->CountToday = [] { return QDate(2026, 6, 30); };
    main.SSTab1->setCurrentIndex(5);
    QWidget* page = main.countPage;
    control<QComboBox>(page, "DataCombo2")
        ->setCurrentText(fourth ? QStringLiteral("四号库") : QStringLiteral("一号库"));
    control<QPushButton>(page, "XPBut盘点查询")->click();
    auto* grid = control<report::FlexGrid>(page, "MSFGrid2");
    ASSERT_EQ(grid->rows(), 5);
    // The shop counts A001, the sheet's first goods.
    control<QLineEdit>(page, "Text盘点人")->setText(QStringLiteral("张三"));
    grid->setRow(1);
    grid->setCol(warehouse::CountColumn);
    QTest::keyClick(grid, Qt::Key_Return);
    control<QLineEdit>(page, "FillInText")->setText(QStringLiteral("12.5"));
    QTest::keyClick(control<QLineEdit>(page, "FillInText"), Qt::Key_Return);
    ASSERT_EQ(grid->textMatrix(1, warehouse::CountColumn), QStringLiteral("12.5"));
    ASSERT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();

    otherProgram(other);
    const QStringList theirs = stored();
    control<QPushButton>(page, ours == Ours::Save ? "XPBut暂存数据" : "XPBut期初数设定")->click();
    EXPECT_FALSE(db().inTransaction());

    // A confirmation asks first.
    const size_t asked = ours == Ours::Confirm ? 1 : 0;
    ASSERT_EQ(dialogs.messages.size(), asked + 1) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
    if (other == Other::ChangedBack) {
        // The row is as the sheet listed it: the count goes ahead.
        EXPECT_EQ(dialogs.messages.back().text,
            ours == Ours::Save ? QStringLiteral("暂存实盘数据成功！")
                               : QStringLiteral("您所选的 一号库 仓库，本期已实盘完成！"));
        EXPECT_EQ(stored().value(0), QStringLiteral("A001/1/3/12.5/2026-06-30/张三"));
        EXPECT_EQ(stored().size(), 4);
        return;
    }
    // Refused, nothing written: the other program's change stands; the shop is told, and told
    // nothing else; the sheet shows the rows as they are now.
    EXPECT_EQ(stored(), theirs);
    EXPECT_EQ(dialogs.messages.back().text, RefusalText);
    EXPECT_EQ(dialogs.messages.back().title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.messages.back().icon, ui::Icon::Exclamation);
    EXPECT_EQ(shown(grid), listed(warehouseId));
    if (fourth)
        return;

    // The sheet shown again is the sheet as stored: saving it stores it, the other program's
    // count with it.
    control<QPushButton>(page, "XPBut暂存数据")->click();
    EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("暂存实盘数据成功！"));
    const QStringList after = stored();
    EXPECT_EQ(after.size(), other == Other::GoodsDeleted ? 3 : 4) << after.join(QLatin1Char('\n')).toStdString();
    const QString kept = other == Other::Changed ? QStringLiteral("A001/1/3/4//李四")
        : other == Other::Counted                ? QStringLiteral("A002/1/null/7/2026-06-29/李四")
                                                 : QString();
    if (!kept.isEmpty()) {
        EXPECT_TRUE(after.contains(kept)) << after.join(QLatin1Char('\n')).toStdString();
    }
}

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return ::testing::PrintToString(std::get<0>(info.param)) + ::testing::PrintToString(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(CountSheet, CountSheetChangedByAnotherProgramTest,
    ::testing::Combine(::testing::Values(Other::Changed, Other::Deleted, Other::ChangedBack, Other::Counted,
                           Other::GoodsDeleted, Other::WarehouseDeleted),
        ::testing::Values(Ours::Save, Ours::Confirm)),
    caseName);

} // namespace
