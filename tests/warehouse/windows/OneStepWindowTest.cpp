// The one-step document windows: toolbar to saved document, tab order, pickers, locks and failures.
#include "warehouse/windows/OneStepWindow.h"
#include "report/PrinterSource.h"
#include "support/AppFixture.h"
#include "support/PickScript.h"
#include "warehouse/CopiedDocumentType.h"
#include "warehouse/documents/DocumentLists.h"
#include "warehouse/documents/DocumentNumber.h"
#include "warehouse/documents/OneStepTestData.h"
#include "warehouse/pages/frmMain.h"
#include "warehouse/stock/DocumentQuery.h"
#include "warehouse/windows/DocumentWindowFixture.h"
#include "warehouse/windows/OpenStoredDocument.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using namespace warehousetest;
using warehouse::OneStepKind;
using warehouse::OneStepWindow;

// Opens the windows as the program does (shown modally); the dialog script's modal hook shows the
// window, runs the test's steps on it and closes it with 返回.
class OneStepWindowTest : public DocumentWindowFixture {
protected:
    // The base set-up runs first because the master data below goes into the database that db()
    // hands out. The modal hook is installed last and applies to every dialog the test opens
    // through the script.
    void SetUp() override
    {
        DocumentWindowFixture::SetUp();
        addOneStepMasterData(db());
        // A fixed day makes the numbers and date boxes predictable: 7 March 2026 with serial 1
        // gives DB2026030701 for a transfer.
        warehouse::setDocumentToday([] { return QDate(2026, 3, 7); });
        // The hook reads oneStepSteps when a dialog is run, not when the hook is set, so a test
        // may swap the steps between windows. The cast is to a reference, so a dialog of another
        // class throws std::bad_cast instead of being driven as a one-step window.
        dialogs.modal = [this](QDialog& dialog) {
            auto& window = dynamic_cast<OneStepWindow&>(dialog);
            window.show();
            // Calling an empty std::function throws, so a window opened without steps is just
            // shown and closed.
            if (oneStepSteps)
                oneStepSteps(window);
            // A failed ASSERT inside the steps returns from their lambda only, so this click still
            // runs and the window is closed before the next one opens.
            window.returnButton->click();
            return window.result();
        };
    }

    // Runs the steps on a window opened through the program's own opener. The steps usually
    // capture the test's locals by reference, so they are dropped as soon as the opener returns. A
    // null stored document means a new one.
    void open(const warehouse::DocumentTypeDefinition& type, std::function<void(OneStepWindow&)> onWindow,
        const warehouse::StoredDocument* stored = nullptr)
    {
        oneStepSteps = std::move(onWindow);
        warehouse::openOneStepWindow(warehouse::contextOf(testsupport::session()), type, stored);
        oneStepSteps = nullptr;
    }
    void open(OneStepKind kind, std::function<void(OneStepWindow&)> onWindow,
        const warehouse::StoredDocument* stored = nullptr)
    {
        open(warehouse::oneStepType(kind), std::move(onWindow), stored);
    }

    // Fills row `row` as a user does: the goods and the warehouses by their pickers, the quantity typed.
    void fillLine(OneStepWindow& w, size_t row, int goodsListRow, const QString& quantity)
    {
        // The answer is scripted before the click, because the click itself opens the picker and
        // needs the answer at once. List rows count from 0.
        picks.chooseListRow(goodsListRow);
        click(w.货物编号[row]);
        type(w.数量[row], quantity);
        // A window without one of these columns has an empty vector for it, so one helper serves
        // each kind. The goods are picked above first, since a line's warehouse picker refuses to
        // open for a row without goods.
        for (auto* boxes : { &w.原存放仓库, &w.行存放仓库, &w.行供应商 }) {
            if (!boxes->empty()) {
                picks.chooseListRow(0);
                click((*boxes)[row]);
            }
        }
        if (!w.目标存放仓库.empty()) {
            // The target takes the second list row while the source takes the first, so a transfer
            // does not simply repeat the same choice.
            picks.chooseListRow(1);
            click(w.目标存放仓库[row]);
        }
    }

