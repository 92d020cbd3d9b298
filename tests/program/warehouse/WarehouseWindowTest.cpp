// The warehouse window (frmMain): its load, rights gating buttons, help, goods and register pages.
#include "platform/accounts/Rights.h"
#include "platform/db/Settings.h"
#include "platform/ui/WindowRegistry.h"
#include "shell/MenuActions.h"
#include "shell/ProgramExit.h"
#include "support/LayoutCheck.h"
#include "warehouse/CheckAdo.h"
#include "warehouse/WarehouseTestData.h"
#include "warehouse/pages/WarehouseWindowFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using warehouse::Register;

// A click in the middle of the grid's column header `section`, as the user sorts by it.
void clickHeader(QTableView* grid, int section)
{
    QHeaderView* header = grid->horizontalHeader();
    // The position is in viewport coordinates, so a scrolled header works too. A section starting
    // at 100 and 60 wide is clicked at x = 130, away from its edges, where a press would start a
    // resize instead of a sort.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2));
}

// Loads frmMain as different users and works its pages through their controls, which control<T>
// finds by name on a page. The action that ends the program is replaced by a counter, so closing
// the last window can be tested without ending the test run.
class WarehouseWindowTest : public warehousetest::WarehouseWindowFixture {
protected:
    void SetUp() override
    {
        WarehouseWindowFixture::SetUp();
        // The call returns the action it replaces, which TearDown puts back. The new one captures
        // this and so must not outlive the test object.
        m_previousEnd = shell::setEndProgramAction([this] { ++endCalls; });
        testsupport::session().signIn(QStringLiteral("admin"), testsupport::session().userRights());
    }
    void TearDown() override
    {
        // Windows a test holds in a unique_ptr are gone by now. This finds those nobody in the
        // test owns, such as the one opened through shell::openWarehouseWindow, so that they don't
        // reach the next test.
        for (QWidget* mainWindow : QApplication::topLevelWidgets()) {
            if (dynamic_cast<frmMain*>(mainWindow)) {
                // With this attribute set, a close also deletes the window. It is cleared so that
                // the delete below is the only one.
                mainWindow->setAttribute(Qt::WA_DeleteOnClose, false);
                delete mainWindow;
            }
        }
        shell::setEndProgramAction(m_previousEnd);
        WarehouseWindowFixture::TearDown();
    }

    // Signs the current user in with the given rights, then builds and loads the window. The order
    // matters, since the buttons are enabled by the rights in force at the load. The window is
    // returned hidden and belongs to the caller; tests that check isVisible or click with the
    // mouse show it first.
    std::unique_ptr<frmMain> load(const QString& rights, const QDate& today = QDate(2026, 12, 1))
    {
        testsupport::session().signIn(testsupport::session().userName(), rights);
        auto mainWindow = std::make_unique<frmMain>(
            session(), testsupport::program().documentColour, testsupport::program().documentFields);
        mainWindow->Form_Load(today);
        return mainWindow;
    }

    // Counts how often the program would have been ended.
    int endCalls = 0;
    std::function<void()> m_previousEnd;
};

