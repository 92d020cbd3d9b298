// The stock page: the default warehouse's stock, the list's choices, refusals, history, export.
#include "platform/DataFolder.h"
#include "platform/FolderFiles.h"
#include "platform/GbkText.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/Backups.h"
#include "platform/db/Settings.h"
#include "report/FlexGrid.h"
#include "report/PrinterSource.h"
#include "report/ReportTestSupport.h"
#include "report/frm_PrinterConfig.h"
#include "support/AppFixture.h"
#include "support/PlantedNames.h"
#include "support/Today.h"
#include "warehouse/pages/WarehouseWindowFixture.h"
#include "warehouse/stock/StockTestData.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Flattens the grid into one string per row, row 0 being the heading, with the cells joined by
// '|'. Comparing the whole list therefore checks row order, column count and text at once. An
// empty cell shows as two bars side by side, as in "A002|扳手|工具||个", and tests that only care about
// the goods drop the heading with mid(1).
QStringList gridRows(const report::FlexGrid* grid)
{
    QStringList out;
    for (int r = 0; r < grid->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid->cols(); ++c)
            cells << grid->textMatrix(r, c);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Returns a marker for a file that cannot be opened, so a missing export can't be mistaken for an
// empty one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Runs the stock page inside the real window over a filled database. The data goes in before
// open() makes the window, so whatever the load step must see (extra warehouses, the default name,
// a backup) has to be written before open() or openOn().
class StockPageTest : public warehousetest::WarehouseWindowFixture {
protected:
    void SetUp() override
    {
        // The base goes first: it prepares the session and database used below, and its own
        // sign-in would otherwise overwrite this one.
        WarehouseWindowFixture::SetUp();
        // Only the name changes here. The rights are read back from the session and passed on, so
        // the advanced rights given by the base stay in force.
        testsupport::session().signIn(QStringLiteral("admin"), testsupport::session().userRights());
        stocktest::fillStock(db());
    }
    // This fixed day reaches only the load step. Exports and printed titles are checked against
    // the real date, which is why those tests use daysAround.
    frmMain& open() { return openWindow(QDate(2026, 12, 1)); }
    // Puts a name in the warehouse box as if it were typed. The name need not be in the list:
    // tests pass an empty one to reach the refusals. No activated signal is sent, so nothing that
    // waits for the operator's choice from the list runs.
    frmMain& openOn(const QString& warehouseName)
    {
        frmMain& w = open();
        control<QComboBox>(w.stockPage, "DataCombo1")->setCurrentText(warehouseName);
        return w;
    }
    // A backup in which 一号库 is warehouse 7 and warehouse 1 is another one.
    static QString makeBackup()
    {
        // The bare file name is returned, without its folder, because that is the form
        // historyDatabaseFile() is compared with.
        const QString name = QStringLiteral("VezAZ2026120110.db");
        auto backup = db::openDatabase(platform::dataSubFolder(db::BackupFolderName) + QLatin1Char('/') + name);
        // Number 1 belongs to 一号库 in the live data but to 旧库 here. A page that carried the live
        // number into the backup would list A002 with 1 in stock; one that looks the name up again
        // finds warehouse 7 and A001 with 11.
        stocktest::addWarehouse(*backup, 1, QStringLiteral("旧库"));
        stocktest::addWarehouse(*backup, 7, QStringLiteral("一号库"));
        // The name differs from the live 螺丝刀, so a listed row shows which database it was read
        // from.
        stocktest::addGoods(*backup, QStringLiteral("A001"), QStringLiteral("旧螺丝刀"), QStringLiteral("工具"),
            QStringLiteral("10mm"), QStringLiteral("把"), "5", "3", "20", true);
        stocktest::addGoods(*backup, QStringLiteral("A002"), QStringLiteral("扳手"), QStringLiteral("工具"), QVariant(),
            QStringLiteral("个"), "4", "2", "10", true);
        stocktest::addStock(*backup, QStringLiteral("A001"), 7, "11");
        // A002 is stocked only in 旧库, which makes it the one article the zero-stock alert must
        // find lacking in 一号库.
        stocktest::addStock(*backup, QStringLiteral("A002"), 1, "1");
        return name;
    }
};

TEST_F(StockPageTest, WindowOpensOnTheDefaultWarehousesStock)
{
    // Entry 98 of Basic_User holds the default warehouse by name, not by number. It is written
    // before the window opens because the opening list depends on it.
    db::replaceSetting(db(), db::SettingsTable::Basic_User, QStringLiteral("98"), QStringLiteral("一号库"));
    frmMain& w = open();
    EXPECT_EQ(w.SSTab1->currentIndex(), 0);
    // Goods that 一号库 does not stock, such as B001, are left out of this list, unlike in the
    // totals. A002 has no specification and shows an empty cell.
    EXPECT_EQ(gridRows(control<report::FlexGrid>(w.stockPage, "MSFGrid1")),
        (QStringList { "货物编号|货物名称|货物类别|货物规格|计量单位|库存数量|最低限量|最高限量|存放仓库",
            "A001|螺丝刀|工具|10mm|把|3|3|20|一号库", "A002|扳手|工具||个|2|2|10|一号库",
            "B002|O'Brien胶|耗材|5_m|支|9|1|8|一号库" }));
    EXPECT_EQ(control<report::FlexGrid>(w.stockPage, "MSFGrid1")->colWidth(8), 3500);
    EXPECT_EQ(control<report::FlexGrid>(w.stockPage, "MSFGrid1")->cellAlignment(2, 5), report::flexAlignCenterCenter);
    EXPECT_EQ(control<report::FlexGrid>(w.stockPage, "MSFGrid1")->cellAlignment(0, 0), report::flexAlignCenterCenter);
    EXPECT_EQ(w.warehouseSelection().id(), QStringLiteral("1"));
    EXPECT_EQ(control<QComboBox>(w.stockPage, "T库存数量")->currentText(), QStringLiteral("无限制"));
    EXPECT_EQ(control<QComboBox>(w.stockPage, "DataCombo1")->count(), 3);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(QFileInfo(db::backupFolderPath()).isDir());
    // The record set is optional, so the test stops here rather than read an absent one on the
    // next line.
    ASSERT_TRUE(w.stockPage->stockRecords().recordset.has_value());
    // Five records stand against three goods in the grid, so the two must not be taken for the
    // same list.
    EXPECT_EQ(w.stockPage->stockRecords().recordset->records.size(), 5u);

    // Showing the page again lists warehouses registered meanwhile and keeps the name shown.
    stocktest::addWarehouse(db(), 4, QStringLiteral("四号库"));
    // Moves the comparison off its opening value; otherwise the check for 无限制 below would pass
    // even if showing the page again reset nothing.
    control<QComboBox>(w.stockPage, "T库存数量")->setCurrentText(QStringLiteral(">"));
    // The page has to be left first: setting the tab index it already has would change nothing.
    w.SSTab1->setCurrentIndex(3);
    w.SSTab1->setCurrentIndex(0);
    EXPECT_EQ(control<QComboBox>(w.stockPage, "DataCombo1")->count(), 4);
    EXPECT_EQ(control<QComboBox>(w.stockPage, "DataCombo1")->currentText(), QStringLiteral("一号库"));
    EXPECT_EQ(control<QComboBox>(w.stockPage, "T库存数量")->currentText(), QStringLiteral("无限制"));
}

TEST_F(StockPageTest, NameBoxAndChoicesDecideTheList)
{
    frmMain& w = openOn(QStringLiteral("二号库"));
    // setChecked() sends no clicked signal, so the list is only rebuilt by the query button that
    // follows.
    control<QRadioButton>(w.stockPage, "XPRadioBut总库")->setChecked(true);
    control<QPushButton>(w.stockPage, "执行查询")->click();
    // The heading and four goods. The third of them has a total of 0, so goods without stock stay
    // in the totals.
    EXPECT_EQ(control<report::FlexGrid>(w.stockPage, "MSFGrid1")->rows(), 5);
    EXPECT_EQ(control<report::FlexGrid>(w.stockPage, "MSFGrid1")->textMatrix(0, 5), QStringLiteral("库存总量"));
    EXPECT_EQ(control<report::FlexGrid>(w.stockPage, "MSFGrid1")->textMatrix(3, 5), QStringLiteral("0"));
    EXPECT_EQ(w.warehouseSelection().id(), QString()); // the totals name no warehouse

    // The alerts take the named warehouse whatever the list radios say; headings centred, cells not.
    control<QRadioButton>(w.stockPage, "Option1_0")->click();
    EXPECT_EQ(gridRows(control<report::FlexGrid>(w.stockPage, "MSFGrid1")).mid(1),
        (QStringList {
            "A002|扳手|工具||个|2|10|", "B001|胶带|耗材|50%宽|卷|1|100|", "B002|O'Brien胶|耗材|5_m|支|1|8|" }));
    EXPECT_EQ(control<report::FlexGrid>(w.stockPage, "MSFGrid1")->cellAlignment(0, 1), report::flexAlignCenterCenter);
    EXPECT_EQ(control<report::FlexGrid>(w.stockPage, "MSFGrid1")->cellAlignment(1, 1), report::flexAlignGeneral);
    EXPECT_EQ(w.warehouseSelection().id(), QStringLiteral("2"));
    control<QRadioButton>(w.stockPage, "Option1_2")->click();
    // A001 stands at 20 in 二号库 and its maximum is 20, so a quantity equal to the limit already
    // counts as reaching it.
    EXPECT_EQ(gridRows(control<report::FlexGrid>(w.stockPage, "MSFGrid1")).mid(1),
        (QStringList { "A001|螺丝刀|工具|10mm|把|20|20|二号库|常用" }));

    control<QComboBox>(w.stockPage, "DataCombo1")->setCurrentIndex(0);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex(), so the
    // test sends it by hand to have the label follow the choice.
    emit control<QComboBox>(w.stockPage, "DataCombo1")->activated(0);
    EXPECT_EQ(control<QLabel>(w.stockPage, "Label73")->text(),
        QStringLiteral("点击以下几选项，可得您所选择：         一号库 的清单表"));
    EXPECT_TRUE(dialogs.messages.empty());
}

// The totals list every warehouse's stock: an empty name box asks for nothing.
TEST_F(StockPageTest, TheTotalsAskForNoWarehouseName)
{
    frmMain& w = openOn(QString());
    control<QRadioButton>(w.stockPage, "XPRadioBut总库")->setChecked(true);
    control<QPushButton>(w.stockPage, "执行查询")->click();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(control<report::FlexGrid>(w.stockPage, "MSFGrid1")->rows(), 5);
    EXPECT_EQ(control<report::FlexGrid>(w.stockPage, "MSFGrid1")->textMatrix(0, 5), QStringLiteral("库存总量"));
}

TEST_F(StockPageTest, RefusalsAndFailuresShowAndLeaveTheGridUsable)
{
    frmMain& w = openOn(QString());
    // With no name shown, the query, the alert and the default button each refuse on their own,
    // which makes the three messages counted below.
    control<QPushButton>(w.stockPage, "执行查询")->click();
    control<QRadioButton>(w.stockPage, "Option1_1")->click();
    control<QPushButton>(w.stockPage, "设置默认仓库")->click();
    ASSERT_EQ(dialogs.messages.size(), 3u);
    for (const ui::MessageRequest& m : dialogs.messages) {
        EXPECT_EQ(m.text, QStringLiteral("请选择仓库名称!"));
        EXPECT_EQ(m.title, QString());
        EXPECT_EQ(m.icon, ui::Icon::None);
    }
    // Messages pile up over the whole test, so they are cleared before each step that counts them.
    dialogs.messages.clear();

    // A name no warehouse has: the stock list and the alerts both say so and list nothing.
    control<QComboBox>(w.stockPage, "DataCombo1")->setCurrentText(QStringLiteral("四号库"));
    control<QPushButton>(w.stockPage, "执行查询")->click();
    // This radio was clicked above already. Clicking a checked radio still sends clicked, so the
    // alert runs again.
    control<QRadioButton>(w.stockPage, "Option1_1")->click();
    ASSERT_EQ(dialogs.messages.size(), 2u);
    for (const ui::MessageRequest& m : dialogs.messages) {
        EXPECT_EQ(m.text, QStringLiteral("现数据库中还未有仓库信息,请您新增仓库!"));
        EXPECT_EQ(m.title, QStringLiteral("操作结果提示"));
        EXPECT_EQ(m.icon, ui::Icon::Information);
    }
    EXPECT_EQ(control<report::FlexGrid>(w.stockPage, "MSFGrid1")->rows(), 1);
    dialogs.messages.clear();

    // A refused comparison leaves the last list; a failing statement leaves the heading row.
    control<QComboBox>(w.stockPage, "DataCombo1")->setCurrentText(QStringLiteral("一号库"));
    control<QPushButton>(w.stockPage, "执行查询")->click();
    // The heading and three goods. This count is the baseline that tells a list left alone from
    // one that was cleared.
    EXPECT_EQ(control<report::FlexGrid>(w.stockPage, "MSFGrid1")->rows(), 4);
    control<QComboBox>(w.stockPage, "T库存数量")->setCurrentText(QStringLiteral("<>"));
    // The quantities here are 3, 2 and 9, so an accepted "<>" against 1 would also give four rows.
    // The message, not the row count, is what shows the refusal.
    control<QLineEdit>(w.stockPage, "库存数量")->setText(QStringLiteral("1"));
    control<QPushButton>(w.stockPage, "执行查询")->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("操作结果提示"));
    EXPECT_EQ(control<report::FlexGrid>(w.stockPage, "MSFGrid1")->rows(), 4);
    dialogs.messages.clear();

    // The refused comparison has to go first, or the query would stop there again and never reach
    // the database.
    control<QComboBox>(w.stockPage, "T库存数量")->setCurrentText(QStringLiteral("无限制"));
    // Only the goods table is renamed. The warehouses stay readable, so the name is still found
    // and the failure comes from the list's own statement.
    db::exec(db(), QStringLiteral("ALTER TABLE 货物信息 RENAME TO 货物信息旧"));
    control<QPushButton>(w.stockPage, "执行查询")->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Exclamation);
    // Only the start is compared, because the rest of the text is not fixed by this test.
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("SQLite执行查询_Click：")))
        << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(gridRows(control<report::FlexGrid>(w.stockPage, "MSFGrid1")),
        (QStringList { "货物编号|货物名称|货物类别|货物规格|计量单位|库存数量|最低限量|最高限量|存放仓库" }));
}

