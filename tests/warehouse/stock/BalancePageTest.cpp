/*
 * Drives the balance page through its window, from the filled-in boxes to the grid, the messages
 * and the opening rows in the database. Each test seeds one warehouse, scripts the dialogs, opens
 * the form and then calls its handlers directly. The visible names and the keys behind them are
 * set separately, since the handlers accept a name only when its key is present. The form is also
 * reachable through a global pointer, which has to be set before loading and cleared when the
 * window goes.
 */
#include "platform/db/AppDatabase.h"
#include "platform/db/ModuleMain.h"
#include "platform/ui/Dialogs.h"
#include "report/FlexGrid.h"
#include "support/AppFixture.h"
#include "warehouse/WarehouseTestData.h"
#include "warehouse/documents/ApprovalPrompt.h"
#include "warehouse/frmMain.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// 一号库 holds G1 (5 received on 2026-03-02, counted 0 on 2026-05-31) and G2 (nothing, no row).
class BalancePageTest : public testsupport::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        CurrentUserName = QStringLiteral("admin");
        CurrentUserRights = AdvancedRights;
        warehousetest::addWarehouseRow(1, QStringLiteral("一号库"));
        for (const char* code : { "G1", "G2" })
            db::exec(appDb(), QStringLiteral("INSERT INTO 货物信息 (编号, 货物名称) VALUES (?, ?)"),
                { QString::fromUtf8(code), QString::fromUtf8(code) + QStringLiteral("名") });
        // Quantities are stored in ten-thousandths, so 50000 is the 5 the grid shows.
        db::exec(appDb(),
            QStringLiteral(
                "INSERT INTO 入库单 (货物编号, 仓库编号, 入库时间, 入库数量) VALUES ('G1', 1, '2026-03-02', ?)"),
            { qint64(50000) });
        db::exec(appDb(),
            QStringLiteral(
                "INSERT INTO 期初数 (货物编号, 仓库编号, 期初数量, 实盘数量, 上次盘点时间, 现在盘点时间, 盘点人)"
                " VALUES ('G1', 1, 0, 0, '', '2026-05-31', '张三')"));
    }
    void TearDown() override
    {
        // The window goes before the base fixture is torn down, and the global pointer is cleared
        // so that it does not outlive the form.
        window.reset();
        WarehouseMainForm = nullptr;
        AppFixture::TearDown();
    }
    frmMain& open()
    {
        window = std::make_unique<frmMain>();
        WarehouseMainForm = window.get();
        // The boxes are filled only after loading, so that the values set here are the ones in
        // place when a handler runs.
        window->Form_Load(QDate(2026, 12, 1));
        // Fixes the day the sheet takes as today, apart from the date given to Form_Load.
        window->BalanceToday = [] { return QDate(2026, 6, 30); };
        window->平衡表仓库名称->setText(QStringLiteral("一号库"));
        window->BalanceWarehouseKey = QStringLiteral("1");
        window->DTPicker1->setDate(QDate(2026, 3, 1));
        window->DTPicker2->setDate(QDate(2026, 5, 31));
        // Boxes 1, 4 and 9; box 9 repeats G1.
        const std::pair<int, const char*> picked[] = { { 0, "G1" }, { 3, "G2" }, { 8, "G1" } };
        // The indexes start at 0, so index 8 is box 9. Name and code are both set, as a name alone
        // counts as typed by hand.
        for (const auto& [box, code] : picked) {
            window->Text物料[size_t(box)]->setText(QString::fromUtf8(code) + QStringLiteral("名"));
            window->BalanceGoodsCodes[size_t(box)] = QString::fromUtf8(code);
        }
        return *window;
    }
    static QString column(const report::FlexGrid* grid, int col)
    {
        QStringList cells;
        for (int row = 0; row < grid->rows(); ++row)
            cells << grid->textMatrix(row, col);
        return cells.join(QLatin1Char('|'));
    }

    std::unique_ptr<frmMain> window;
};