    void fillHeader(OneStepWindow& w)
    {
        // Call this after fillLine: the goods-in header warehouse opens no picker until row 0 has
        // goods. 存放仓库 is null in a window without that header box, hence the check.
        picks.chooseListRow(0);
        click(w.经办人);
        if (w.存放仓库) {
            picks.chooseListRow(0);
            click(w.存放仓库);
        }
    }

    // The steps for the next window. open() sets and clears them; a test that opens its window by
    // another route, such as a toolbar button, must set and clear them itself.
    std::function<void(OneStepWindow&)> oneStepSteps;
};

TEST_F(OneStepWindowTest, EachWindowFromTheToolbarToASavedDocument)
{
    // The caption is compared with the button text exactly, including the leading space some
    // buttons have, and is trimmed for the log text and the picture name. The logs flag says
    // whether the save is expected to leave that text in 系统日志.
    struct Case {
        const char* button;
        const char* caption;
        const char* heading;
        QSize size;
        const char* table;
        const char* number;
        const char* success;
        bool logs;
    };
    const Case cases[] = {
        { "asPopup9", "新增调拔单", "调  拔  单", QSize(927, 380), "调拔单", "DB2026030701", "新增调拔单成功!", true },
        { "asPopup18", "新增借出单", "借  出  单", QSize(809, 407), "借出单", "JC2026030701", "新增借出单成功!", true },
        { "asPopup14", " 新增借入单", "借  入  单", QSize(818, 386), "借入单", "JR2026030701", "新增借入单成功!",
            true },
        { "asPopup15", " 新增入库单", "入  库  单", QSize(891, 391), "入库单", "RK2026030701", "新增入库单成功!",
            false },
        { "asPopup1", "新增退库单", "退  库  单", QSize(767, 381), "退库单", "TK2026030701", "新增退库单成功!", false },
    };
    auto window = std::make_unique<frmMain>(
        session(), testsupport::program().documentColour, testsupport::program().documentFields);
    for (const Case& c : cases) {
        // The cases share one database, and each save moves stock and may write a log entry, so
        // both tables are emptied before each case. The document tables can stay, because each
        // kind stores into its own and so still starts at serial 01.
        db::exec(db(), QStringLiteral("DELETE FROM 库存状况"));
        db::exec(db(), QStringLiteral("DELETE FROM 系统日志"));
        // G1 lies in two warehouses, 3 in the first and 2 in the second, which is enough for the
        // single unit each case enters.
        setStock(db(), QStringLiteral("G1"), QStringLiteral("3"), 1);
        setStock(db(), QStringLiteral("G1"), QStringLiteral("2"), 2);
        auto* button = window->findChild<QToolButton*>(QString::fromUtf8(c.button));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(c.caption));
        // Set by the steps and checked after the click. Without it, a button that opened nothing
        // would pass, since none of the expectations inside the steps would run.
        bool seen = false;
        oneStepSteps = [&](OneStepWindow& w) {
            seen = true;
            EXPECT_EQ(w.Label2->text(), QString::fromUtf8(c.heading));
            EXPECT_EQ(w.size(), c.size) << c.table;
            EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
            EXPECT_TRUE(w.isModal());
            EXPECT_EQ(w.编号->text(), QString::fromUtf8(c.number));
            // Year, month and day are joined as 2026, 3 and 7, so this also checks that the boxes
            // show no leading zeros, unlike the document number.
            EXPECT_EQ(w.年->text() + w.月->text() + w.日->text(), QStringLiteral("202637"));
            EXPECT_EQ(w.Label2->font().pointSize(), 18);
            EXPECT_TRUE(w.Label2->font().bold());
            // The goods lists: G1 first in the stock view (W1) and in all goods.
            fillLine(w, 0, 0, QStringLiteral("1"));
            fillHeader(w);
            if (!w.目标存放仓库.empty()) {
                // Name and key are compared in one string: the box shows W2 and its key is 2,
                // which gives W22. Other tests here use the same form.
                EXPECT_EQ(w.目标存放仓库[0]->text() + w.TargetWarehouseIds[0], QStringLiteral("W22"));
            }
            testsupport::saveScreen(&w, QString::fromUtf8(c.caption).trimmed() + QStringLiteral("_filled"));
            w.保存->click();
            EXPECT_EQ(dialogs.messages.back().text, QString::fromUtf8(c.success)) << c.table;
            EXPECT_EQ(dialogs.messages.back().icon, ui::Icon::None);
            EXPECT_FALSE(w.保存->isEnabled());
            EXPECT_TRUE(w.打印->isVisible());
            EXPECT_TRUE(w.货物编号[0]->isReadOnly());
            EXPECT_TRUE(w.数量[0]->isReadOnly());
            // Saved once: the locked goods picker opens nothing.
            const size_t before = picks.picks.size();
            // Row 1 was never filled, so this also shows that the lock reaches the empty rows.
            click(w.货物编号[1]);
            EXPECT_EQ(picks.picks.size(), before);
        };
        // The modal hook runs inside this click, so the steps have finished and the window is
        // closed when it returns.
        button->click();
        oneStepSteps = nullptr;
        EXPECT_TRUE(seen) << c.table;
        // 编号 holds the bare serial and 单据编号 the full number. Exactly one row is expected, so the
        // window's blank lines must not be stored.
        EXPECT_EQ(count(db(),
                      QStringLiteral("SELECT COUNT(*) FROM %1 WHERE 单据编号 = ? AND 编号 = 1")
                          .arg(QString::fromUtf8(c.table)),
                      { QString::fromUtf8(c.number) }),
            1)
            << c.table;
        EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM 系统日志 WHERE 操作内容 = ?"),
                      { QString::fromUtf8(c.caption).trimmed() == QStringLiteral("新增退库单")
                              ? QStringLiteral("-")
                              : QString::fromUtf8(c.caption).trimmed() }),
            c.logs ? 1 : 0)
            << c.table;
    }
}

