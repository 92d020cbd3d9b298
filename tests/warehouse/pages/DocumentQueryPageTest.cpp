// The document query page (单据查询): its query, failures, pickers, history, print and export titles.
#include "warehouse/pages/DocumentQueryPage.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/Backups.h"
#include "platform/db/Database.h"
#include "report/FlexGrid.h"
#include "support/Controls.h"
#include "warehouse/pages/frmMain.h"
#include "warehouse/windows/DocumentWindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

using namespace warehousetest;
using testsupport::control;

// Drives the document query page through its real widgets against a test database and checks the
// grid, the buttons, the message boxes and the stored rows. The fixture seeds two requisitions,
// one pending and one posted, and offers a helper that chooses a document type and runs the query.
// Most tests build the page alone, while the first hosts it in the main window. Prompts and
// pickers are answered from the inherited `dialogs`, `picks`, `promptPresses` and `steps`, so an
// answer has to be set before the click that needs it. The last tests change a listed row over a
// second connection before cancelling it.
class DocumentQueryPageTest : public DocumentWindowFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the inserts below need its database and the handlers
        // already in it. A name not found in 经办人 would make the subselect NULL rather than fail
        // here.
        DocumentWindowFixture::SetUp();
        const char* const lines[][3] = { { "LL001", "张三", "待批准" }, { "LL002", "王五", "已审核" } };
        for (const auto& line : lines)
            db::exec(db(),
                "INSERT INTO 领料单 (单据编号, 货物编号, 经办人编号, 仓库编号, 定单状况, 出库时间, 出库单价, 申请数量)"
                " VALUES (?, 'G1', (SELECT 编号 FROM 经办人 WHERE 联系人 = ?), 1, ?, '2026-03-05', 10000, 20000)",
                { QString::fromUtf8(line[0]), QString::fromUtf8(line[1]), QString::fromUtf8(line[2]) });
    }

    // The type is set before the click because the page refuses to query without one, as the first
    // test shows.
    void query(warehouse::DocumentQueryPage& page, const QString& type)
    {
        control<QComboBox>(&page, "单据名称")->setCurrentText(type);
        control<QPushButton>(&page, "查询")->click();
    }
};

TEST_F(DocumentQueryPageTest, TheWindowShowsThePageAndItsQueryFillsTheGrid)
{
    frmMain main(session(), testsupport::program().documentColour, testsupport::program().documentFields);
    main.Form_Load(QDate(2026, 3, 5));
    ASSERT_NE(main.documentPage, nullptr);
    EXPECT_EQ(main.SSTab1->tabText(1), "单据查询");
    warehouse::DocumentQueryPage& page = *main.documentPage;

    // No type is chosen yet, so the click must give this one message and nothing else. It also
    // counts as the first of the two messages checked further down.
    control<QPushButton>(&page, "查询")->click();
    EXPECT_EQ(dialogs.texts(), QStringList { "请选择单据名称!" });

    query(page, "领料单");
    report::FlexGrid* grid = control<report::FlexGrid>(&page, "MSFGrid1单据");
    // The header is row 0, so two requisitions make three rows. LL002 comes first although it was
    // inserted last, which puts the pending LL001 in row 2, the row clicked below. Column 12 holds
    // the status.
    EXPECT_EQ(grid->rows(), 3);
    EXPECT_EQ(grid->textMatrix(1, 0), "LL002");
    EXPECT_EQ(grid->textMatrix(2, 12), "待批准");
    EXPECT_EQ(grid->cellBackColor(2, 12), QColor(0xE7, 0xEB, 0xFE));
    // The button is looked up by its object name, 清除领料, which differs from the caption it shows.
    EXPECT_EQ(control<QPushButton>(&page, "清除领料")->text(), "取消领料单");
    EXPECT_TRUE(control<QPushButton>(&page, "清除领料")->isEnabled());
    EXPECT_TRUE(control<QLabel>(&page, "Label46")->styleSheet().contains("#c00000"));
    main.SSTab1->setCurrentIndex(1);
    main.show();
    testsupport::saveScreen(&main, QStringLiteral("frmMain_单据查询"));

    // The pending line is cancelled; the posted one stays.
    testsupport::clickCell(grid, 2, 0);
    control<QPushButton>(&page, "清除领料")->click();
    EXPECT_EQ(dialogs.texts().back(), "单据编号：LL001 已取消此领料业务成功。");
    EXPECT_EQ(grid->textMatrix(2, 12), "已取消");
    testsupport::clickCell(grid, 1, 0);
    control<QPushButton>(&page, "清除领料")->click();
    // Still two messages, the missing type and the successful cancellation: pressing the button on
    // the posted line says nothing and changes nothing.
    EXPECT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(grid->textMatrix(1, 12), "已审核");
    EXPECT_EQ(count(db(), "SELECT count(*) FROM 领料单 WHERE 定单状况 = '已审核'"), 1);

    // The hidden button hands the stock page's records to the preview library; there are none here.
    EXPECT_FALSE(control<QPushButton>(&page, "打印")->isVisibleTo(&main));
    // `click()` works on a hidden button as long as it is enabled, so the handler can be run
    // without showing it.
    control<QPushButton>(&page, "打印")->click();
    EXPECT_EQ(dialogs.texts().back(), "没有打印数据或打印数据未初始化!");

    // No receipts are seeded, so only the header row is left of the three rows shown before.
    // Cancelling and the status filter do not apply to this type, and the heading goes from red
    // back to black.
    query(page, "入库单");
    EXPECT_EQ(grid->cols(), 13);
    EXPECT_EQ(grid->rows(), 1);
    EXPECT_EQ(control<QLabel>(&page, "Label46")->text(), "入库单查询数据一览");
    EXPECT_TRUE(control<QLabel>(&page, "Label46")->styleSheet().contains("#000000"));
    EXPECT_FALSE(control<QPushButton>(&page, "清除领料")->isEnabled());
    EXPECT_FALSE(control<QRadioButton>(&page, "XPRadio单据状态_0")->isEnabled());
}