TEST_F(BalancePageTest, ACountedShortageThenASecondRunShowsNoCount)
{
    ui::DialogScript script;
    script.modal = [](QDialog& prompt) {
        // The cast assumes that the only modal dialog in this run is the prompt asking how the
        // period ends.
        static_cast<Frm_信息提示&>(prompt).XPBut批准_Click();
        return int(QDialog::Accepted);
    };
    frmMain& w = open();
    w.ComputeBalanceSheet();
    const report::FlexGrid* grid = w.MSFGrid1平衡表;
    // One heading column plus G1 and G2; the repeated G1 in box 9 adds none.
    ASSERT_EQ(grid->cols(), 3);
    EXPECT_EQ(column(grid, 1), QStringLiteral("(G1)G1名|0|5|0|0|5|0|0|0|0|0|0|5|0|-5|盘亏"));
    EXPECT_EQ(grid->cellForeColor(15, 1), QColor(192, 0, 0));
    EXPECT_EQ(column(grid, 2), QStringLiteral("(G2)G2名|0|0|0|0|0|0|0|0|0|0|0|0|未实盘||"));
    EXPECT_EQ(grid->cellForeColor(13, 2), QColor(192, 192, 192));
    // The count of 0 becomes the next opening, not the computed 5.
    EXPECT_EQ(warehousetest::count(QStringLiteral("SELECT 期初数量 FROM 期初数 WHERE 货物编号 = 'G1'")), 0);
    EXPECT_TRUE(script.messages.empty());

    // The first run used up the count when it rolled it forward, so the same good now shows as not
    // counted.
    w.ComputeBalanceSheet();
    EXPECT_EQ(grid->textMatrix(13, 1), QStringLiteral("未实盘"));
    EXPECT_EQ(grid->textMatrix(1, 1), QStringLiteral("0"));
}

TEST_F(BalancePageTest, TypedNamesAreRefusedBeforeAnythingRuns)
{
    ui::DialogScript script;
    frmMain& w = open();
    w.Text物料[4]->setText(QStringLiteral("手打的"));
    w.ComputeBalanceSheet();
    w.Text物料[4]->clear();
    // The warehouse's name stays in its box; the missing key alone causes the refusal.
    w.BalanceWarehouseKey.clear();
    w.ComputeBalanceSheet();
    EXPECT_EQ(
        script.texts(), (QStringList { QStringLiteral("物料5：请双击选择物料！"), QStringLiteral("请填写仓库名称") }));
    EXPECT_EQ(w.MSFGrid1平衡表->cols(), 1);
    // Neither refused run may have rolled a row forward, which would have filled in the last count
    // date.
    EXPECT_EQ(warehousetest::count(QStringLiteral("SELECT COUNT(*) FROM 期初数 WHERE 上次盘点时间 <> ''")), 0);
}

TEST_F(BalancePageTest, ResetClearsTheChosenWarehouseOnly)
{
    db::exec(appDb(),
        QStringLiteral("INSERT INTO 期初数 (货物编号, 仓库编号, 期初数量, 上次盘点时间) VALUES"
                       " ('G2', 1, 70000, '2026-05-31'), ('G1', 2, 80000, '2026-05-31')"));
    // An update, because SetUp already stored the one row this good and warehouse may have.
    db::exec(appDb(),
        QStringLiteral("UPDATE 期初数 SET 期初数量 = 90000, 上次盘点时间 = '2026-05-31'"
                       " WHERE 货物编号 = 'G1' AND 仓库编号 = 1"));
    const auto rows = [] {
        QStringList out;
        db::Statement query = appDb().prepare(QStringLiteral(
            "SELECT 货物编号, 仓库编号, 期初数量, 上次盘点时间 FROM 期初数 ORDER BY 仓库编号, 货物编号"));
        while (query.step())
            out << QStringLiteral("%1/%2/%3/[%4]")
                       .arg(query.columnText(0), query.columnText(1), query.columnText(2), query.columnText(3));
        return out.join(QLatin1Char(' '));
    };
    ui::DialogScript script;
    frmMain& w = open();
    // With box 4 emptied, boxes 1 and 9 both name G1: only its row is reset, with a blank date.
    w.Text物料[3]->clear();
    w.ClearLastBalance();
    EXPECT_EQ(rows(), QStringLiteral("G1/1/0/[ ] G2/1/70000/[2026-05-31] G1/2/80000/[2026-05-31]"));
    // With the box ticked the whole warehouse is reset, including G2, whose box is empty. The date
    // becomes an empty text here, where the reset of chosen goods leaves a blank. Warehouse 2
    // keeps its row in both cases.
    w.XPCheckAll->setChecked(true);
    w.ClearLastBalance();
    EXPECT_EQ(rows(), QStringLiteral("G1/1/0/[] G2/1/0/[] G1/2/80000/[2026-05-31]"));
    w.BalanceWarehouseKey.clear();
    w.ClearLastBalance();
    EXPECT_EQ(script.texts(),
        (QStringList { QStringLiteral("清除 已选择的部分物料上次平衡数据成功！"),
            QStringLiteral("清除 已选仓库下所有物料上次平衡数据成功！"), QStringLiteral("请填写仓库名称") }));
}

} // namespace
