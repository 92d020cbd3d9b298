// A change or deletion in place in the goods grid, the category grid or a register grid, of a row another program has
// changed, deleted, or changed and changed back since the grid listed it: the row stays one row,
// the other program's change is kept, and the shop is told so; the grid then shows the rows as they
// are now. "The other program" is a second connection on the same file.
#include "platform/db/AppDatabase.h"
#include "warehouse/masterdata/Goods.h"
#include "warehouse/masterdata/Registers.h"
#include "warehouse/pages/EditableGrid.h"
#include "warehouse/pages/WarehouseWindowFixture.h"

#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <tuple>

namespace {

using warehouse::Register;

const QString RefusalText = QStringLiteral("这条记录已被另一个程序修改或删除，请重新打开后再修改");
const QString OurName = QStringLiteral("我方改的名称");
const QString TheirText = QStringLiteral("他方改的");

enum class Grid { Goods, Categories, Handlers, Suppliers };
enum class Other { Changed, Deleted, ChangedBack };
enum class Ours { Change, Delete };

void PrintTo(Grid grid, std::ostream* out)
{
    *out << (grid == Grid::Goods       ? "Goods"
            : grid == Grid::Categories ? "Categories"
            : grid == Grid::Handlers   ? "Handlers"
                                       : "Suppliers");
}
void PrintTo(Other other, std::ostream* out)
{
    *out << (other == Other::Changed ? "Changed" : other == Other::Deleted ? "Deleted" : "ChangedBack");
}
void PrintTo(Ours ours, std::ostream* out) { *out << (ours == Ours::Change ? "Change" : "Delete"); }

// Where each grid keeps its rows: the table, the grid's name on its page, the column this window
// changes (the grid's second) and the one the other program changes (at `otherPosition`; the same
// one in the category grid, which has no other), and the key column.
struct GridShape {
    QString table;
    const char* gridName;
    QString nameColumn;
    QString otherColumn;
    int otherPosition;
    QString keyColumn = QStringLiteral("编号");
};

GridShape shapeOf(Grid grid)
{
    switch (grid) {
    case Grid::Goods:
        return { QStringLiteral("货物信息"), "DataGrid2新货物", QStringLiteral("货物名称"), QStringLiteral("货物规格"),
            3 };
    case Grid::Categories:
        return { QStringLiteral("货物类别"), "DataGrid1新货物", QStringLiteral("备注"), QStringLiteral("备注"), 1,
            QStringLiteral("类别名称") };
    case Grid::Handlers:
        return { QStringLiteral("经办人"), "DataGrid1经办人", QStringLiteral("部门名称"), QStringLiteral("联系人"), 2 };
    case Grid::Suppliers:
        return { QStringLiteral("供应商"), "DataGrid1供应商", QStringLiteral("供应商名称"), QStringLiteral("联系人"),
            2 };
    }
    return {};
}

using Case = std::tuple<Grid, Other, Ours>;

class GridRowChangedByAnotherProgramTest : public warehousetest::WarehouseWindowFixture,
                                           public ::testing::WithParamInterface<Case> {
protected:
    // Two rows, 1 before 2; the goods with limits of four places and the safety-stock flag, which
    // the grid shows as other texts than the stored values.
    void seed(Grid grid)
    {
        if (grid == Grid::Goods) {
            for (const char* code : { "1", "2" }) {
                warehouse::NewGoods goods;
                goods.code = QString::fromUtf8(code);
                goods.name = QStringLiteral("螺丝");
                goods.specification = QStringLiteral("M4");
                goods.unit = QStringLiteral("个");
                goods.reorderPoint = QStringLiteral("2.5");
                goods.minimum = QStringLiteral("1.25");
                goods.maximum = QStringLiteral("100.0001");
                goods.safetyStock = true;
                warehouse::addGoods(db(), goods);
            }
            return;
        }
        if (grid == Grid::Categories) {
            for (const char* name : { "1", "2" })
                warehouse::addGoodsCategory(db(), QString::fromUtf8(name), QStringLiteral("M4"));
            return;
        }
        const Register which = grid == Grid::Handlers ? Register::Handler : Register::Supplier;
        for (const char* key : { "1", "2" }) {
            warehouse::addRegisterEntry(db(), which,
                { QString::fromUtf8(key), QStringLiteral("名称"), QStringLiteral("M4"), QStringLiteral("010-1"),
                    QStringLiteral("139"), QStringLiteral("北京"), QString() });
        }
    }

    void otherSets(db::Database& other, const GridShape& shape, const QString& text)
    {
        db::exec(other,
            QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = '1'").arg(shape.table, shape.otherColumn, shape.keyColumn),
            { text });
    }

    // Every stored row as key|name|the other program's column, by key.
    QStringList stored(const GridShape& shape)
    {
        QStringList rows;
        db::Statement query = db().prepare(QStringLiteral("SELECT %4, %1, %2 FROM %3 ORDER BY %4")
                                               .arg(shape.nameColumn, shape.otherColumn, shape.table, shape.keyColumn));
        while (query.step())
            rows << query.columnText(0) + QLatin1Char('|') + query.columnText(1) + QLatin1Char('|')
                    + query.columnText(2);
        return rows;
    }

    static QStringList listed(warehouse::EditableGrid* grid, int otherColumn)
    {
        QStringList rows;
        for (int row = 0; row < grid->rows()->storedRowCount(); ++row) {
            const QStringList texts = grid->rows()->rowTexts(row);
            rows << texts.value(0) + QLatin1Char('|') + texts.value(1) + QLatin1Char('|') + texts.value(otherColumn);
        }
        rows.sort();
        return rows;
    }
};

TEST_P(GridRowChangedByAnotherProgramTest, TheRowStaysOneRowAndTheOtherProgramsChangeIsKept)
{
    const auto [grid, other, ours] = GetParam();
    const GridShape shape = shapeOf(grid);
    seed(grid);
    frmMain& main = openWindow();
    const bool goodsPage = grid == Grid::Goods || grid == Grid::Categories;
    QWidget* page = goodsPage ? static_cast<QWidget*>(main.goodsPage) : main.registersPage;
    if (goodsPage) {
        main.SSTab1->setCurrentIndex(2);
    } else {
        main.SSTab1->setCurrentIndex(3);
        control<QRadioButton>(page, grid == Grid::Handlers ? "XPRadioButton1_1" : "XPRadioButton1_2")->click();
    }
    auto* view = control<warehouse::EditableGrid>(page, QString::fromUtf8(shape.gridName));
    ASSERT_EQ(view->rows()->storedRowCount(), 2);
    ASSERT_EQ(view->rows()->rowTexts(0).value(0), QStringLiteral("1"));
    view->setCurrentIndex(view->rows()->index(0, 1));
    const QString second = stored(shape).value(1);
    const QString first = stored(shape).value(0);

    {
        const std::unique_ptr<db::Database> connection = db::openOtherConnection(db().path());
        switch (other) {
        case Other::Changed:
            otherSets(*connection, shape, TheirText);
            break;
        case Other::Deleted:
            db::exec(*connection, QStringLiteral("DELETE FROM %1 WHERE %2 = '1'").arg(shape.table, shape.keyColumn));
            break;
        case Other::ChangedBack:
            otherSets(*connection, shape, TheirText);
            otherSets(*connection, shape, QStringLiteral("M4"));
            break;
        }
    }

    if (ours == Ours::Change) {
        view->rows()->setText(0, 1, OurName);
        // The shop stores an edited row by moving on to another.
        view->setCurrentIndex(view->rows()->index(1, 1));
    } else {
        view->deleteCurrentRow();
    }

    // A row changed and changed back is as the grid listed it: the change or deletion goes ahead.
    // Where this window and the other program change one column, both texts show its value.
    const bool oneColumn = shape.nameColumn == shape.otherColumn;
    QStringList expected { second };
    if (other == Other::Changed)
        expected << (oneColumn ? QStringLiteral("1") : first.section(QLatin1Char('|'), 0, 1)) + QLatin1Char('|')
                + (oneColumn ? TheirText + QLatin1Char('|') : QString()) + TheirText;
    else if (other == Other::ChangedBack && ours == Ours::Change)
        expected << QStringLiteral("1|%1|%2").arg(OurName, oneColumn ? OurName : QStringLiteral("M4"));
    expected.sort();
    EXPECT_EQ(stored(shape), expected);
    EXPECT_FALSE(db().inTransaction());
    if (other == Other::ChangedBack) {
        EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
        return;
    }
    // Refused, nothing written; the shop is told, and told nothing else; the grid shows the rows
    // as they are now.
    ASSERT_EQ(dialogs.messages.size(), 1u) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(dialogs.messages[0].text, RefusalText);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Exclamation);
    EXPECT_EQ(listed(view, shape.otherPosition), expected);
}