TEST_F(StockPageTest, HistoryListsReadTheBackupByNameAndLetItGo)
{
    // The backup is made before the window, so that the page finds it when it lists the folder.
    const QString backup = makeBackup();
    frmMain& w = openOn(QStringLiteral("一号库"));
    ASSERT_EQ(control<QListWidget>(w.stockPage, "fileBackup")->count(), 1);
    // A backup has to be selected before the box is ticked; the end of this test shows the tick
    // being refused without one.
    control<QListWidget>(w.stockPage, "fileBackup")->setCurrentRow(0);
    control<QCheckBox>(w.stockPage, "Check2")->click();
    EXPECT_TRUE(control<QCheckBox>(w.stockPage, "Check2")->isChecked());
    EXPECT_EQ(w.stockPage->historyDatabaseFile(), backup);

    control<QPushButton>(w.stockPage, "执行查询")->click();
    EXPECT_EQ(gridRows(control<report::FlexGrid>(w.stockPage, "MSFGrid1")).mid(1),
        (QStringList { "A001|旧螺丝刀|工具|10mm|把|11|3|20|一号库" }));
    // The selection keeps the live number 1 although the rows came from the backup's warehouse 7.
    // The backup's number serves only for reading the backup.
    EXPECT_EQ(w.warehouseSelection().id(), QStringLiteral("1"));
    control<QRadioButton>(w.stockPage, "Option1_1")->click(); // 11 is above the backup's minimum
    EXPECT_EQ(control<report::FlexGrid>(w.stockPage, "MSFGrid1")->rows(), 1);
    control<QRadioButton>(w.stockPage, "Option1_0")->click();
    EXPECT_EQ(gridRows(control<report::FlexGrid>(w.stockPage, "MSFGrid1")).mid(1),
        (QStringList { "A002|扳手|工具||个|2|10|" }));
    EXPECT_TRUE(dialogs.messages.empty());
    // The backup is closed once the list is shown.
    EXPECT_TRUE(QFile::remove(db::backupFolderPath() + QLatin1Char('/') + backup));

    // Showing the page again reads the live database, and the box says so.
    w.SSTab1->setCurrentIndex(2);
    w.SSTab1->setCurrentIndex(0);
    EXPECT_FALSE(control<QCheckBox>(w.stockPage, "Check2")->isChecked());
    EXPECT_EQ(w.stockPage->historyDatabaseFile(), QString());
    control<QPushButton>(w.stockPage, "执行查询")->click();
    // The heading and the three live goods, where the backup gave a single one.
    EXPECT_EQ(control<report::FlexGrid>(w.stockPage, "MSFGrid1")->rows(), 4);

    // No backup to choose: the message, and the box unticked.
    control<QCheckBox>(w.stockPage, "Check2")->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("请您先选择查询的历史数据库名称!"));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("操作结果提示"));
    EXPECT_FALSE(control<QCheckBox>(w.stockPage, "Check2")->isChecked());
    EXPECT_EQ(w.stockPage->historyDatabaseFile(), QString());
}