TEST_F(DocumentQueryPageTest, AFailingQueryShowsItsSourceAndTheGridStaysVisible)
{
    warehouse::DocumentQueryPage page(warehouse::contextOf(session()));
    // The page has to be shown, or the `isVisible()` check after the failure could not hold.
    page.show();
    page.RefreshDocumentPage(QDate(2026, 3, 5));
    auto* backups = control<QListWidget>(&page, "fileBackup单据");
    // The list names a file that was never created, so the query fails when it needs that
    // database. The entry is added after the refresh, which fills the list itself, and is selected
    // as the last row so that other entries do not matter.
    backups->addItem("missing.db");
    backups->setCurrentRow(backups->count() - 1);
    // The backup is selected before the box is ticked, since ticking with nothing selected unticks
    // the box again.
    control<QCheckBox>(&page, "Check2单据")->click();
    ASSERT_TRUE(control<QCheckBox>(&page, "Check2单据")->isChecked());
    EXPECT_FALSE(page.historyDatabaseFile().isEmpty());
    query(page, "领料单");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, "提示");
    EXPECT_TRUE(dialogs.messages[0].text.startsWith("QueryDocuments："));
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Exclamation);
    EXPECT_TRUE(control<report::FlexGrid>(&page, "MSFGrid1单据")->isVisible());
    // History mode never cancels: the rows may come from another file than the update would hit.
    EXPECT_FALSE(control<QPushButton>(&page, "清除领料")->isEnabled());

    // A refresh leaves history mode, so the next query reads the current database again.
    page.RefreshDocumentPage(QDate(2026, 3, 5));
    EXPECT_FALSE(control<QCheckBox>(&page, "Check2单据")->isChecked());
    EXPECT_TRUE(page.historyDatabaseFile().isEmpty());
}

TEST_F(DocumentQueryPageTest, ATypedWarehouseThatWasNeverPickedIsRefused)
{
    warehouse::DocumentQueryPage page(warehouse::contextOf(session()));
    // Text set directly fills the box but not the warehouse id, which only a pick supplies. The
    // query is refused before any row is read into the grid, leaving the header alone.
    control<QLineEdit>(&page, "单据仓库名称")->setText("W1");
    query(page, "领料单");
    EXPECT_EQ(dialogs.texts(), QStringList { "请双击仓库名称框选择仓库!" });
    EXPECT_EQ(control<report::FlexGrid>(&page, "MSFGrid1单据")->rows(), 1);
}