TEST_F(WarehouseWindowTest, LoadStepsFillTheFrameFromTheSettings)
{
    // Setting 96 supplies the name in front of the window title, and setting 98 the warehouse that
    // the stock page selects at load. Both are written before the load, which reads them.
    db::replaceSetting(db(), db::SettingsTable::Basic_User, QStringLiteral("96"), QStringLiteral("星河"));
    db::replaceSetting(db(), db::SettingsTable::Basic_User, QStringLiteral("98"), QStringLiteral("一号库"));
    warehousetest::addWarehouseRow(db(), 1, QStringLiteral("一号库"), QStringLiteral("按月"));
    // Stored with B before A, so finding 成品A first in the list shows that the list is sorted.
    db::exec(db(), QStringLiteral("INSERT INTO 产品半成品 VALUES ('成品B'), ('成品A')"));
    auto mainWindow = std::make_unique<frmMain>(
        session(), testsupport::program().documentColour, testsupport::program().documentFields);
    mainWindow->Form_Load(QDate(2026, 12, 23));
    EXPECT_EQ(mainWindow->windowTitle(), QStringLiteral("星河仓库管理系统"));
    EXPECT_EQ(control<QComboBox>(mainWindow->stockPage, "DataCombo1")->currentText(), QStringLiteral("一号库"));
    // The default warehouse's stock was queried: the query resolved its number.
    EXPECT_EQ(mainWindow->warehouseSelection().id(), QStringLiteral("1"));
    EXPECT_EQ(control<QLabel>(mainWindow->stockPage, "Label73")->text(),
        QStringLiteral("点击以下三选项，可得您所选择：         一号库 的清单表"));
    EXPECT_EQ(control<QComboBox>(mainWindow->bomPage, "Combo1")->itemText(0), QStringLiteral("成品A"));
    EXPECT_EQ(control<QComboBox>(mainWindow->bomPage, "Combo1")->count(), 2);
    EXPECT_FALSE(control<QPushButton>(mainWindow->goodsPage, "But读取下一条")->isEnabled());
    // The warehouse is counted monthly (按月) and the window is loaded for the 23rd, which gives a
    // reminder naming it.
    EXPECT_EQ(control<QPlainTextEdit>(mainWindow->countPage, "Text提醒")->toPlainText(),
        QStringLiteral("最近需要实盘仓库啦！一号库 ，"));
    EXPECT_EQ(mainWindow->SSTab1->count(), 7);
    EXPECT_EQ(mainWindow->SSTab1->currentIndex(), 0);
    EXPECT_TRUE(dialogs.messages.empty());

    // Without the settings rows the design caption stays and nothing is queried.
    db().execute(QStringLiteral("DELETE FROM Basic_User"));
    auto plain = std::make_unique<frmMain>(
        session(), testsupport::program().documentColour, testsupport::program().documentFields);
    plain->Form_Load(QDate(2026, 12, 22));
    EXPECT_EQ(plain->windowTitle(), QStringLiteral("仓库管理模块"));
    EXPECT_EQ(plain->warehouseSelection().id(), QString());
    // The row of 一号库 is still stored, but a load for the 22nd without settings shows no reminder.
    EXPECT_TRUE(control<QPlainTextEdit>(plain->countPage, "Text提醒")->toPlainText().isEmpty());
}

TEST_F(WarehouseWindowTest, RightsGateTheSettingsStockCountAndRegisterButtons)
{
    // The flag settings stands for the toolbar's settings button, advanced for the stock count and
    // register buttons. They differ for the rights text admin, which gets the second group but not
    // the first.
    struct Case {
        const char* rights;
        bool settings;
        bool advanced;
    };
    // Admin with a capital gets nothing while admin does, so the comparison of rights has to stay
    // case-sensitive.
    const Case cases[] = { { "高级用户", true, true }, { "admin", false, true }, { "Admin", false, false },
        { "普通用户", false, false } };
    for (const Case& c : cases) {
        auto mainWindow = load(QString::fromUtf8(c.rights));
        EXPECT_EQ(mainWindow->asPopup26->isEnabled(), c.settings) << c.rights;
        EXPECT_EQ(control<QPushButton>(mainWindow->countPage, "XPBut期初数设定")->isEnabled(), c.advanced) << c.rights;
        EXPECT_EQ(control<QPushButton>(mainWindow->countPage, "XPBut暂存数据")->isEnabled(), c.advanced) << c.rights;
        control<QRadioButton>(mainWindow->registersPage, "XPRadioButton1_1")->click();
        EXPECT_EQ(control<QPushButton>(mainWindow->registersPage, "增加经办人")->isEnabled(), c.advanced) << c.rights;
        // With the handlers shown, the button that adds a warehouse is off whatever the rights
        // are. A register's buttons need both the rights and their own register on screen.
        EXPECT_FALSE(control<QPushButton>(mainWindow->registersPage, "新增仓库仓库")->isEnabled());
        // Entering the page shows the warehouses again; the switch keeps its mark.
        mainWindow->SSTab1->setCurrentIndex(3);
        EXPECT_TRUE(control<QRadioButton>(mainWindow->registersPage, "XPRadioButton1_1")->isChecked());
        // The window is never shown here, so isVisible would be false for both grids. isVisibleTo
        // tells whether a grid would appear if the window were shown.
        EXPECT_FALSE(control<warehouse::EditableGrid>(mainWindow->registersPage, "DataGrid1经办人")
                         ->isVisibleTo(mainWindow.get()));
        EXPECT_TRUE(control<warehouse::EditableGrid>(mainWindow->registersPage, "DataGrid1仓库")
                        ->isVisibleTo(mainWindow.get()));
        // Returning to the page turned the two add buttons round: the handlers' one is off for all
        // rights, and the warehouses' one follows the rights again, although the radio button
        // still marks the handlers.
        EXPECT_FALSE(control<QPushButton>(mainWindow->registersPage, "增加经办人")->isEnabled());
        EXPECT_EQ(control<QPushButton>(mainWindow->registersPage, "新增仓库仓库")->isEnabled(), c.advanced) << c.rights;
        EXPECT_EQ(control<QPushButton>(mainWindow->registersPage, "删除仓库仓库")->isEnabled(), c.advanced) << c.rights;
    }
}