TEST_F(OneStepWindowTest, TabWalksEachLineAcrossBeforeTheNextLine)
{
    // Goes over the registered types rather than a fixed list, so a one-step type added later is
    // checked without a change here.
    for (const warehouse::DocumentTypeDefinition& type : warehouse::documentTypes()) {
        if (!type.oneStepSave)
            continue;
        open(type, [&](OneStepWindow& w) {
            const auto [byTab, byPlace] = lineBoxesByTabAndByPlace(w);
            // The minimum count keeps two empty or very short lists from passing the comparison
            // below as equal.
            EXPECT_GE(byTab.size(), 4 * 6) << w.windowTitle().toStdString();
            EXPECT_EQ(byTab.join(QLatin1Char(' ')).toStdString(), byPlace.join(QLatin1Char(' ')).toStdString());
        });
    }
}

TEST_F(OneStepWindowTest, PickersGuardCopyCancelAndStopWhenLocked)
{
    open(OneStepKind::Transfer, [&](OneStepWindow& w) {
        // Row 2 without goods: the guard names it and puts the focus there.
        click(w.原存放仓库[1]);
        // The boxes are indexed from 0 but the message counts from 1, so index 1 is named as row
        // 2.
        EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("请您先选择第 2 行的货物编号!"));
        EXPECT_EQ(dialogs.messages.back().icon, ui::Icon::None);
        EXPECT_TRUE(picks.picks.empty());
        EXPECT_EQ(w.focusWidget(), w.货物编号[1]);
        // Goods, then the warehouses: box and key together.
        setStock(db(), QStringLiteral("A01"), QStringLiteral("4"), 2);
        // A transfer picks its goods from the stock, so A01 could not be chosen here without the
        // stock row set above.
        picks.chooseTexts({ QStringLiteral("A01") });
        click(w.货物编号[1]);
        EXPECT_EQ(w.货名规格[1]->text() + w.规格[1]->text() + w.单位[1]->text(), QStringLiteral("螺栓M8根"));
        picks.chooseListRow(0);
        // A01 has stock in the second warehouse alone, so the first list row is W2 with key 2.
        click(w.原存放仓库[1]);
        EXPECT_EQ(picks.picks.back().request.title, QStringLiteral("请选择原存放仓库"));
        EXPECT_EQ(picks.picks.back().request.form, selection::PickForm::Short);
        EXPECT_EQ(w.原存放仓库[1]->text() + w.SourceWarehouseIds[1], QStringLiteral("W22"));
        // Cancel changes nothing.
        picks.cancel();
        click(w.原存放仓库[1]);
        EXPECT_EQ(w.原存放仓库[1]->text() + w.SourceWarehouseIds[1], QStringLiteral("W22"));
        // A hand edit clears the key, and the save then asks for the warehouse.
        type(w.原存放仓库[1], QStringLiteral("x"));
        // Putting the old name back does not bring back the key. The box now reads W2 with an
        // empty key, and the save below must judge by the key, not by the text.
        w.原存放仓库[1]->setText(QStringLiteral("W2"));
        EXPECT_EQ(w.SourceWarehouseIds[1], QString());
        // The handler box takes no typing.
        type(w.经办人, QStringLiteral("李"));
        EXPECT_EQ(w.经办人->text(), QString());
        picks.chooseListRow(1);
        click(w.经办人);
        EXPECT_EQ(w.经办人->text() + w.HandlerId, QStringLiteral("王五H2"));
        // The quantity and the target are filled in so that the lost source key is what the save
        // stops at.
        type(w.数量[1], QStringLiteral("1"));
        picks.chooseListRow(0);
        click(w.目标存放仓库[1]);
        w.保存->click();
        EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("货物编号：A01 请选择原存放仓库!"));
        EXPECT_EQ(w.focusWidget(), w.原存放仓库[1]);
        // Locks the window directly, without a save, so the clicks below test the lock alone. They
        // cover the header, an empty row and a filled row.
        w.LockDocFields();
        const size_t before = picks.picks.size();
        for (QLineEdit* box : { w.经办人, w.货物编号[0], w.原存放仓库[1], w.目标存放仓库[1] })
            click(box);
        EXPECT_EQ(picks.picks.size(), before);
    });
    // The goods-in header warehouse stays silent without goods in row 0; 送料人 still opens when locked.
    open(OneStepKind::GoodsIn, [&](OneStepWindow& w) {
        // Messages and picks of the transfer window above are still recorded, so the counts are
        // compared instead of expecting empty lists.
        const size_t messages = dialogs.messages.size();
        const size_t opened = picks.picks.size();
        click(w.存放仓库);
        EXPECT_EQ(picks.picks.size(), opened);
        EXPECT_EQ(dialogs.messages.size(), messages);
        picks.chooseTexts({ QStringLiteral("A01") });
        click(w.货物编号[0]);
        picks.chooseListRow(1);
        click(w.存放仓库);
        EXPECT_EQ(picks.picks.back().request.title, QStringLiteral("请选择货物编号：A01 存放仓库"));
        const testsupport::RecordedPick& pick = picks.picks.back();
        // Runs the query the picker was given, with the same parameters, to check the rows a user
        // would see and not just the one chosen. A01 still has its 4 in W2 and no row for W1.
        const selection::PickList list
            = selection::loadPickList(testsupport::session().connectionString(), pick.request.sql, pick.request.params);
        // A warehouse without a stock row shows no stock and no room left.
        EXPECT_EQ(list.rowTexts(0), (QStringList { "1", "", "W1", "", "", "" }));
        EXPECT_EQ(list.rowTexts(1), (QStringList { "2", "", "W2", "", "4", "" }));
        EXPECT_EQ(w.存放仓库->text() + w.WarehouseId, QStringLiteral("W22"));
        w.LockDocFields();
        picks.chooseListRow(1);
        click(w.送料人);
        EXPECT_EQ(w.送料人->text(), QStringLiteral("王五"));
        // The amount of a line.
        EXPECT_EQ(w.金额[0]->text(), QStringLiteral("0.0"));
    });
    open(OneStepKind::Return, [&](OneStepWindow& w) {
        // Row 2 works out as 3 × 2.5 = 7.5, read after a click on its amount box. Row 1 has
        // neither quantity nor price and must give 0.0, not an empty box.
        type(w.数量[2], QStringLiteral("3"));
        type(w.单价[2], QStringLiteral("2.5"));
        click(w.金额[2]);
        EXPECT_EQ(w.金额[2]->text(), QStringLiteral("7.5"));
        click(w.金额[1]);
        EXPECT_EQ(w.金额[1]->text(), QStringLiteral("0.0"));
    });
}