TEST_F(DocumentQueryPageTest, FilterBoxesArePickedByDoubleClick)
{
    warehouse::DocumentQueryPage page(warehouse::contextOf(session()));
    page.show();
    struct Case {
        QWidget* target;
        QStringList answer;
        const char* sql;
        const char* title;
    };
    // Each answer is a row of the picker's columns, key first and name second. The remark box is a
    // QPlainTextEdit, which receives its mouse events through its viewport, so the double click
    // goes there and not to the edit itself.
    const Case cases[] = {
        { control<QLineEdit>(&page, "经办人"), { "H1", "张三" }, "select 编号,联系人 from 经办人", "请选择经办人" },
        { control<QLineEdit>(&page, "货物名称单据"), { "G1", "螺丝" },
            "select 编号,货物名称,货物类别,货物规格 from 货物信息", "请选择货物名称" },
        { control<QPlainTextEdit>(&page, "单据备注")->viewport(), { "P1", "一期" },
            "select 编号,新工程名称 from 新工程", "请选择工程名称名称" },
        { control<QLineEdit>(&page, "单据仓库名称"), { "1", "W1" }, "select 编号,仓库名称 from 仓库",
            "请选择查询仓库" },
    };
    for (const Case& c : cases) {
        picks.chooseTexts(c.answer);
        QTest::mouseDClick(c.target, Qt::LeftButton);
        ASSERT_FALSE(picks.picks.empty());
        EXPECT_EQ(picks.picks.back().request.sql, QString::fromUtf8(c.sql));
        EXPECT_EQ(picks.picks.back().request.title, QString::fromUtf8(c.title));
    }
    // A cancelled pick must leave the earlier choice in place, so 张三 is still expected below. The
    // warehouse box shows the name W1 while the page keeps the id 1 from the same answer.
    picks.cancel();
    QTest::mouseDClick(control<QLineEdit>(&page, "经办人"), Qt::LeftButton);
    EXPECT_EQ(control<QLineEdit>(&page, "经办人")->text(), "张三");
    EXPECT_EQ(control<QLineEdit>(&page, "货物名称单据")->text(), "螺丝");
    EXPECT_EQ(control<QPlainTextEdit>(&page, "单据备注")->toPlainText(), "一期");
    EXPECT_EQ(control<QLineEdit>(&page, "单据仓库名称")->text(), "W1");
    EXPECT_EQ(page.documentWarehouseId(), "1");
}

TEST_F(DocumentQueryPageTest, ARequisitionFromPublishingToPostingAsANewUserSeesIt)
{
    // The seeded requisitions are removed so that the one published below is the only line and
    // sits in row 1, where both helpers look.
    db::exec(db(), "DELETE FROM 领料单");
    setStock(db(), "G1", "10");
    warehouse::DocumentQueryPage page(warehouse::contextOf(session()));
    page.show();
    page.RefreshDocumentPage(QDate(2026, 3, 5));
    report::FlexGrid* grid = control<report::FlexGrid>(&page, "MSFGrid1单据");
    // Runs the query anew and returns the status of the first line, or an empty string when only
    // the header is there.
    auto statusShown = [&] {
        control<QComboBox>(&page, "单据名称")->setCurrentText("领料单");
        control<QPushButton>(&page, "查询")->click();
        return grid->rows() > 1 ? grid->textMatrix(1, 12) : QString();
    };
    // `steps` is set before the click because the document window runs during it. It is cleared
    // afterwards since it refers to locals of this call. The `opened` flag makes the test fail if
    // no window came up, as the checks inside `onWindow` would then be skipped silently.
    auto openRow = [&](std::function<void(warehouse::DocumentWindow&)> onWindow) {
        bool opened = false;
        steps = [&](warehouse::DocumentWindow& w) {
            opened = true;
            onWindow(w);
        };
        testsupport::clickCell(grid, 1, 0, true);
        steps = nullptr;
        EXPECT_TRUE(opened);
    };

    // Published and left waiting for approval.
    promptPresses = { 1 };
    // Each pick is queued just before the click that opens its picker. Press 1 at the publishing
    // prompt leaves the document waiting, while press 0 in the next step approves it.
    open(warehouse::DocKind::Requisition, warehouse::DocState::New, [&](warehouse::DocumentWindow& w) {
        picks.chooseListRow(0);
        click(w.货物编号[0]);
        type(w.申请数量[0], "4");
        picks.chooseListRow(0);
        click(w.存放仓库);
        picks.chooseListRow(0);
        click(w.经办人);
        picks.chooseListRow(1);
        click(w.客户);
        w.publishButton->click();
    });
    EXPECT_EQ(statusShown(), "待批准");

    // Opened from the list and approved: the list is read again and shows it approved.
    promptPresses = { 0 };
    openRow([&](warehouse::DocumentWindow& w) {
        EXPECT_TRUE(w.PendingDocReopened);
        w.publishButton->click();
    });
    // The grid is read directly and not through `statusShown`, whose own query would hide a page
    // that failed to refresh itself.
    EXPECT_EQ(grid->textMatrix(1, 12), "已批准/未审核");

    // Posted with the quantity handed out.
    promptPresses = { 0 };
    openRow([&](warehouse::DocumentWindow& w) {
        EXPECT_TRUE(w.postButton->isEnabled());
        type(w.数量[0], "4");
        w.postButton->click();
    });
    EXPECT_EQ(grid->textMatrix(1, 12), "已审核");
    // Stock falls only by what was handed out: 10 - 4 = 6.
    EXPECT_EQ(stockOf(db(), "G1"), "6");

    // Now it only opens to be looked at.
    openRow([&](warehouse::DocumentWindow& w) {
        EXPECT_FALSE(w.postButton->isEnabled());
        EXPECT_TRUE(w.货物编号[0]->isReadOnly());
        EXPECT_EQ(w.Label22->text(), "注明: 已审核");
    });
}