TEST_F(WarehouseWindowTest, HelpPictureShowsAndHidesTheHelp)
{
    auto mainWindow = load(accounts::AdvancedRights);
    // isVisible is true only when the parents are shown as well, so the window must be on screen
    // for the checks below.
    mainWindow->show();
    mainWindow->asPopup7->click();
    EXPECT_TRUE(mainWindow->RichTextBox1->isVisible());
    EXPECT_EQ(mainWindow->Label61->text(), QStringLiteral("帮助隐藏"));
    EXPECT_TRUE(mainWindow->RichTextBox1->toPlainText().startsWith(QStringLiteral("仓库管理模块简要介绍：\n\n 1、")));
    testsupport::saveScreen(mainWindow.get(), QStringLiteral("frmMain_help"));
    // The same button hides the help again, and the label changes with it.
    mainWindow->asPopup7->click();
    EXPECT_FALSE(mainWindow->RichTextBox1->isVisible());
    EXPECT_EQ(mainWindow->Label61->text(), QStringLiteral("帮助显示"));
}

TEST_F(WarehouseWindowTest, GoodsPageAddsGoodsAndClearsTheBoxesItSaved)
{
    auto mainWindow = load(accounts::AdvancedRights);
    mainWindow->SSTab1->setCurrentIndex(2);
    // With no goods stored the page proposes 1 as the code. The first goods below is saved under
    // it without the test typing a code.
    EXPECT_EQ(control<QLineEdit>(mainWindow->goodsPage, "货物编号")->text(), QStringLiteral("1"));
    control<QLineEdit>(mainWindow->goodsPage, "类别名称")->setText(QStringLiteral("五金"));
    control<QPushButton>(mainWindow->goodsPage, "增加货物类别")->click();
    EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("保存成功"));
    // Saving a category also puts it into the category box of the new goods, so the goods saved
    // next belongs to 五金 without the test filling that box.
    EXPECT_EQ(control<QLineEdit>(mainWindow->goodsPage, "货物类别新货物")->text(), QStringLiteral("五金"));
    control<QLineEdit>(mainWindow->goodsPage, "货物名称新货物")->setText(QStringLiteral("螺丝"));
    // The unit is still empty, so this first try is refused with a message. The name typed before
    // it stays and is used by the second try.
    control<QPushButton>(mainWindow->goodsPage, "增加新货物新货物")->click();
    EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("请填写计量单位!"));
    EXPECT_EQ(dialogs.messages.back().icon, ui::Icon::Information);
    control<QLineEdit>(mainWindow->goodsPage, "计量单位")->setText(QStringLiteral("个"));
    control<QPlainTextEdit>(mainWindow->goodsPage, "备注")->setPlainText(QStringLiteral("留着"));
    control<QPushButton>(mainWindow->goodsPage, "增加新货物新货物")->click();
    EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("保存成功"));
    EXPECT_EQ(dialogs.messages.back().title, QStringLiteral("操作报告提示"));
    // A successful save empties code, name, unit and specification. The remark is left as typed,
    // which the check after the loop shows.
    for (QLineEdit* box : { control<QLineEdit>(mainWindow->goodsPage, "货物编号"),
             control<QLineEdit>(mainWindow->goodsPage, "货物名称新货物"),
             control<QLineEdit>(mainWindow->goodsPage, "计量单位"),
             control<QLineEdit>(mainWindow->goodsPage, "货物规格新货物") })
        EXPECT_TRUE(box->text().isEmpty());
    EXPECT_EQ(control<QPlainTextEdit>(mainWindow->goodsPage, "备注")->toPlainText(), QStringLiteral("留着"));
    EXPECT_EQ(control<warehouse::EditableGrid>(mainWindow->goodsPage, "DataGrid2新货物")->rows()->storedRowCount(), 1);
    // Column 2 of this grid is the category, here the one copied into the box by the category
    // save.
    EXPECT_EQ(control<warehouse::EditableGrid>(mainWindow->goodsPage, "DataGrid2新货物")->rows()->rowTexts(0).value(2),
        QStringLiteral("五金"));

    // A second goods with the same code is refused and the boxes keep their texts.
    control<QLineEdit>(mainWindow->goodsPage, "货物编号")->setText(QStringLiteral("1"));
    control<QLineEdit>(mainWindow->goodsPage, "货物名称新货物")->setText(QStringLiteral("螺母"));
    control<QLineEdit>(mainWindow->goodsPage, "计量单位")->setText(QStringLiteral("个"));
    control<QPushButton>(mainWindow->goodsPage, "增加新货物新货物")->click();
    // The code is typed by hand, as the save emptied its box. A refusal must not clear what the
    // user entered, so that only the code needs changing.
    EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("货物编号 1 已经登记过了!"));
    EXPECT_EQ(control<QLineEdit>(mainWindow->goodsPage, "货物名称新货物")->text(), QStringLiteral("螺母"));

    // Delete on a goods the stock names is refused; a free one goes.
    db::exec(db(), QStringLiteral("INSERT INTO 库存状况 (货物编号, 库存数量, 仓库编号) VALUES ('1', 5, 1)"));
    auto* goods = control<warehouse::EditableGrid>(mainWindow->goodsPage, "DataGrid2新货物");
    // Deleting works on the grid's current row, so the cursor is put there first. The Delete key
    // and, further down, the delete button both rely on it.
    goods->setCurrentIndex(goods->rows()->index(0, 1));
    QTest::keyClick(goods, Qt::Key_Delete);
    EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("其它表单用了此货物信息,不能删除!"));
    EXPECT_EQ(dialogs.messages.back().icon, ui::Icon::Exclamation);
    db::exec(db(), QStringLiteral("DELETE FROM 库存状况"));
    // The refused deletion left the row current. With the stock row gone, the button can now
    // remove the same goods.
    control<QPushButton>(mainWindow->goodsPage, "删除货物新货物")->click();
    EXPECT_EQ(goods->rows()->storedRowCount(), 0);
}