// Goods leaving a warehouse are chosen from the stock, goods arriving from every goods, under the
// kind's own title; only the lend-out's shown 供应商 box picks a receiving department.
TEST_F(OneStepWindowTest, EachKindPicksItsGoodsAndReceiverFromItsOwnList)
{
    struct Case {
        OneStepKind kind;
        const char* goodsTitle;
        bool fromStock;
        bool picksReceiver;
    };
    const Case cases[] = {
        { OneStepKind::Transfer, "请选择调拔货物", true, false },
        { OneStepKind::LendOut, "请选择借出货物", true, true },
        { OneStepKind::BorrowIn, "请选择借入货物", false, false },
        { OneStepKind::GoodsIn, "请选择入库货物", false, false },
        { OneStepKind::Return, "请选择入库货物", false, false },
    };
    for (const Case& c : cases) {
        open(c.kind, [&](OneStepWindow& w) {
            // A cancelled picker is still recorded, so its title and query can be checked while
            // the row stays empty.
            picks.cancel();
            click(w.货物编号[0]);
            ASSERT_FALSE(picks.picks.empty());
            EXPECT_EQ(picks.picks.back().request.title, QString::fromUtf8(c.goodsTitle));
            EXPECT_EQ(
                picks.picks.back().request.sql, c.fromStock ? warehouse::lists::StockView : warehouse::lists::AllGoods)
                << c.goodsTitle;
            // Counted after the goods pick, so the difference below comes from the 供应商 click
            // alone: one more pick for the lend-out, none for the others.
            const size_t before = picks.picks.size();
            // The pointer can be null in a window without this box. Where the box exists but is
            // not a receiver picker, the click must open nothing.
            if (w.供应商) {
                picks.chooseListRow(1);
                click(w.供应商);
            }
            EXPECT_EQ(picks.picks.size(), before + (c.picksReceiver ? 1 : 0)) << c.goodsTitle;
            if (c.picksReceiver) {
                EXPECT_EQ(picks.picks.back().request.title, QStringLiteral("请选择领取部门"));
                EXPECT_EQ(w.SupplierId, QStringLiteral("H2"));
            }
        });
    }
}