// Two warehouses may show the same words; the entry the shop chooses lists its own stock and
// alerts, not those of the first warehouse of that name.
TEST_F(StockPageTest, EachOfTwoSameNamedWarehousesListsItsOwnStock)
{
    const QString name = QStringLiteral("CK01 总仓");
    stocktest::addWarehouse(db(), 4, name);
    stocktest::addWarehouse(db(), 5, name);
    // Only warehouse 5 gets stock, so the two entries of the same name can be told apart by what
    // they list.
    stocktest::addStock(db(), QStringLiteral("B001"), 5, "15");
    frmMain& w = open();
    auto* box = control<QComboBox>(w.stockPage, "DataCombo1");
    // Three warehouses from the filled data and the two added here. The table below uses entries 3
    // and 4, so the count must hold first.
    ASSERT_EQ(box->count(), 5);
    // Entries count from 0 while warehouse numbers do not: entry 3 is warehouse 4 and entry 4 is
    // warehouse 5.
    const struct {
        int entry;
        const char* id;
        QStringList stock;
        bool lacksB001;
    } rows[] = {
        { 3, "4", {}, true },
        { 4, "5", { "B001|胶带|耗材|50%宽|卷|15|1|100|CK01 总仓" }, false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.entry);
        box->setCurrentIndex(row.entry);
        // Going from entry 3 to entry 4 leaves the text in the box unchanged, so only the index
        // can tell the page which warehouse was meant.
        emit box->activated(row.entry);
        ASSERT_EQ(box->currentText(), name);
        control<QPushButton>(w.stockPage, "执行查询")->click();
        EXPECT_EQ(gridRows(control<report::FlexGrid>(w.stockPage, "MSFGrid1")).mid(1), row.stock);
        EXPECT_EQ(w.warehouseSelection().id(), QString::fromUtf8(row.id));
        // The zero-stock alert lists what the chosen warehouse lacks: B001 only in the first.
        control<QRadioButton>(w.stockPage, "Option1_0")->click();
        const QStringList zero = gridRows(control<report::FlexGrid>(w.stockPage, "MSFGrid1"));
        // The bar in the filter ends the goods number, so a longer number that begins with B001
        // would not match.
        EXPECT_EQ(zero.filter(QStringLiteral("B001|")).size(), row.lacksB001 ? 1 : 0) << zero.join(u'\n').toStdString();
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(StockPageTest, DefaultWarehouseButtonStoresTheNameShown)
{
    // The apostrophe would end a quoted SQL text, so the name only comes back whole if it is
    // stored as a value and not pasted into the statement.
    stocktest::addWarehouse(db(), 4, QStringLiteral("O'Neil库"));
    frmMain& w = openOn(QStringLiteral("O'Neil库"));
    control<QPushButton>(w.stockPage, "设置默认仓库")->click();
    EXPECT_EQ(db::readSetting(db(), db::SettingsTable::Basic_User, QStringLiteral("98")), QStringLiteral("O'Neil库"));
    // Refuses the insert for 二号库 alone, so storing that name fails inside the database. The
    // earlier default must survive, which means that any removal of the old entry has to be undone
    // together with the failed insert.
    db::exec(db(),
        QStringLiteral("CREATE TRIGGER refuse_default BEFORE INSERT ON Basic_User WHEN NEW.背景色 = '二号库'"
                       " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    control<QComboBox>(w.stockPage, "DataCombo1")->setCurrentText(QStringLiteral("二号库"));
    control<QPushButton>(w.stockPage, "设置默认仓库")->click();
    // Nothing was cleared since the first press, so a single message also shows that storing
    // O'Neil库 was silent.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
    EXPECT_EQ(db::readSetting(db(), db::SettingsTable::Basic_User, QStringLiteral("98")), QStringLiteral("O'Neil库"));
}

TEST_F(StockPageTest, FilterBoxesArePickedByDoubleClick)
{
    frmMain& w = openOn(QStringLiteral("一号库"));
    // One pick: the box double-clicked, the row the picker hands back in the order of the columns
    // in `sql`, and the text the box must then show. The category is taken from the first column,
    // the name and the specification from the second.
    struct Case {
        QLineEdit* box;
        QStringList answer;
        const char* sql;
        const char* title;
        const char* text;
    };
    // The order matters: the fourth case picks an article without a specification and expects the
    // 10mm left by the third, so an empty pick keeps the box as it was.
    const Case cases[] = {
        { control<QLineEdit>(w.stockPage, "货物名称"), { "A001", "螺丝刀" }, "select 编号,货物名称 from 货物信息",
            "请选择货物名称", "螺丝刀" },
        { control<QLineEdit>(w.stockPage, "货物类别"), { "工具", "常用工具" }, "select 类别名称,备注 from 货物类别",
            "请选择货物类别", "工具" },
        { control<QLineEdit>(w.stockPage, "货物规格"), { "A001", "10mm" }, "select 编号,货物规格 from 货物信息",
            "请选择货物规格", "10mm" },
        { control<QLineEdit>(w.stockPage, "货物规格"), { "A002", "" }, "select 编号,货物规格 from 货物信息",
            "请选择货物规格", "10mm" },
    };
    for (const Case& c : cases) {
        // The answer is set before the double-click, because the pick is made while the click is
        // handled.
        picks.chooseTexts(c.answer);
        QTest::mouseDClick(c.box, Qt::LeftButton);
        ASSERT_FALSE(picks.picks.empty());
        EXPECT_EQ(picks.picks.back().request.sql, QString::fromUtf8(c.sql));
        EXPECT_EQ(picks.picks.back().request.title, QString::fromUtf8(c.title));
        EXPECT_EQ(picks.picks.back().request.form, selection::PickForm::Full);
        // The picker is pointed at the session's own database.
        EXPECT_EQ(picks.picks.back().databasePath, testsupport::session().connectionString());
        EXPECT_EQ(c.box->text(), QString::fromUtf8(c.text));
    }
    picks.cancel();
    QTest::mouseDClick(control<QLineEdit>(w.stockPage, "货物名称"), Qt::LeftButton);
    EXPECT_EQ(control<QLineEdit>(w.stockPage, "货物名称")->text(), QStringLiteral("螺丝刀"));
    EXPECT_EQ(
        control<QLineEdit>(w.stockPage, "货物名称")->toolTip(), QStringLiteral("双击鼠标可选择货物名称,为空则不限制."));

    // Emptying these two leaves the name as the only filter, and of the three goods in 一号库 it must
    // keep just A001.
    control<QLineEdit>(w.stockPage, "货物类别")->clear();
    control<QLineEdit>(w.stockPage, "货物规格")->clear();
    control<QPushButton>(w.stockPage, "执行查询")->click();
    EXPECT_EQ(gridRows(control<report::FlexGrid>(w.stockPage, "MSFGrid1")).mid(1),
        (QStringList { "A001|螺丝刀|工具|10mm|把|3|3|20|一号库" }));
}

TEST_F(StockPageTest, ExportWritesTheGridAsksBeforeReplacingAndReports)
{
    frmMain& w = openOn(QStringLiteral("一号库"));
    control<QPushButton>(w.stockPage, "执行查询")->click();
    const auto pathOn = [](const QDate& day) {
        return platform::dataPath(QStringLiteral("OutPut/一号库报表")) + day.toString("yyyyMMdd")
            + QStringLiteral(".csv");
    };
    // Midnight may pass during the click, so the file can carry the date before or after it; the
    // path below is whichever of the two exists.
    const testsupport::DaysAround days
        = testsupport::daysAround([&] { control<QPushButton>(w.stockPage, "XPButton1")->click(); });
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("操作结果报告"));
    const QString path = QFileInfo::exists(pathOn(days.before)) ? pathOn(days.before) : pathOn(days.after);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("导出为Excel文件完成\r\n导出文件全路径文件名为：") + path);
    const QByteArray first = readFile(path);
    // The bytes are compared exactly: the line breaks and commas before the title, the uneven
    // breaks after it, and the text in GBK, not UTF-8.
    EXPECT_TRUE(first.startsWith(QByteArray("\r\r\r,,,,")
        + platform::encodeGbk(QStringLiteral("一号库明细数据\r\n\n\n"
                                             "货物编号,货物名称"))));
    EXPECT_TRUE(first.contains(platform::encodeGbk(QStringLiteral("B002,O'Brien胶,耗材,5_m,支,9,1,8,一号库\r\n\r\n"))));

    // Cancel keeps the earlier file; OK replaces it.
    dialogs.messages.clear();
    // Gives the grid other contents, so a replaced file differs from the first. B001 is not
    // stocked in 一号库 and so appears only in this alert list.
    control<QRadioButton>(w.stockPage, "Option1_0")->click();
    dialogs.answer(ui::Answer::Cancel);
    control<QPushButton>(w.stockPage, "XPButton1")->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("导出文件已存在,是否继续(如继续,将覆盖原文件)?"));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("关键操作的确认"));
    EXPECT_EQ(dialogs.messages[0].buttons, ui::Buttons::OkCancel);
    EXPECT_EQ(readFile(path), first);
    dialogs.answer(ui::Answer::Ok);
    control<QPushButton>(w.stockPage, "XPButton1")->click();
    // The cancelled question, the second question and the report of the finished export.
    EXPECT_EQ(dialogs.messages.size(), 3u);
    EXPECT_TRUE(readFile(path).contains(platform::encodeGbk(QStringLiteral("B001,胶带"))));

    // A file that cannot be replaced: the failure under 提示, and the earlier file intact.
    const QByteArray second = readFile(path);
    const QString folder = platform::dataPath(QStringLiteral("OutPut"));
    // An immutable folder takes no new or renamed entries, while writing into a file already there
    // would still work. The step therefore relies on the export replacing the file through the
    // folder. Where chattr is absent or not permitted the result is not 0 and the rest is skipped.
    if (QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("+i"), folder }) != 0)
        GTEST_SKIP() << "the file system keeps no immutable folders";
    dialogs.messages.clear();
    dialogs.answer(ui::Answer::Ok);
    control<QPushButton>(w.stockPage, "XPButton1")->click();
    // Undone before the checks: a failing ASSERT leaves the test at once and would leave a folder
    // behind that cannot be cleaned up.
    QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("-i"), folder });
    // The question whether to replace the file, answered with OK, and then the failure.
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.messages[1].icon, ui::Icon::Exclamation);
    EXPECT_TRUE(dialogs.messages[1].text.contains(QStringLiteral("XPBut_DCExcel_Click：")));
    EXPECT_EQ(readFile(path), second);
}