TEST_F(WarehouseWindowTest, RegisterPageAddsAWarehouseAndAHandlerWithItsLog)
{
    auto mainWindow = load(accounts::AdvancedRights);
    mainWindow->show();
    mainWindow->SSTab1->setCurrentIndex(3);
    control<QLineEdit>(mainWindow->registersPage, "仓库名称")->setText(QStringLiteral("一号库"));
    control<QLineEdit>(mainWindow->registersPage, "仓库地点")->setText(QStringLiteral("东区"));
    // No such user exists, so the warehouse is refused until a known keeper is chosen.
    control<QComboBox>(mainWindow->registersPage, "DataCombo1仓库")->setCurrentText(QStringLiteral("nobody"));
    control<QPushButton>(mainWindow->registersPage, "新增仓库仓库")->click();
    EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("请选择保管员!"));
    control<QComboBox>(mainWindow->registersPage, "DataCombo1仓库")->setCurrentText(QStringLiteral("admin"));
    control<QPushButton>(mainWindow->registersPage, "新增仓库仓库")->click();
    // Asserted, not just expected, because the next check reads row 0.
    ASSERT_EQ(
        control<warehouse::EditableGrid>(mainWindow->registersPage, "DataGrid1仓库")->rows()->storedRowCount(), 1);
    EXPECT_EQ(
        control<warehouse::EditableGrid>(mainWindow->registersPage, "DataGrid1仓库")->rows()->rowTexts(0).value(2),
        QStringLiteral("一号库"));
    // After adding a warehouse its name box keeps the text, whereas adding a handler further down
    // empties the code box.
    EXPECT_EQ(control<QLineEdit>(mainWindow->registersPage, "仓库名称")->text(), QStringLiteral("一号库"));
    testsupport::saveScreen(mainWindow.get(), QStringLiteral("frmMain_page3_仓库"));

    control<QRadioButton>(mainWindow->registersPage, "XPRadioButton1_1")->click();
    // Pairs of box name and text. The code H'1 holds a quote, so it also checks that such a code
    // can be stored, changed and deleted.
    const char* const boxes[][2] = { { "经办人编号", "H'1" }, { "部门名称", "采购部" }, { "联系人", "李四" } };
    for (const auto& [name, text] : boxes)
        control<QLineEdit>(mainWindow->registersPage, QString::fromUtf8(name))->setText(QString::fromUtf8(text));
    control<QPushButton>(mainWindow->registersPage, "增加经办人")->click();
    EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("经办人信息保存成功!"));
    EXPECT_EQ(dialogs.messages.back().title, QStringLiteral("操作报告"));
    EXPECT_TRUE(control<QLineEdit>(mainWindow->registersPage, "经办人编号")->text().isEmpty());
    ASSERT_EQ(
        control<warehouse::EditableGrid>(mainWindow->registersPage, "DataGrid1经办人")->rows()->storedRowCount(), 1);
    testsupport::saveScreen(mainWindow.get(), QStringLiteral("frmMain_page3_经办人"));

    // A change in the grid is stored when the cursor leaves the row, and logged.
    warehouse::EditableGrid* grid = control<warehouse::EditableGrid>(mainWindow->registersPage, "DataGrid1经办人");
    // In the stored row 0 the code can't be edited. Row 1 is the blank row after it, where a code
    // may be typed for a new handler.
    EXPECT_FALSE(grid->rows()->flags(grid->rows()->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(grid->rows()->flags(grid->rows()->index(1, 0)) & Qt::ItemIsEditable);
    grid->setCurrentIndex(grid->rows()->index(0, 5));
    // Changes only the grid's own row. Moving the cursor to another row, as the next line does, is
    // what writes it to the table.
    grid->rows()->setData(grid->rows()->index(0, 5), QStringLiteral("经理"), Qt::EditRole);
    grid->setCurrentIndex(grid->rows()->index(1, 0));
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT 职务 FROM 经办人"))->toString(), QStringLiteral("经理"));
    grid->setCurrentIndex(grid->rows()->index(0, 0));
    // Removes the row the cursor is on, hence the move back to row 0 just before.
    grid->deleteCurrentRow();
    EXPECT_EQ(warehousetest::count(db(), QStringLiteral("SELECT COUNT(*) FROM 经办人")), 0);
    const warehouse::QueryRows log
        = warehouse::CheckAdo(db()).select(QStringLiteral("SELECT 用户名, 操作内容 FROM 系统日志 ORDER BY rowid"));
    // Two entries only, the change and the deletion made in the grid: adding the warehouse and the
    // handler with the buttons logged nothing. Sorting by rowid gives the entries in the order
    // they were written.
    ASSERT_EQ(log.count(), 2);
    EXPECT_EQ(log.text(0, QStringLiteral("操作内容")), QStringLiteral("更新客户"));
    EXPECT_EQ(log.text(1, QStringLiteral("操作内容")), QStringLiteral("删除客户"));
    EXPECT_EQ(log.text(1, QStringLiteral("用户名")), QStringLiteral("admin"));

    // The two remaining registers, suppliers and projects, are only switched to and saved as
    // pictures.
    for (int r : { 2, 3 }) {
        control<QRadioButton>(mainWindow->registersPage, QStringLiteral("XPRadioButton1_%1").arg(r))->click();
        testsupport::saveScreen(
            mainWindow.get(), r == 2 ? QStringLiteral("frmMain_page3_供应商") : QStringLiteral("frmMain_page3_新工程"));
    }
    mainWindow->SSTab1->setCurrentIndex(2);
    testsupport::saveScreen(mainWindow.get(), QStringLiteral("frmMain_page2"));
}

TEST_F(WarehouseWindowTest, MasterDataPagesKeepEveryCaptionAndBoxClearOfTheOthers)
{
    auto mainWindow = load(accounts::AdvancedRights);
    mainWindow->show();
    // Page 2 holds the goods, page 3 the registers. The page must be the current one, since the
    // check runs on the tab's current widget; the text passed along names the page in a failure.
    for (int page : { 2, 3 }) {
        mainWindow->SSTab1->setCurrentIndex(page);
        testsupport::expectLayoutClear(mainWindow->SSTab1->currentWidget(), QStringLiteral("page %1").arg(page));
    }
}

TEST_F(WarehouseWindowTest, TileOpensTheWindowAndClosingBesideTheMenuAsksNothing)
{
    QWidget menu;
    // The visible menu stands for another open window of the program. It is the reason why closing
    // the warehouse window below neither asks nor ends anything.
    menu.show();
    shell::openWarehouseWindow(&menu, testsupport::program());
    // The window was created by the shell call, so the test gets it from the window registry and
    // doesn't own it.
    auto* mainWindow = ui::openedWindow<frmMain>();
    ASSERT_NE(mainWindow, nullptr);
    EXPECT_TRUE(mainWindow->isVisible());
    mainWindow->close();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(endCalls, 0);
}

TEST_F(WarehouseWindowTest, ClosingTheLastWindowAsksAndYesEndsTheProgram)
{
    auto mainWindow = load(accounts::AdvancedRights);
    // load leaves EndProgram unset. Here it gets the program's real end routine, which in turn
    // reaches the counting action installed in SetUp.
    mainWindow->EndProgram = shell::endProgram;
    mainWindow->show();
    dialogs.answer(ui::Answer::No);
    // close returns false when the window refuses it: after No the window stays open and the
    // program runs on.
    EXPECT_FALSE(mainWindow->close());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("您确定要退出本系统吗？"));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("退出系统"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Information);
    EXPECT_EQ(dialogs.messages[0].buttons, ui::Buttons::YesNo);
    EXPECT_EQ(endCalls, 0);
    dialogs.answer(ui::Answer::Yes);
    EXPECT_TRUE(mainWindow->close());
    EXPECT_EQ(endCalls, 1);
    // The counting action doesn't touch the session, so it is the end routine itself that closed
    // the connection.
    EXPECT_FALSE(testsupport::session().connectionOpened());
}

} // namespace