// The boxes that drop typing tell the input method they take no text: no candidate window opens
// over them. The quantity boxes take it.
TEST_F(OneStepWindowTest, PickOnlyBoxesTurnTheInputMethodOff)
{
    open(OneStepKind::GoodsIn, [&](OneStepWindow& w) {
        EXPECT_FALSE(takesInputMethod(w.经办人));
        EXPECT_FALSE(takesInputMethod(w.存放仓库));
        // The counterpart to the two checks above: it shows that takesInputMethod does not answer
        // false for every box.
        EXPECT_TRUE(takesInputMethod(w.数量[0]));
    });
    open(OneStepKind::LendOut, [&](OneStepWindow& w) {
        EXPECT_FALSE(takesInputMethod(w.经办人));
        EXPECT_FALSE(takesInputMethod(w.供应商));
    });
}

TEST_F(OneStepWindowTest, AFailingInsertStoresNothingAndKeepsTheWindowEditable)
{
    setStock(db(), QStringLiteral("G1"), QStringLiteral("10"));
    // The trigger fires when the table already holds one row, so the first line goes in and the
    // second is refused. That makes the save fail halfway, which is where a missing rollback would
    // show. A TEMP trigger is seen only by the connection that created it, so the save has to run
    // on the same one as db().
    db::exec(db(),
        QStringLiteral("CREATE TEMP TRIGGER second_line_fails BEFORE INSERT ON 借出单 WHEN"
                       " (SELECT COUNT(*) FROM 借出单) = 1 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    open(OneStepKind::LendOut, [&](OneStepWindow& w) {
        fillLine(w, 0, 0, QStringLiteral("2"));
        fillLine(w, 1, 0, QStringLiteral("3"));
        fillHeader(w);
        w.保存->click();
        EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("新增借出单失败!"));
        EXPECT_EQ(dialogs.messages.back().icon, ui::Icon::None);
        EXPECT_TRUE(w.保存->isEnabled());
        EXPECT_FALSE(w.数量[0]->isReadOnly());
        // The first line had been inserted before the failure, so zero rows here means it was
        // undone. Stock and log must be untouched as well: the save takes effect as a whole or not
        // at all.
        EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM 借出单")), 0);
        EXPECT_EQ(stockOf(db()), QStringLiteral("10"));
        EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM 系统日志")), 0);
        // The trigger is dropped while the window is still open, so the second click saves the
        // same entries again and shows that the failure left them usable.
        db::exec(db(), QStringLiteral("DROP TRIGGER second_line_fails"));
        w.保存->click();
        EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("新增借出单成功!"));
        EXPECT_FALSE(w.保存->isEnabled());
    });
    // Two lines make two rows and take 2 + 3 from the 10 in stock, leaving 5. The log gets one
    // entry for the document, not one for each line.
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM 借出单")), 2);
    EXPECT_EQ(stockOf(db()), QStringLiteral("5"));
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM 系统日志 WHERE 操作内容 = '新增借出单'")), 1);
}