// A row stored from the grid is then as the grid shows it ("1.50" as "1.5"): its next change is
// no change of another program's, and stores.
TEST_F(GridRowChangedByAnotherProgramTest, ARowStoredFromTheGridTakesItsNextChange)
{
    seed(Grid::Goods);
    frmMain& main = openWindow();
    main.SSTab1->setCurrentIndex(2);
    auto* view = control<warehouse::EditableGrid>(main.goodsPage, QStringLiteral("DataGrid2新货物"));
    ASSERT_EQ(view->rows()->storedRowCount(), 2);
    view->setCurrentIndex(view->rows()->index(0, 6));
    view->rows()->setText(0, 6, QStringLiteral("1.50"));
    // Each edit is stored as the shop stores it: by moving on to another row.
    view->setCurrentIndex(view->rows()->index(1, 6));
    ASSERT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(view->rows()->rowTexts(0).value(6), QStringLiteral("1.5"));
    view->setCurrentIndex(view->rows()->index(0, 1));
    view->rows()->setText(0, 1, OurName);
    view->setCurrentIndex(view->rows()->index(1, 1));
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(stored(shapeOf(Grid::Goods)).value(0), QStringLiteral("1|%1|M4").arg(OurName));
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT 最低限量 FROM 货物信息 WHERE 编号 = '1'"))->toLongLong(), 15000);
}