// A link a colleague planted at the export's name is refused before the operator is asked whether
// to replace the file: he is never asked to confirm a write that would not be done.
TEST_F(StockPageTest, ALinkPlantedAtTheExportsNameIsRefusedBeforeAnythingIsAsked)
{
    frmMain& w = openOn(QStringLiteral("一号库"));
    control<QPushButton>(w.stockPage, "执行查询")->click();
    testsupport::OutsideFiles outside;
    const auto pathOn = [](const QDate& day) {
        return platform::dataSubFolder(QStringLiteral("OutPut")) + QStringLiteral("/一号库报表")
            + day.toString("yyyyMMdd") + QStringLiteral(".csv");
    };
    const QDate today = QDate::currentDate();
    // Links stand at the names for today and tomorrow, so the export meets one even if midnight
    // passes before the click.
    for (const QDate& day : { today, today.addDays(1) })
        ASSERT_FALSE(testsupport::linkedTo(outside.privateFile(), pathOn(day), true).isEmpty());
    dialogs.messages.clear();

    control<QPushButton>(w.stockPage, "XPButton1")->click();

    // One message and no more: a question before the refusal would make it two.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    const QString text = dialogs.messages[0].text;
    EXPECT_TRUE(text == testsupport::plantedRefusal(pathOn(today), testsupport::Planted::LinkToFile)
        || text == testsupport::plantedRefusal(pathOn(today.addDays(1)), testsupport::Planted::LinkToFile))
        << text.toStdString();
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
    // The file the links lead to must not have been written through them.
    EXPECT_TRUE(outside.unchanged());
}