TEST_F(DocumentQueryPageTest, HistoryReadsTheBackupAndLetsItGo)
{
    warehouse::DocumentQueryPage page(warehouse::contextOf(session()));
    page.RefreshDocumentPage(QDate(2026, 3, 5));
    // No backup to choose: the message, and the box unticked.
    control<QCheckBox>(&page, "Check2单据")->click();
    EXPECT_EQ(dialogs.texts(), QStringList { "请您先选择查询的历史数据库名称!" });
    EXPECT_FALSE(control<QCheckBox>(&page, "Check2单据")->isChecked());

    const QString name = QStringLiteral("VezAZ2026120110.db");
    {
        // The inner block ends the test's own use of the backup before the page opens it, so the
        // removal at the end depends on the page letting go of the file.
        auto backup = db::openDatabase(db::backupFolderPath() + QLatin1Char('/') + name);
        addWarehouseRow(*backup, 1, QStringLiteral("旧库"));
        addNamedGoods(*backup, QStringLiteral("G1"), QStringLiteral("旧螺丝"));
        addHandler(*backup, QStringLiteral("H1"), QStringLiteral("旧人"));
        addRequisitionRow(
            *backup, QStringLiteral("OLD01"), QStringLiteral("G1"), QStringLiteral("H1"), 1, QStringLiteral("待批准"));
    }
    // The folder is read on refresh, so the backup made since the first one appears only now.
    page.RefreshDocumentPage(QDate(2026, 3, 5));
    ASSERT_EQ(control<QListWidget>(&page, "fileBackup单据")->count(), 1);
    control<QListWidget>(&page, "fileBackup单据")->setCurrentRow(0);
    control<QCheckBox>(&page, "Check2单据")->click();
    query(page, "领料单");
    EXPECT_EQ(page.historyDatabaseFile(), name);
    // One line and the header. The current database holds two requisitions and would have given
    // three rows, so this shows that the backup was read.
    ASSERT_EQ(control<report::FlexGrid>(&page, "MSFGrid1单据")->rows(), 2);
    EXPECT_EQ(control<report::FlexGrid>(&page, "MSFGrid1单据")->textMatrix(1, 0), "OLD01");
    EXPECT_EQ(control<report::FlexGrid>(&page, "MSFGrid1单据")->textMatrix(1, 1), "旧螺丝");
    // The backup is closed once the list is shown.
    EXPECT_TRUE(QFile::remove(db::backupFolderPath() + QLatin1Char('/') + name));
}