// 更换类别 gives the goods listed the category chosen, only while the goods is as listed.
class CategoryChangeByAnotherProgramTest : public GridRowChangedByAnotherProgramTest { };

TEST_P(CategoryChangeByAnotherProgramTest, TheGoodsTakesTheCategoryOnlyAsListed)
{
    const Other other = std::get<1>(GetParam());
    const GridShape shape = shapeOf(Grid::Goods);
    seed(Grid::Goods);
    warehouse::addGoodsCategory(db(), QStringLiteral("五金"), {});
    frmMain& main = openWindow();
    main.SSTab1->setCurrentIndex(2);
    auto* goods = control<warehouse::EditableGrid>(main.goodsPage, QStringLiteral("DataGrid2新货物"));
    auto* categories = control<warehouse::EditableGrid>(main.goodsPage, QStringLiteral("DataGrid1新货物"));
    ASSERT_EQ(goods->rows()->storedRowCount(), 2);
    ASSERT_EQ(categories->rows()->storedRowCount(), 1);
    goods->setCurrentIndex(goods->rows()->index(0, 1));
    categories->setCurrentIndex(categories->rows()->index(0, 0));
    {
        const std::unique_ptr<db::Database> connection = db::openOtherConnection(db().path());
        switch (other) {
        case Other::Changed:
            otherSets(*connection, shape, TheirText);
            break;
        case Other::Deleted:
            db::exec(*connection, QStringLiteral("DELETE FROM 货物信息 WHERE 编号 = '1'"));
            break;
        case Other::ChangedBack:
            otherSets(*connection, shape, TheirText);
            otherSets(*connection, shape, QStringLiteral("M4"));
            break;
        }
    }
    control<QPushButton>(main.goodsPage, "更换类别")->click();

    // Every goods as code|category|specification.
    QStringList stored;
    db::Statement query = db().prepare(QStringLiteral("SELECT 编号, 货物类别, 货物规格 FROM 货物信息 ORDER BY 编号"));
    while (query.step())
        stored << query.columnText(0) + QLatin1Char('|') + query.columnText(1) + QLatin1Char('|') + query.columnText(2);
    QStringList expected;
    if (other == Other::Changed)
        expected << QStringLiteral("1||") + TheirText;
    else if (other == Other::ChangedBack)
        expected << QStringLiteral("1|五金|M4");
    expected << QStringLiteral("2||M4");
    EXPECT_EQ(stored, expected);
    EXPECT_FALSE(db().inTransaction());
    if (other == Other::ChangedBack) {
        EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
        return;
    }
    ASSERT_EQ(dialogs.messages.size(), 1u) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(dialogs.messages[0].text, RefusalText);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Exclamation);
    // The grid shows the goods as they are now.
    EXPECT_EQ(goods->rows()->storedRowCount(), other == Other::Deleted ? 1 : 2);
    EXPECT_EQ(goods->rows()->rowTexts(0).value(3), other == Other::Deleted ? QStringLiteral("M4") : TheirText);
}