TEST_F(OneStepWindowTest, AStoredGoodsInShowsLockedWithoutANewNumber)
{
    // The fields are filled by position, so their order must match the struct. The date, 27
    // February, differs from the fixed day on purpose of the check below: the window must show the
    // stored date, not today's.
    warehouse::StoredDocument stored { QStringLiteral("RK01"), QStringLiteral("W1"), QStringLiteral("张三"),
        QStringLiteral("车间"), {}, QStringLiteral("2026"), QStringLiteral("2"), QStringLiteral("27"), {}, {} };
    stored.lines.push_back({ QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("M3"), QStringLiteral("个"),
        QStringLiteral("3.5"), QStringLiteral("4"), QStringLiteral("备"), QStringLiteral("华东五金") });
    open(
        OneStepKind::GoodsIn,
        [&](OneStepWindow& w) {
            EXPECT_EQ(w.编号->text(), QStringLiteral("RK01"));
            EXPECT_EQ(w.月->text() + w.日->text(), QStringLiteral("227"));
            EXPECT_FALSE(w.保存->isEnabled());
            EXPECT_TRUE(w.货物编号[0]->isReadOnly());
            EXPECT_TRUE(w.存放仓库->isReadOnly());
            EXPECT_EQ(w.行供应商[0]->text() + w.Text1->text(), QStringLiteral("华东五金车间"));
            // The line carries 3.5 and 4, yet a click on the amount box of this locked document
            // leaves 0.0.
            click(w.金额[0]);
            EXPECT_EQ(w.金额[0]->text(), QStringLiteral("0.0"));
            testsupport::saveScreen(&w, QStringLiteral("新增入库单_stored"));
        },
        &stored);
    // The next serial is still 1, so showing a stored document neither used up a number nor wrote
    // a row.
    EXPECT_EQ(warehouse::nextSerial(db(), QStringLiteral("入库单")), 1);
}

TEST_F(OneStepWindowTest, NumbersFollowTheLargestSerialAndAMissingRuleRefusesTheSave)
{
    // The larger serial is inserted first, so neither the last row nor the row count gives the
    // right answer: the next number is the maximum 9 plus 1. With the prefix T- and the date
    // switched off, it reads T-10.
    db::exec(db(), QStringLiteral("INSERT INTO 调拔单 (编号) VALUES (9), (3)"));
    db::exec(db(), QStringLiteral("UPDATE Basic_Bhset SET 编号规则 = 'T-', 是否加日期 = 0 WHERE 单据类型 = '调拔单'"));
    open(OneStepKind::Transfer, [](OneStepWindow& w) {
        EXPECT_EQ(w.编号->text(), QStringLiteral("T-10"));
        EXPECT_EQ(w.DocSequence, 10);
    });
    // Without a rule the window still opens and shows its date, but the number stays empty. The
    // refusal comes at the save.
    db::exec(db(), QStringLiteral("DELETE FROM Basic_Bhset WHERE 单据类型 = '借入单'"));
    setStock(db(), QStringLiteral("G1"), QStringLiteral("1"));
    open(OneStepKind::BorrowIn, [&](OneStepWindow& w) {
        EXPECT_EQ(w.编号->text(), QString());
        EXPECT_EQ(w.日->text(), QStringLiteral("7"));
        // The line and the header are complete, so the empty number is what the save refuses.
        fillLine(w, 0, 0, QStringLiteral("1"));
        fillHeader(w);
        w.保存->click();
        EXPECT_EQ(dialogs.messages.back().text,
            QStringLiteral("单据编号为空,不能保存!请先在“仓库模块设置”中设置借入单的编号规则。"));
        EXPECT_TRUE(w.保存->isEnabled());
    });
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM 借入单")), 0);
}