namespace {

TEST_F(WarehouseWindowTest, NewGoodsRowTakesTheBoxesAndTheUnitListFillsTheUnit)
{
    auto mainWindow = load(accounts::AdvancedRights);
    mainWindow->show();
    mainWindow->SSTab1->setCurrentIndex(2);
    control<QLineEdit>(mainWindow->goodsPage, "货物编号")->setText(QStringLiteral("G7"));
    control<QLineEdit>(mainWindow->goodsPage, "货物名称新货物")->setText(QStringLiteral("垫片"));
    control<QLineEdit>(mainWindow->goodsPage, "货物规格新货物")->setText(QStringLiteral("M8"));

    // The unit is left empty above, because a click into its box is what brings up the list of
    // units.
    QTest::mouseClick(control<QLineEdit>(mainWindow->goodsPage, "计量单位"), Qt::LeftButton, {}, QPoint(2, 2));
    auto* units = control<QListWidget>(mainWindow->goodsPage, "List_单位");
    EXPECT_FALSE(units->isHidden());
    // Asserted because item(12), the last of the 13, would be null in a shorter list and the next
    // line would dereference it.
    ASSERT_EQ(units->count(), 13);
    EXPECT_EQ(units->item(12)->text(), QStringLiteral("双"));
    // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to the
    // list itself. The item at index 6 is 个.
    QTest::mouseClick(units->viewport(), Qt::LeftButton, {}, units->visualItemRect(units->item(6)).center());
    EXPECT_EQ(control<QLineEdit>(mainWindow->goodsPage, "计量单位")->text(), QStringLiteral("个"));

    // Typing into the new row's code cell puts the boxes' goods in the row; leaving the row stores it.
    warehouse::EditableGrid* grid = control<warehouse::EditableGrid>(mainWindow->goodsPage, "DataGrid2新货物");
    // Rows count from 0, so the number of stored rows is also the index of the blank row after
    // them.
    const int newRow = grid->rows()->storedRowCount();
    EXPECT_TRUE(grid->rows()->flags(grid->rows()->index(newRow, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(grid->rows()->flags(grid->rows()->index(newRow, 2)) & Qt::ItemIsEditable);
    grid->setCurrentIndex(grid->rows()->index(newRow, 0));
    // The text typed is not kept: it only starts the new row, which takes its code G7 and the
    // other values from the boxes. The category is empty because its box was never filled.
    grid->rows()->setData(grid->rows()->index(newRow, 0), QStringLiteral("随便"), Qt::EditRole);
    EXPECT_TRUE(mainWindow->goodsPage->newGoodsRowPending());
    EXPECT_EQ(grid->rows()->rowTexts(newRow).mid(0, 5), (QStringList { "G7", "垫片", "", "M8", "个" }));
    // Leaving the pending row downwards stores it, after which nothing is pending and the table
    // has G7.
    grid->setCurrentIndex(grid->rows()->index(newRow + 1, 0));
    EXPECT_FALSE(mainWindow->goodsPage->newGoodsRowPending());
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT 货物名称 FROM 货物信息 WHERE 编号 = 'G7'"))->toString(),
        QStringLiteral("垫片"));
}

} // namespace

namespace {

TEST_F(WarehouseWindowTest, HeaderSortsShareTheirFlagsAcrossGridsAndNewRegisterRowsAreLogged)
{
    auto mainWindow = load(accounts::AdvancedRights);
    mainWindow->show();
    // As texts M10 comes before M8, since 1 sorts before 8. Which of the two is in row 0 therefore
    // tells the direction of a sort.
    for (const char* spec : { "M8", "M10" }) {
        db::exec(db(), QStringLiteral("INSERT INTO 货物信息 (编号, 货物规格) VALUES (?, ?)"),
            { QString::fromUtf8(spec), QString::fromUtf8(spec) });
        db::exec(db(), QStringLiteral("INSERT INTO 经办人 (编号, 电话号码) VALUES (?, ?)"),
            { QString::fromUtf8(spec), QString::fromUtf8(spec) });
    }
    mainWindow->SSTab1->setCurrentIndex(2);
    // The first click on column 3 sorts ascending, so M10 comes first.
    clickHeader(control<warehouse::EditableGrid>(mainWindow->goodsPage, "DataGrid2新货物"), 3);
    EXPECT_EQ(control<warehouse::EditableGrid>(mainWindow->goodsPage, "DataGrid2新货物")->rows()->rowTexts(0).value(3),
        QStringLiteral("M10"));
    mainWindow->SSTab1->setCurrentIndex(3);
    control<QRadioButton>(mainWindow->registersPage, "XPRadioButton1_1")->click();
    warehouse::EditableGrid* handlers = control<warehouse::EditableGrid>(mainWindow->registersPage, "DataGrid1经办人");
    // This is the first click on the handlers' grid, yet it sorts descending with M8 first. The
    // click on column 3 of the goods grid had already turned the direction that both grids share
    // for that column.
    clickHeader(handlers, 3);
    EXPECT_EQ(handlers->rows()->rowTexts(0).value(3), QStringLiteral("M8"));
    // Chosen again, the register keeps its order.
    control<QRadioButton>(mainWindow->registersPage, "XPRadioButton1_1")->click();
    EXPECT_EQ(handlers->rows()->rowTexts(0).value(3), QStringLiteral("M8"));

    // A new handler typed into the grid's last row is stored when the cursor leaves it, and logged.
    const int newRow = handlers->rows()->storedRowCount();
    handlers->setCurrentIndex(handlers->rows()->index(newRow, 0));
    // Typing a code into the blank row makes it a pending new handler. Nothing needs to be filled
    // in the boxes first, and the quote in H'9 has to survive the insert.
    handlers->rows()->setData(handlers->rows()->index(newRow, 0), QStringLiteral("H'9"), Qt::EditRole);
    EXPECT_TRUE(mainWindow->registersPage->newRegisterRowPending());
    // Moving to a stored row ends the pending one by storing it.
    handlers->setCurrentIndex(handlers->rows()->index(0, 0));
    EXPECT_FALSE(mainWindow->registersPage->newRegisterRowPending());
    EXPECT_EQ(warehousetest::count(db(), QStringLiteral("SELECT COUNT(*) FROM 经办人 WHERE 编号 = ?"), { "H'9" }), 1);
    EXPECT_EQ(warehouse::CheckAdo(db())
                  .select(QStringLiteral("SELECT 操作内容 FROM 系统日志"))
                  .text(0, QStringLiteral("操作内容")),
        QStringLiteral("增加客户"));
    // Sorting and storing through the grid work without a message, unlike adding a handler with
    // the button.
    EXPECT_TRUE(dialogs.messages.empty());
}

} // namespace