// 删除仓库 deletes the warehouse listed only while it is as listed.
class WarehouseDeletionByAnotherProgramTest : public GridRowChangedByAnotherProgramTest { };

TEST_P(WarehouseDeletionByAnotherProgramTest, TheWarehouseGoesOnlyAsListed)
{
    const Other other = std::get<1>(GetParam());
    for (const int id : { 11, 12 }) {
        db::exec(db(), QStringLiteral("INSERT INTO 仓库 (编号, 仓库名称, 仓库地点) VALUES (?, ?, '北京')"),
            { id, QStringLiteral("库%1").arg(id) });
    }
    frmMain& main = openWindow();
    main.SSTab1->setCurrentIndex(3);
    control<QRadioButton>(main.registersPage, "XPRadioButton1_0")->click();
    auto* view = control<warehouse::EditableGrid>(main.registersPage, QStringLiteral("DataGrid1仓库"));
    int row = 0;
    while (row < view->rows()->storedRowCount() && view->rows()->rowTexts(row).value(0) != QStringLiteral("11"))
        ++row;
    ASSERT_LT(row, view->rows()->storedRowCount());
    view->setCurrentIndex(view->rows()->index(row, 2));
    {
        const std::unique_ptr<db::Database> connection = db::openOtherConnection(db().path());
        const QString update = QStringLiteral("UPDATE 仓库 SET 仓库地点 = ? WHERE 编号 = 11");
        switch (other) {
        case Other::Changed:
            db::exec(*connection, update, { TheirText });
            break;
        case Other::Deleted:
            db::exec(*connection, QStringLiteral("DELETE FROM 仓库 WHERE 编号 = 11"));
            break;
        case Other::ChangedBack:
            db::exec(*connection, update, { TheirText });
            db::exec(*connection, update, { QStringLiteral("北京") });
            break;
        }
    }
    const qsizetype before = dialogs.messages.size();
    control<QPushButton>(main.registersPage, "删除仓库仓库")->click();

    const auto place = db::scalar(db(), QStringLiteral("SELECT 仓库地点 FROM 仓库 WHERE 编号 = 11"));
    EXPECT_FALSE(db().inTransaction());
    if (other == Other::ChangedBack) {
        EXPECT_FALSE(place.has_value());
        EXPECT_EQ(dialogs.messages.size(), static_cast<size_t>(before))
            << dialogs.texts().join(QLatin1Char('\n')).toStdString();
        return;
    }
    if (other == Other::Changed) {
        ASSERT_TRUE(place.has_value());
        EXPECT_EQ(place->toString(), TheirText);
    }
    ASSERT_EQ(dialogs.messages.size(), static_cast<size_t>(before) + 1)
        << dialogs.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(dialogs.messages.back().text, RefusalText);
    EXPECT_EQ(dialogs.messages.back().title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.messages.back().icon, ui::Icon::Exclamation);
    EXPECT_TRUE(db::scalar(db(), QStringLiteral("SELECT 1 FROM 仓库 WHERE 编号 = 12")).has_value());
}

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    const auto [grid, other, ours] = info.param;
    return ::testing::PrintToString(grid) + ::testing::PrintToString(other) + ::testing::PrintToString(ours);
}

INSTANTIATE_TEST_SUITE_P(Grids, GridRowChangedByAnotherProgramTest,
    ::testing::Combine(::testing::Values(Grid::Goods, Grid::Categories, Grid::Handlers, Grid::Suppliers),
        ::testing::Values(Other::Changed, Other::Deleted, Other::ChangedBack),
        ::testing::Values(Ours::Change, Ours::Delete)),
    caseName);

INSTANTIATE_TEST_SUITE_P(Grids, CategoryChangeByAnotherProgramTest,
    ::testing::Combine(::testing::Values(Grid::Goods),
        ::testing::Values(Other::Changed, Other::Deleted, Other::ChangedBack), ::testing::Values(Ours::Change)),
    caseName);

std::string otherName(const ::testing::TestParamInfo<Case>& info)
{
    return ::testing::PrintToString(std::get<1>(info.param));
}

// The warehouse grid is not one of the grids above: only the other program's part varies.
INSTANTIATE_TEST_SUITE_P(Grids, WarehouseDeletionByAnotherProgramTest,
    ::testing::Combine(::testing::Values(Grid::Handlers),
        ::testing::Values(Other::Changed, Other::Deleted, Other::ChangedBack), ::testing::Values(Ours::Delete)),
    otherName);

} // namespace
