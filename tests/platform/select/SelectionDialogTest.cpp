// The selection dialog (数据选择): controls, short form, which row OK and a double-click choose.
#include "platform/select/SelectionDialog.h"
#include "platform/db/Database.h"
#include "platform/select/Pick.h"
#include "platform/select/PickListModel.h"
#include "support/AppFixture.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using selection::PickAnswer;
using selection::SelectionDialog;

namespace {

// Drives the selection dialog with real mouse events and button clicks against tables filled in
// SetUp, then reads back what it answers. A test normally goes through opened(), which sets the
// statement, chooses the form, loads the rows and shows the window, and then uses the static
// helpers to click a row or header. The answer is read from the dialog after it has closed. The
// last test goes through selection::pick instead, where the script's modal callback operates the
// dialog. Expected pixel sizes are written as twips divided by 15, with the fraction dropped.
const QString ItemsStatement = QStringLiteral("SELECT 物品编号,物品名称,物品数量,备注 from 物品 order by 物品编号 ");

class SelectionDialogTest : public testsupport::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // The note column has no declared type, and that matters to the column width test. The
        // codes 10, 2 and 7 sort differently as numbers and as text, which the header test relies
        // on.
        db().execute(QStringLiteral("CREATE TABLE 仓位 (编号 INTEGER PRIMARY KEY, 仓库名称 TEXT, 日期 DATE, 备注)"));
        for (const QVariantList& row : {
                 QVariantList { 10, QStringLiteral("二号库"), QStringLiteral("2026-12-02"), QStringLiteral("北") },
                 QVariantList { 2, QStringLiteral("一号库"), QStringLiteral("2026-12-01"), QVariant() },
                 QVariantList { 7, QStringLiteral("三号库"), QStringLiteral("2026-11-30"), QStringLiteral("南") },
             })
            db::exec(db(), QStringLiteral("INSERT INTO 仓位 VALUES (?, ?, ?, ?)"), row);
        // Inserted out of code order, so that the order by in ItemsStatement has a visible effect:
        // 00001 茶杯, 00002 茶壶, 00003 茶叶.
        for (const QStringList& item : {
                 QStringList { QStringLiteral("00003"), QStringLiteral("茶叶"), QStringLiteral("1"), QString() },
                 QStringList {
                     QStringLiteral("00001"), QStringLiteral("茶杯"), QStringLiteral("2"), QStringLiteral("易碎") },
                 QStringList { QStringLiteral("00002"), QStringLiteral("茶壶"), QStringLiteral("1"), QString() },
             })
            db::exec(db(), QStringLiteral("INSERT INTO 物品 (物品编号, 物品名称, 物品数量, 备注) VALUES (?, ?, ?, ?)"),
                { item[0], item[1], item[2], item[3] });
    }

    // A dialog on the data folder's database, loaded and shown as a caller shows it.
    std::unique_ptr<SelectionDialog> opened(
        const QString& sql, const QVariantList& params = {}, selection::PickForm form = selection::PickForm::Full)
    {
        // The statement, title and form are all set before load(), and the window is shown last.
        // The caller owns the dialog, which outlives its own closing, so its answer can still be
        // read.
        auto dialog = std::make_unique<SelectionDialog>();
        dialog->setStatement(testsupport::session().connectionString(), sql, params);
        dialog->title = QStringLiteral("请选择仓库");
        if (form == selection::PickForm::Short)
            dialog->setShortForm();
        dialog->load();
        dialog->show();
        // Lets the pending show and layout events run, since the tests then measure sizes and
        // compute click positions from the grid's geometry.
        QApplication::processEvents();
        return dialog;
    }

    static void doubleClickRow(SelectionDialog& dialog, int row)
    {
        // visualRect gives viewport coordinates, so the event has to go to the viewport and not to
        // the table view itself. The row must exist and be scrolled into view for the click to
        // land on it.
        QTableView* grid = dialog.DataGrid1;
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

    static void clickHeader(SelectionDialog& dialog, int column)
    {
        QHeaderView* header = dialog.DataGrid1->horizontalHeader();
        // The middle of the section, well away from its edges, where a press would start resizing
        // the column instead of clicking it. The position already allows for horizontal scrolling.
        const QPoint middle(
            header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
    }

    // Reads the texts from the list model in its current row order, so a sort by header shows up
    // here. The column must be one that the statement selects.
    static QStringList shownColumn(const SelectionDialog& dialog, int column)
    {
        QStringList texts;
        for (int row = 0; row < dialog.listModel()->rowCount(); ++row)
            texts << dialog.listModel()->rowTexts(row)[column];
        return texts;
    }
};

TEST_F(SelectionDialogTest, WindowAndControls)
{
    const auto dialog = opened(QStringLiteral("select 编号, 仓库名称 from 仓位"));
    EXPECT_EQ(dialog->objectName(), QStringLiteral("数据选择"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("请选择仓库"));
    // 15 twips make one pixel at 96 dpi, so the full form is 459 by 716 pixels and the grid below
    // is 637 high.
    EXPECT_EQ(dialog->size(), QSize(6885 / 15, 10740 / 15));
    EXPECT_EQ(
        dialog->Label7->text(), QStringLiteral("注：双击某条记录时---->>>即选中此条记录且返回！(点击列头可排序)"));
    EXPECT_EQ(dialog->OKButton->text(), QStringLiteral("确  定"));
    EXPECT_EQ(dialog->CancelButton->text(), QStringLiteral("取  消"));
    EXPECT_EQ(dialog->DataGrid1->height(), 9555 / 15);
    EXPECT_FALSE(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(dialog->DataGrid1->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("仓库名称"));
}

// The short form is 348 pixels high and its OK button lies at or below that edge, out of reach of
// the mouse, so the row is chosen by double-click. Ordered by code the rows are 2, 7, 10, and row
// 1 is therefore 三号库.
TEST_F(SelectionDialogTest, ShortFormHidesTheButtonsBelowTheVisibleArea)
{
    const auto dialog
        = opened(QStringLiteral("select 编号, 仓库名称 from 仓位 order by 编号"), {}, selection::PickForm::Short);
    EXPECT_EQ(dialog->size(), QSize(6885 / 15, 5220 / 15));
    // Integer division drops the fraction: 3955 / 15 gives 263.
    EXPECT_EQ(dialog->DataGrid1->height(), 3955 / 15);
    EXPECT_GE(dialog->OKButton->y(), dialog->height());
    doubleClickRow(*dialog, 1);
    EXPECT_EQ(dialog->answer().result2, QStringLiteral("三号库"));
}

// A column's width depends on the whole set of columns and not on its own type alone: 编号 gets 1700
// twips beside one other column, 1000 beside two and 620 beside three, that is 113, 66 and 41
// pixels.
TEST_F(SelectionDialogTest, ColumnWidthsFollowTheDeclaredTypes)
{
    const struct {
        const char* sql;
        std::vector<int> widthsTwips;
    } cases[] = {
        { "select 编号, 仓库名称 from 仓位", { 1700, 3400 } },
        { "select 编号, 仓库名称, 日期 from 仓位", { 1000, 1500, 8000 } },
        { "select 编号, 仓库名称, 日期, 备注 from 仓位", { 620, 1240, 820, 1120 } },
    };
    for (const auto& c : cases) {
        const auto dialog = opened(QString::fromUtf8(c.sql));
        for (size_t column = 0; column < c.widthsTwips.size(); ++column)
            EXPECT_EQ(dialog->DataGrid1->columnWidth(static_cast<int>(column)), c.widthsTwips[column] / 15)
                << c.sql << " column " << column;
    }
}

// OK takes the current row, which is the first one right after loading. Code 2 comes back as text,
// and its NULL note as an empty string, which still counts as a regular answer because the other
// fields are filled.
TEST_F(SelectionDialogTest, OkBeforeAnyClickChoosesTheFirstRow)
{
    const auto dialog = opened(QStringLiteral("select 编号, 仓库名称, 备注 from 仓位 order by 编号"));
    dialog->OKButton->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->answer(), (PickAnswer { QStringLiteral("2"), QStringLiteral("一号库"), QString(), {}, {} }));
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(SelectionDialogTest, DoubleClickChoosesTheClickedRow)
{
    const auto dialog = opened(QStringLiteral("select 编号, 仓库名称, 日期, 备注 from 仓位 order by 编号"));
    // Row 2 in code order is code 10. A double-click both chooses and closes, with no OK needed.
    doubleClickRow(*dialog, 2);
    EXPECT_EQ(dialog->answer(),
        (PickAnswer {
            QStringLiteral("10"), QStringLiteral("二号库"), QStringLiteral("2026-12-02"), QStringLiteral("北"), {} }));
    EXPECT_FALSE(dialog->isVisible());
}

// The first row is highlighted from the start; a double-click below the last row must not take
// it for the one meant.
TEST_F(SelectionDialogTest, DoubleClickOnTheBlankPartBelowTheRowsChoosesNothing)
{
    const auto dialog = opened(QStringLiteral("select 编号, 仓库名称, 日期, 备注 from 仓位 order by 编号"));
    QTableView* grid = dialog->DataGrid1;
    const QRect lastRow = grid->visualRect(grid->model()->index(2, 0));
    // Three row heights below the bottom of the last row, in the same column, so only the missing
    // row sets this point apart from a valid one.
    const QPoint blank(lastRow.center().x(), lastRow.bottom() + 3 * lastRow.height());
    // Both conditions must hold for the test to mean anything: the point has to lie inside the
    // viewport, and no row may be there.
    ASSERT_LT(blank.y(), grid->viewport()->height());
    ASSERT_FALSE(grid->indexAt(blank).isValid());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, blank);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->answer(), PickAnswer {});

    // A row is still chosen by its double-click afterwards.
    doubleClickRow(*dialog, 1);
    EXPECT_EQ(dialog->answer().result2, QStringLiteral("三号库"));
    EXPECT_FALSE(dialog->isVisible());
}

// The sixth value, 1, is dropped, since an answer has five fields. The constants would come back
// once per stored row, so limit 1 keeps a single one. Numbers are returned as text.
TEST_F(SelectionDialogTest, OnlyTheFirstFiveColumnsAreReturned)
{
    const auto dialog = opened(QStringLiteral("select 6, 5, 4, 3, 2, 1 as 最后 from 仓位 limit 1"));
    dialog->OKButton->click();
    EXPECT_EQ(dialog->answer(),
        (PickAnswer {
            QStringLiteral("6"), QStringLiteral("5"), QStringLiteral("4"), QStringLiteral("3"), QStringLiteral("2") }));
}

TEST_F(SelectionDialogTest, NothingChosenWhenTheListIsEmpty)
{
    // No row has code 99, so the grid is empty. OK still closes the dialog but leaves the answer
    // unchosen, whereas the double-click neither chooses nor closes.
    const struct {
        const char* name;
        std::function<void(SelectionDialog&)> choose;
        bool staysOpen; // a double-click on no row does nothing at all
    } cases[] = {
        { "确定", [](SelectionDialog& d) { d.OKButton->click(); }, false },
        { "double-click",
            [](SelectionDialog& d) { QTest::mouseDClick(d.DataGrid1->viewport(), Qt::LeftButton, {}, QPoint(20, 20)); },
            true },
    };
    for (const auto& c : cases) {
        const auto dialog = opened(QStringLiteral("select 编号, 仓库名称 from 仓位 where 编号 = ?"), { 99 });
        c.choose(*dialog);
        EXPECT_FALSE(dialog->answer().chosen()) << c.name;
        EXPECT_EQ(dialog->isVisible(), c.staysOpen) << c.name;
    }
}

// Both ways out must end as Rejected with an empty answer, even though a row was current.
TEST_F(SelectionDialogTest, CancelAndTheCloseBoxChooseNothing)
{
    const struct {
        const char* name;
        std::function<void(SelectionDialog&)> leave;
    } cases[] = {
        { "取消", [](SelectionDialog& d) { d.CancelButton->click(); } },
        { "close box", [](SelectionDialog& d) { d.close(); } },
    };
    for (const auto& c : cases) {
        const auto dialog = opened(QStringLiteral("select 编号, 仓库名称 from 仓位"));
        // Makes the second row current first, so an answer that wrongly took the current row would
        // not be empty.
        dialog->DataGrid1->setCurrentIndex(dialog->DataGrid1->model()->index(1, 0));
        c.leave(*dialog);
        EXPECT_EQ(dialog->result(), QDialog::Rejected) << c.name;
        EXPECT_EQ(dialog->answer(), PickAnswer {}) << c.name;
        // Rejected is also the result of a QDialog that has not finished yet, so this check shows
        // that it really closed.
        EXPECT_FALSE(dialog->isVisible()) << c.name;
    }
}

// The clicks run in turn on one dialog, each sorting the order left by the one before. As text, 10
// would come before 2; by value the codes run 2, 7, 10. The dates put code 7 (11-30) first, then 2
// (12-01) and 10 (12-02). By note, the NULL of code 2 precedes 北 and 南.
TEST_F(SelectionDialogTest, HeaderClickSortsTheLoadedRowsAscending)
{
    const auto dialog = opened(QStringLiteral("select 编号, 仓库名称, 日期, 备注 from 仓位"));
    const struct {
        int column;
        QStringList codes;
    } clicks[] = {
        { 0, { QStringLiteral("2"), QStringLiteral("7"), QStringLiteral("10") } }, // by value, not by text
        { 0, { QStringLiteral("2"), QStringLiteral("7"), QStringLiteral("10") } }, // a second click: the same order
        { 2, { QStringLiteral("7"), QStringLiteral("2"), QStringLiteral("10") } },
        { 3, { QStringLiteral("2"), QStringLiteral("10"), QStringLiteral("7") } }, // the empty cell first
    };
    for (const auto& click : clicks) {
        clickHeader(*dialog, click.column);
        EXPECT_EQ(shownColumn(*dialog, 0), click.codes) << "column " << click.column;
        // Each sort puts the current row back at the top, so OK afterwards takes the first row of
        // the new order.
        EXPECT_EQ(dialog->DataGrid1->currentIndex().row(), 0);
    }
    // Sorting must leave the width chosen at loading, 74 pixels, as it was.
    EXPECT_EQ(dialog->DataGrid1->columnWidth(3), 1120 / 15);
    dialog->OKButton->click();
    // The last sort was by note, whose first row is code 2.
    EXPECT_EQ(dialog->answer().result1, QStringLiteral("2"));
}

// The statement already ends in an order by, and the header click must still take over. The names
// sort by character code, not by pinyin: 叶 (U+53F6), 壶 (U+58F6), 杯 (U+676F), the exact reverse of
// the order by item code.
TEST_F(SelectionDialogTest, AStatementWithItsOwnOrderSortsByTheClickedHeaderToo)
{
    const auto dialog = opened(ItemsStatement);
    EXPECT_EQ(shownColumn(*dialog, 1),
        (QStringList { QStringLiteral("茶杯"), QStringLiteral("茶壶"), QStringLiteral("茶叶") }));
    clickHeader(*dialog, 1);
    EXPECT_EQ(shownColumn(*dialog, 1),
        (QStringList { QStringLiteral("茶叶"), QStringLiteral("茶壶"), QStringLiteral("茶杯") }));
    // Row 2 is now 茶杯, so the answer must be 00001; the row is taken from the sorted order, not
    // the loaded one.
    doubleClickRow(*dialog, 2);
    EXPECT_EQ(dialog->answer().result1, QStringLiteral("00001"));
    EXPECT_TRUE(dialogs.messages.empty());
}

// The selected column does not exist, so the statement fails on loading. The dialog opens all the
// same, with its title and no rows, and OK closes it with nothing chosen.
TEST_F(SelectionDialogTest, ARefusedStatementShowsAnEmptyListWithoutAMessage)
{
    const auto dialog = opened(QStringLiteral("select 不存在 from 仓位"));
    EXPECT_EQ(dialog->DataGrid1->model()->rowCount(), 0);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("请选择仓库"));
    dialog->OKButton->click();
    EXPECT_FALSE(dialog->answer().chosen());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(SelectionDialogTest, PickShowsTheDialogAndReturnsTheChoice)
{
    // Makes pick open the real dialog instead of taking a queued answer; the dialog then reaches
    // the modal callback set in the loop.
    picks.openDialogs = true;
    QStringList captions;
    std::vector<int> heights;
    const struct {
        const char* name;
        selection::PickForm form;
        std::function<void(SelectionDialog&)> act;
        PickAnswer expected;
    } cases[] = {
        { "确定 on the full form", selection::PickForm::Full, [](SelectionDialog& d) { d.OKButton->click(); },
            { QStringLiteral("00002"), QStringLiteral("茶壶"), QStringLiteral("1"), QString(), {} } },
        { "double-click on the short form", selection::PickForm::Short,
            [](SelectionDialog& d) {
                // The callback gets the dialog before it is shown, and a double-click needs a
                // laid-out row to aim at. Clicking a button from code, as the other cases do,
                // needs no visible window.
                d.show();
                doubleClickRow(d, 0);
            },
            { QStringLiteral("00002"), QStringLiteral("茶壶"), QStringLiteral("1"), QString(), {} } },
        { "取消", selection::PickForm::Full, [](SelectionDialog& d) { d.CancelButton->click(); }, {} },
    };
    for (const auto& c : cases) {
        // Takes the place of the modal loop: it operates the dialog, then hands back the result
        // the dialog reached, which tells pick whether a row was chosen.
        dialogs.modal = [&](QDialog& shown) {
            auto* dialog = qobject_cast<SelectionDialog*>(&shown);
            EXPECT_NE(dialog, nullptr);
            captions << shown.windowTitle();
            heights.push_back(shown.height());
            c.act(*dialog);
            return shown.result();
        };
        const PickAnswer answer = selection::pick(testsupport::session().connectionString(),
            { QStringLiteral("SELECT 物品编号,物品名称,物品数量,备注 from 物品 where 物品名称 = ?"),
                { QStringLiteral("茶壶") }, QStringLiteral("请选择寄件物品"), c.form });
        EXPECT_EQ(answer, c.expected) << c.name;
    }
    EXPECT_EQ(captions, QStringList(3, QStringLiteral("请选择寄件物品")));
    // 716, 348 and 716 pixels: the form in the request reaches the dialog.
    EXPECT_EQ(heights, (std::vector<int> { 10740 / 15, 5220 / 15, 10740 / 15 }));
    // Picks are recorded even when real dialogs answer them.
    EXPECT_EQ(picks.picks.size(), 3u);
}

} // namespace