TEST_F(OneStepWindowTest, PrintWithoutAPrinterSaysSo)
{
    open(OneStepKind::Return, [&](OneStepWindow& w) {
        w.打印->click();
        ASSERT_FALSE(dialogs.messages.empty());
        EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("打印机设置错误！"));
        auto printers = std::make_shared<report::PdfPrinterSource>(
            home(), QStringList { QStringLiteral("PDF") }, QStringLiteral("PDF"));
        // The test keeps its own shared pointer to the source so that it can ask for the job files
        // after printing.
        report::setPrinterSource(printers);
        const size_t messages = dialogs.messages.size();
        w.打印->click();
        EXPECT_EQ(dialogs.messages.size(), messages);
        // An ASSERT, because the steps below take the first job file and must not run on an empty
        // list.
        ASSERT_EQ(printers->jobFiles().size(), 1u);
        QProcess info;
        // pdfinfo and pdftoppm are external programs that must be on the path. If pdfinfo cannot
        // start, its output is empty and the page check fails.
        info.start(QStringLiteral("pdfinfo"), { printers->jobFiles().front() });
        info.waitForFinished();
        EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                        .contains(QRegularExpression(QStringLiteral("Pages: +1\\n"))));
        // The page carries the window's picture, not a blank sheet.
        QProcess render;
        // A low resolution is enough to count pixels. With -singlefile the tool adds no page
        // number to the name, so the picture is exactly page.png.
        render.start(QStringLiteral("pdftoppm"),
            { QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                printers->jobFiles().front(), home() + QStringLiteral("/page") });
        render.waitForFinished();
        const QImage page(home() + QStringLiteral("/page.png"));
        ASSERT_FALSE(page.isNull());
        int inked = 0;
        for (int y = 0; y < page.height(); ++y) {
            // The comparison counts as 1 for each pixel that is not pure white.
            for (int x = 0; x < page.width(); ++x)
                inked += page.pixelColor(x, y) != QColor(Qt::white);
        }
        // More than a twentieth of the page must be inked; a page of 400 by 600 pixels would need
        // over 12000 such pixels.
        EXPECT_GT(inked, page.width() * page.height() / 20);
    });
}