TEST_F(DocumentQueryPageTest, PrintAndExportTitlesNameTheType)
{
    // The print title joins the system name, the type and a fixed ending. With an empty type the
    // two outer parts simply meet.
    const warehouse::GridReportTitles titles = warehouse::documentListTitles("仓库管理", "请购单");
    EXPECT_EQ(titles.printTitle, "仓库管理请购单单据明细表");
    EXPECT_EQ(titles.exportTitle, "请购单");
    EXPECT_EQ(titles.commas, 6);
    EXPECT_EQ(warehouse::documentListTitles("仓库管理", "").printTitle, "仓库管理单据明细表");
}

// What another program did to the clicked line between the query and 取消领料单.
enum class Other { Changed, Deleted, ChangedBack };

class CancelChangedByAnotherProgramTest : public DocumentQueryPageTest, public ::testing::WithParamInterface<Other> { };

TEST_P(CancelChangedByAnotherProgramTest, TheLineIsCancelledOnlyAsListed)
{
    warehouse::DocumentQueryPage page(warehouse::contextOf(session()));
    page.show();
    page.RefreshDocumentPage(QDate(2026, 3, 5));
    query(page, "领料单");
    report::FlexGrid* grid = control<report::FlexGrid>(&page, "MSFGrid1单据");
    ASSERT_EQ(grid->textMatrix(2, 0), "LL001");
    // The line is selected before the other connection writes, so the page still holds the values
    // it listed.
    testsupport::clickCell(grid, 2, 0);
    {
        const std::unique_ptr<db::Database> other = db::openOtherConnection(db().path());
        // Only the quantity changes and the status stays pending, so a refusal must come from
        // comparing the row with what was listed, not from its status.
        const QString update = QStringLiteral("UPDATE 领料单 SET 申请数量 = ? WHERE 单据编号 = 'LL001'");
        switch (GetParam()) {
        case Other::Changed:
            db::exec(*other, update, { 70000 });
            break;
        case Other::Deleted:
            db::exec(*other, QStringLiteral("DELETE FROM 领料单 WHERE 单据编号 = 'LL001'"));
            break;
        // The quantity goes from 20000 to 70000 and back, so the row equals the listed one and the
        // cancellation goes ahead: values count, not whether a write took place.
        case Other::ChangedBack:
            db::exec(*other, update, { 70000 });
            db::exec(*other, update, { 20000 });
            break;
        }
    }

    control<QPushButton>(&page, "清除领料")->click();

    // Success and refusal alike must leave no transaction open on the page's connection.
    EXPECT_FALSE(db().inTransaction());
    if (GetParam() == Other::ChangedBack) {
        EXPECT_EQ(dialogs.texts(), QStringList { "单据编号：LL001 已取消此领料业务成功。" });
        EXPECT_EQ(count(db(), "SELECT count(*) FROM 领料单 WHERE 定单状况 = '已取消'"), 1);
        return;
    }
    ASSERT_EQ(dialogs.messages.size(), 1u) << dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(dialogs.messages[0].text, "这条记录已被另一个程序修改或删除，请重新打开后再修改");
    EXPECT_EQ(dialogs.messages[0].title, "提示");
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Exclamation);
    // Nothing is cancelled, the other program's change stays, and the grid shows the lines as they now are.
    EXPECT_EQ(count(db(), "SELECT count(*) FROM 领料单 WHERE 定单状况 = '已取消'"), 0);
    // After a change the grid still has the header and two lines, with LL001 pending in row 2.
    // After a deletion it has two rows, and LL002 is the only line.
    if (GetParam() == Other::Changed) {
        EXPECT_EQ(count(db(), "SELECT count(*) FROM 领料单 WHERE 申请数量 = 70000"), 1);
        ASSERT_EQ(grid->rows(), 3);
        EXPECT_EQ(grid->textMatrix(2, 12), "待批准");
    } else {
        ASSERT_EQ(grid->rows(), 2);
        EXPECT_EQ(grid->textMatrix(1, 0), "LL002");
    }
}

// Gives each case a readable test name. GoogleTest needs these names to be unique and made of
// letters and digits.
std::string otherName(const ::testing::TestParamInfo<Other>& param)
{
    switch (param.param) {
    case Other::Changed:
        return "Changed";
    case Other::Deleted:
        return "Deleted";
    case Other::ChangedBack:
        return "ChangedBack";
    }
    return {};
}

INSTANTIATE_TEST_SUITE_P(Records, CancelChangedByAnotherProgramTest,
    ::testing::Values(Other::Changed, Other::Deleted, Other::ChangedBack), otherName);

} // namespace