TEST_F(StockPageTest, ExportOfANamelessOrEmptyListAndOfASlashInTheName)
{
    frmMain& w = openOn(QString());
    const auto exportOn = [](const QString& name, const QDate& day) {
        return platform::dataPath(QStringLiteral("OutPut/") + name) + day.toString("yyyyMMdd") + QStringLiteral(".csv");
    };
    // Both buttons must do nothing with only a heading row. Neither puts up a message, and no file
    // appears under either possible date.
    testsupport::DaysAround days = testsupport::daysAround([&] {
        control<QPushButton>(w.stockPage, "XPButton1")->click(); // the heading row only
        control<QPushButton>(w.stockPage, "XPBut_Print")->click();
    });
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(days.both([&](const QDate& day) { return !QFileInfo::exists(exportOn(QStringLiteral("报表"), day)); }));

    // The grid is filled directly, without a query, so there are rows to export while the
    // warehouse name is still empty. The size is set before the texts, which need the cells to
    // exist.
    control<report::FlexGrid>(w.stockPage, "MSFGrid1")->setCols(2);
    control<report::FlexGrid>(w.stockPage, "MSFGrid1")->setRows(2);
    control<report::FlexGrid>(w.stockPage, "MSFGrid1")->setRowTexts(0, { "A", "B" });
    control<report::FlexGrid>(w.stockPage, "MSFGrid1")->setRowTexts(1, { "1", "2" });
    days = testsupport::daysAround([&] { control<QPushButton>(w.stockPage, "XPButton1")->click(); });
    QByteArray expected("\r\r\r,,,,");
    // Without a warehouse the title is just 明细数据, and the file name likewise starts with 报表.
    expected += platform::encodeGbk(QStringLiteral("明细数据")) + "\r\n\n\nA,B\r\n1,2\r\n\r\n";
    EXPECT_TRUE(
        days.either([&](const QDate& day) { return readFile(exportOn(QStringLiteral("报表"), day)) == expected; }));

    // The slash must become an underscore in the file name; kept as it is, it would name a folder
    // "a" below OutPut.
    control<QComboBox>(w.stockPage, "DataCombo1")->setCurrentText(QStringLiteral("a/b"));
    days = testsupport::daysAround([&] { control<QPushButton>(w.stockPage, "XPButton1")->click(); });
    EXPECT_TRUE(
        days.either([&](const QDate& day) { return QFileInfo::exists(exportOn(QStringLiteral("a_b报表"), day)); }));
    EXPECT_FALSE(QFileInfo::exists(platform::dataPath(QStringLiteral("OutPut/a"))));
}