// A type copied from 借入单 under its own name (代管单, numbered DG), added at run time as the
// README's recipe adds one in the code, opens from the same opener as the toolbar's in the same
// window, and is saved into its own table as the original is into its: the same boxes, the same
// pick-only box, the same stock move, its own number, texts and log entry, and the document page
// lists it.
TEST_F(OneStepWindowTest, ATypeCopiedFromBorrowInIsMadeAndSavedAsItsOriginal)
{
    const warehouse::DocumentTypeDefinition& original = warehouse::oneStepType(OneStepKind::BorrowIn);
    const CopiedTypeInDatabase copy(db(), copiedType(original, "代管单", "DG"));
    // What one run leaves behind, gathered so that two runs can be compared field by field. The
    // flags start at the failing values, true for receiverTyped and false for locked, so a run
    // whose steps never executed cannot pass.
    struct Outcome {
        QString caption, heading, number, message, stored, stock, log;
        QStringList boxes;
        bool receiverTyped = true;
        bool locked = false;
        int listed = 0;
    };
    // Plays the same steps for either type. Stock and log are emptied first so that both runs
    // start alike; the documents need no clearing because each type has its own table.
    auto run = [&](const warehouse::DocumentTypeDefinition& made) {
        db::exec(db(), QStringLiteral("DELETE FROM 库存状况"));
        db::exec(db(), QStringLiteral("DELETE FROM 系统日志"));
        Outcome outcome;
        oneStepSteps = [&](OneStepWindow& w) {
            outcome.caption = w.windowTitle();
            outcome.heading = w.Label2->text();
            outcome.number = w.编号->text();
            // Hidden boxes are listed too, marked as such, so the two windows must agree on which
            // boxes they hide. Sorting makes the comparison independent of the order of creation.
            for (const QLineEdit* box : w.findChildren<QLineEdit*>())
                outcome.boxes << box->objectName() + (box->isVisibleTo(&w) ? QString() : QStringLiteral(" hidden"));
            outcome.boxes.sort();
            type(w.供应商, QStringLiteral("x"));
            outcome.receiverTyped = !w.供应商->text().isEmpty();
            fillLine(w, 0, 0, QStringLiteral("2"));
            fillHeader(w);
            w.保存->click();
            outcome.message = dialogs.messages.back().text;
            outcome.locked = w.货物编号[0]->isReadOnly() && w.数量[0]->isReadOnly();
        };
        warehouse::openNewDocument(warehouse::contextOf(testsupport::session()), made);
        oneStepSteps = nullptr;
        // The table and quantity column come from the type's definition, so one query reads both
        // types. The number, goods, quantity, warehouse and state of each row are joined into one
        // text.
        outcome.stored = db::scalar(db(),
            QStringLiteral("SELECT group_concat(单据编号 || ' ' || 货物编号 || ' ' || %2 || ' ' || 仓库编号 || ' '"
                           " || 定单状况, '; ') FROM %1")
                .arg(made.table(), QString::fromUtf8(made.quantityColumn)))
                             ->toString();
        outcome.stock = db::scalar(db(),
            QStringLiteral("SELECT group_concat(货物编号 || ':' || 库存数量 || '@' || 仓库编号, ' ') FROM 库存状况"))
                            ->toString();
        outcome.log = db::scalar(db(), QStringLiteral("SELECT group_concat(操作内容, '; ') FROM 系统日志"))->toString();
        warehouse::DocumentQueryFilter filter;
        // Only the type is set in the filter, so the count shows whether the document page finds
        // the saved document under that type.
        filter.type = made.table();
        const warehouse::DocumentQueryResult list = warehouse::queryDocuments(db(), filter);
        outcome.listed = list.list.rowCount();
        return outcome;
    };
    const Outcome mine = run(original);
    const Outcome copied = run(copy.type());

    EXPECT_EQ(mine.number, QStringLiteral("JR2026030701"));
    EXPECT_EQ(copied.number, QStringLiteral("DG2026030701"));
    EXPECT_EQ(copied.caption, QStringLiteral("新增代管单"));
    EXPECT_EQ(copied.heading, QStringLiteral("代  管  单"));
    EXPECT_EQ(copied.boxes, mine.boxes);
    EXPECT_FALSE(mine.receiverTyped);
    EXPECT_FALSE(copied.receiverTyped);
    EXPECT_EQ(mine.message, QStringLiteral("新增借入单成功!"));
    EXPECT_EQ(copied.message, QStringLiteral("新增代管单成功!"));
    EXPECT_TRUE(copied.locked);
    // Checked before the comparison, since two empty results would also be equal. The same holds
    // for the stock below.
    EXPECT_FALSE(mine.stored.isEmpty());
    // Swapping JR for DG turns the original's row into the one expected of the copy, so the rows
    // may differ in the number's prefix and nowhere else.
    EXPECT_EQ(copied.stored, QString(mine.stored).replace(QStringLiteral("JR"), QStringLiteral("DG")));
    EXPECT_FALSE(mine.stock.isEmpty());
    EXPECT_EQ(copied.stock, mine.stock);
    EXPECT_EQ(mine.log, QStringLiteral("新增借入单"));
    EXPECT_EQ(copied.log, QStringLiteral("新增代管单"));
    EXPECT_EQ(mine.listed, 1);
    EXPECT_EQ(copied.listed, 1);
}

} // namespace