TEST_F(StockPageTest, PrintHandsTheListWithItsTitlesToTheReport)
{
    // The test keeps its own pointer to the source, because the finished job files are read from
    // it after printing.
    auto printers = std::make_shared<report::PdfPrinterSource>(home(), QStringList { QStringLiteral("PDF") });
    report::setPrinterSource(printers);
    frmMain& w = openOn(QStringLiteral("一号库"));
    control<QPushButton>(w.stockPage, "执行查询")->click();
    QString title1;
    QString title2;
    // The handler is set before the click: the dialog is modal, so the click does not return until
    // it is closed. The titles are read first and OK is pressed last.
    reporttest::onNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<report::frm_PrinterConfig*>(modal);
        ASSERT_NE(dialog, nullptr);
        title1 = dialog->settings().Title1Text;
        title2 = dialog->settings().Title2Text;
        dialog->Cmd_Ok->click();
    });
    const testsupport::DaysAround days
        = testsupport::daysAround([&] { control<QPushButton>(w.stockPage, "XPBut_Print")->click(); });
    // Takes the date that the title really carries, so a print across midnight still compares with
    // the right day.
    const QString today
        = (title2.contains(days.after.toString(QStringLiteral("yyyy-MM-dd"))) ? days.after : days.before)
              .toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(title1, QStringLiteral("仓库管理模块------一号库库存明细表"));
    EXPECT_EQ(title2, QStringLiteral("日期:") + today + QStringLiteral("\r\n"));
    EXPECT_EQ(control<report::FlexGrid>(w.stockPage, "MSFGrid1")->colAlignment(0), report::flexAlignCenterCenter);
    EXPECT_EQ(control<report::FlexGrid>(w.stockPage, "MSFGrid1")->mergeCells(), report::flexMergeFree);
    ASSERT_FALSE(printers->jobFiles().empty());
    const QString text = reporttest::plainText(reporttest::pdfText(printers->jobFiles().front()));
    EXPECT_TRUE(text.contains(QStringLiteral("仓库管理模块------一号库库存明细表"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("日期:") + today)) << text.toStdString();

    // No query follows, so the grid still holds the list of 一号库. The title goes by the radio at
    // the moment of printing, not by the list last shown.
    control<QRadioButton>(w.stockPage, "XPRadioBut总库")->setChecked(true);
    reporttest::onNextModal(
        [&](QWidget* modal) { title1 = qobject_cast<report::frm_PrinterConfig*>(modal)->settings().Title1Text; });
    control<QPushButton>(w.stockPage, "XPBut_Print")->click();
    EXPECT_EQ(title1, QStringLiteral("仓库管理模块------总库存量明细表"));
    // The source was set through a free function and not on the window, so closing the window
    // would not take it away; the test does so itself.
    report::setPrinterSource(nullptr);
}

} // namespace

namespace {

TEST_F(StockPageTest, PictureOfTheStockPage)
{
    db::replaceSetting(db(), db::SettingsTable::Basic_User, QStringLiteral("98"), QStringLiteral("一号库"));
    frmMain& w = open();
    w.show();
    // The pending show and paint events have to run before the picture is taken.
    QApplication::processEvents();
    testsupport::saveScreen(&w, QStringLiteral("frmMain_page0"));
    control<QRadioButton>(w.stockPage, "Option1_3")->click();
    QApplication::processEvents();
    testsupport::saveScreen(&w, QStringLiteral("frmMain_page0_alerts"));
    // The heading and one article that this alert finds in the default warehouse.
    EXPECT_EQ(control<report::FlexGrid>(w.stockPage, "MSFGrid1")->rows(), 2);
}

} // namespace
