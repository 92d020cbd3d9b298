// The warehouse settings: numbering rules, the document colour, initialisation, who may open them.
#include "warehouse/documents/WarehouseSettings.h"
#include "platform/Geometry.h"
#include "platform/accounts/Rights.h"
#include "platform/db/Settings.h"
#include "shell/Startup.h"
#include "support/Passwords.h"
#include "support/StageOneDatabase.h"
#include "warehouse/pages/frmMain.h"
#include "warehouse/windows/DocumentWindowFixture.h"
#include "warehouse/windows/Frm_Backup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using namespace warehousetest;

// Drives the warehouse settings window Frm_Backup as a user would and checks what reaches the
// database, the program's document colour and the session. SetUp wraps the modal dialog hook, so a
// settings window run modally is shown, handed to the steps in onSettings and then rejected, while
// other dialogs go to the earlier handler. Tests either pass their steps to openSettings or set
// onSettings themselves before clicking the toolbar button of frmMain. Answers for message boxes
// and colour dialogs must be queued before the click that uses them.
class WarehouseSettingsTest : public DocumentWindowFixture {
protected:
    void SetUp() override
    {
        DocumentWindowFixture::SetUp();
        // The earlier handler is copied before the hook is replaced. The lambda forwards to this
        // copy; calling dialogs.modal from inside it would call the lambda itself again.
        auto original = dialogs.modal;
        dialogs.modal = [this, original](QDialog& dialog) {
            auto* settings = dynamic_cast<Frm_Backup*>(&dialog);
            if (!settings)
                return original(dialog);
            settings->show();
            // onSettings may be empty, and calling an empty std::function throws, so a settings
            // window opened without steps is just shown and closed.
            if (onSettings)
                onSettings(*settings);
            // Rejecting ends the window whatever the steps did, so the result is Rejected unless a
            // handler changes it, and no event loop is left waiting for a user.
            settings->reject();
            return settings->result();
        };
    }

    // Constructs the window directly, past the rights check of the toolbar button, and returns
    // once the steps have run. An answer the steps need has to be queued before this call.
    void openSettings(std::function<void(Frm_Backup&)> settingsSteps)
    {
        onSettings = std::move(settingsSteps);
        Frm_Backup settings(session(), testsupport::program().documentColour);
        ui::execModal(settings);
        // Cleared because the steps often capture the test's locals by reference and must not run
        // for a later window.
        onSettings = nullptr;
    }

    // Picks a type as a user does. Setting the index in code doesn't make QComboBox emit
    // activated, which it keeps for user choices, so the signal is emitted by hand. A text not in
    // the list gives index -1.
    static void choose(Frm_Backup& w, const QString& type)
    {
        const int index = w.Combo1->findText(type);
        w.Combo1->setCurrentIndex(index);
        emit w.Combo1->activated(index);
    }

    // Returns one text per rule row, its columns joined by a bar: type, prefix, date flag. The
    // type goes into the SQL text as it is, so it must not contain a quote. An empty type finds
    // rows that store an empty text, not NULL.
    QStringList rules(const QString& type)
    {
        return tableRows(db(),
            QStringLiteral("SELECT 单据类型, 编号规则, 是否加日期 FROM Basic_Bhset WHERE 单据类型 = '%1'").arg(type));
    }

    std::function<void(Frm_Backup&)> onSettings;
};

TEST_F(WarehouseSettingsTest, TheRuleEditorLoadsPreviewsAndReplacesOneRowPerType)
{
    // Leaves this type without a rule for the step further down that chooses it.
    db::exec(db(), QStringLiteral("DELETE FROM Basic_Bhset WHERE 单据类型 = '退库单'"));
    openSettings([&](Frm_Backup& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("仓库模块参数"));
        EXPECT_EQ(w.size(), QSize(platform::twipsToPx(6195), platform::twipsToPx(4830)));
        EXPECT_EQ(w.Combo1->currentIndex(), -1);
        EXPECT_EQ(w.Combo1->count(), int(warehouse::documentTypes().size()));
        EXPECT_TRUE(w.XPCheckBox1->isChecked());
        EXPECT_EQ(w.Label8[3]->text(), QString());

        // Saving with no type chosen stores a rule without a type.
        w.XPBut编号设定->click();
        EXPECT_EQ(rules(QString()), QStringList { QStringLiteral("||1") });

        choose(w, QStringLiteral("请购单"));
        EXPECT_EQ(w.Text_单据简码->text(), QStringLiteral("QG"));
        EXPECT_TRUE(w.XPCheckBox1->isChecked());
        // The preview is prefix, date and a two-digit number: QG, 20260305 and 01. With the date
        // box unticked the middle part goes and QG01 remains.
        EXPECT_EQ(w.Label8[3]->text(), QStringLiteral("QG2026030501"));
        w.XPCheckBox1->click();
        EXPECT_EQ(w.Label8[3]->text(), QStringLiteral("QG01"));
        // The quote checks that a prefix reaches the table unchanged and doesn't end an SQL text
        // early.
        w.Text_单据简码->setText(QStringLiteral("Q'G"));
        EXPECT_EQ(w.Label8[3]->text(), QStringLiteral("Q'G01"));
        w.XPBut编号设定->click();
        EXPECT_EQ(rules(QStringLiteral("请购单")), QStringList { QStringLiteral("请购单|Q'G|0") });
        w.XPCheckBox1->click();
        w.XPBut编号设定->click();
        // Still a single row after the second save, so saving replaces the type's rule instead of
        // adding another. The date flag is back to 1, which the new document opened at the end
        // relies on.
        EXPECT_EQ(rules(QStringLiteral("请购单")), QStringList { QStringLiteral("请购单|Q'G|1") });

        // A type without a rule shows an empty prefix, unticked.
        choose(w, QStringLiteral("退库单"));
        EXPECT_EQ(w.Text_单据简码->text(), QString());
        EXPECT_FALSE(w.XPCheckBox1->isChecked());
        EXPECT_EQ(w.Label8[3]->text(), QStringLiteral("01"));
        testsupport::saveScreen(&w, QStringLiteral("Frm_Backup"));

        // A failing insert keeps the rule that was there.
        db().execute(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE INSERT ON Basic_Bhset BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        choose(w, QStringLiteral("入库单"));
        w.Text_单据简码->setText(QStringLiteral("IN"));
        w.XPBut编号设定->click();
        EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("SQLiteSaveNumberingRule：refused"));
        // The old prefix RK is still there after the refused insert, so a save must not lose the
        // previous rule when its insert fails.
        EXPECT_EQ(rules(QStringLiteral("入库单")), QStringList { QStringLiteral("入库单|RK|1") });
    });
    // The next new document numbers by the saved rule.
    open(warehouse::DocKind::PurchaseRequest, warehouse::DocState::New,
        [](warehouse::DocumentWindow& w) { EXPECT_EQ(w.编号->text(), QStringLiteral("Q'G2026030501")); });
}

TEST_F(WarehouseSettingsTest, TheDocumentColourIsChosenFromTheCurrentOneAndKept)
{
    // A fresh database stores no colour: start-up reads the input colour.
    testsupport::program().documentColour.load(testsupport::session().database());
    const QColor chosen(10, 120, 200);
    // The colour answers are used in order: the first dialog is cancelled, the second returns the
    // chosen colour.
    dialogs.color(std::nullopt);
    dialogs.color(chosen);
    openSettings([&](Frm_Backup& w) {
        w.单据背景色设置->click();
        // After the cancelled dialog the colour in memory is unchanged and no row 999 has been
        // written.
        EXPECT_EQ(testsupport::program().documentColour.value(), platform::DefaultInputColor);
        EXPECT_FALSE(db::readSetting(db(), db::SettingsTable::Basic_User, QStringLiteral("999")));
        w.单据背景色设置->click();
    });
    ASSERT_EQ(dialogs.colorStarts.size(), 2u);
    EXPECT_EQ(dialogs.colorStarts[0], platform::fromWinColor(platform::DefaultInputColor));
    EXPECT_EQ(dialogs.dialogCaptions.back(), QStringLiteral("单据背景色设置"));
    const qint64 stored = platform::toWinColor(chosen);
    EXPECT_EQ(testsupport::program().documentColour.value(), stored);
    EXPECT_EQ(
        tableRows(db(), QStringLiteral("SELECT Uid, 备用1, 备用2, 备用3, 背景色 FROM Basic_User WHERE Uid = '999'")),
        QStringList { QStringLiteral("999|9|9|0|") + QString::number(stored) });

    open(warehouse::DocKind::WriteOff, warehouse::DocState::New,
        [&](warehouse::DocumentWindow& w) { EXPECT_EQ(w.XPFrame1->palette().color(QPalette::Window), chosen); });
    // A restarted program reads it again.
    testsupport::program().documentColour = {};
    // The colour in memory was reset just before, so the value checked next can only come from the
    // stored row.
    shell::loadSettings(testsupport::program());
    EXPECT_EQ(testsupport::program().documentColour.value(), stored);
}

TEST_F(WarehouseSettingsTest, TheColourChosenFromTheWarehouseWindowHoldsForItsNextDocument)
{
    // The warehouse window hands its settings window and its documents the program's one colour.
    testsupport::program().documentColour.load(testsupport::session().database());
    // The settings button works only for advanced rights, so the sign-in comes before the window
    // loads.
    testsupport::session().signIn(QStringLiteral("admin"), accounts::AdvancedRights);
    frmMain main(session(), testsupport::program().documentColour, testsupport::program().documentFields);
    main.Form_Load(QDate(2026, 3, 5));
    const QColor chosen(200, 40, 90);
    dialogs.color(chosen);
    // Set directly, not through openSettings, because here the click on the main window's button
    // creates the settings window.
    onSettings = [](Frm_Backup& w) { w.单据背景色设置->click(); };
    main.asPopup26->click();
    onSettings = nullptr;
    ASSERT_EQ(dialogs.colorStarts.size(), 1u);
    EXPECT_EQ(dialogs.colorStarts[0], platform::fromWinColor(platform::DefaultInputColor));
    EXPECT_EQ(testsupport::program().documentColour.value(), platform::toWinColor(chosen));
    openFromToolbar(main.asPopup17,
        [&](warehouse::DocumentWindow& w) { EXPECT_EQ(w.XPFrame1->palette().color(QPalette::Window), chosen); });
}

TEST_F(WarehouseSettingsTest, InitialisationEmptiesTheWarehouseAndLeavesOnlyAdmin)
{
    storeRequisitionLine(db(), QStringLiteral("G1"), QStringLiteral("1"), warehouse::StatusApproved);
    storePurchaseLine(db(), QStringLiteral("G1"), QStringLiteral("1"), warehouse::StatusApproved);
    storeWriteOffLine(db(), QStringLiteral("G1"), QStringLiteral("1"), warehouse::StatusApproved);
    setStock(db(), QStringLiteral("G1"), QStringLiteral("5"));
    addSupplier(db(), QStringLiteral("S1"), QStringLiteral("华联"));
    db::exec(db(), QStringLiteral("INSERT INTO 新工程 (编号, 新工程名称) VALUES ('P1', '一号工程')"));
    db::exec(db(), QStringLiteral("INSERT INTO 系统日志 (用户名, 操作内容) VALUES ('admin', '新增')"));
    testsupport::addUserRow(
        db(), { QStringLiteral("7"), QStringLiteral("小李"), QStringLiteral("pw"), QStringLiteral("普通用户") });
    const QStringList emptied = { QStringLiteral("入库单"), QStringLiteral("出库单"), QStringLiteral("借入单"),
        QStringLiteral("借出单"), QStringLiteral("调拔单"), QStringLiteral("报损单"), QStringLiteral("库存状况"),
        QStringLiteral("供应商"), QStringLiteral("货物信息"), QStringLiteral("货物类别"), QStringLiteral("仓库"),
        QStringLiteral("系统日志"), QStringLiteral("领料单"), QStringLiteral("请购单"), QStringLiteral("退库单") };
    auto rowsOf
        = [this](const QString& table) { return count(db(), QStringLiteral("SELECT count(*) FROM %1").arg(table)); };
    // Counts the rows of the emptied tables and of four more, 19 in all, as texts such as 经办人=2.
    // Comparing two lists shows which table gained or lost rows.
    auto snapshot = [&] {
        QStringList counts;
        for (const QString& table : emptied
                + QStringList { QStringLiteral("用户管理"), QStringLiteral("经办人"), QStringLiteral("新工程"),
                    QStringLiteral("Basic_Bhset") })
            counts << table + QLatin1Char('=') + QString::number(rowsOf(table));
        return counts;
    };
    const QStringList before = snapshot();
    // Signed in as someone other than admin, so that the change of user after a successful
    // initialisation can be seen.
    testsupport::session().signIn(QStringLiteral("小李"), testsupport::session().userRights());

    // No changes nothing; a failing admin insert changes nothing either.
    dialogs.answer(ui::Answer::Ok);
    // Ok answers the advice to make a backup first, No answers the question that follows it.
    dialogs.answer(ui::Answer::No);
    openSettings([](Frm_Backup& w) { w.系统初始化->click(); });
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("建议您先进入“数据库维护”功能中进行数据库备份，以保留数据！!!"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::None);
    EXPECT_EQ(dialogs.messages[0].title, QString());
    EXPECT_EQ(dialogs.messages[1].text,
        QStringLiteral("这将删除您所有的数据信息,整个数据库将全部清空,您确信要系统初始化吗?"));
    EXPECT_EQ(dialogs.messages[1].icon, ui::Icon::Exclamation);
    EXPECT_EQ(dialogs.messages[1].buttons, ui::Buttons::YesNo);
    EXPECT_EQ(snapshot(), before);

    db().execute(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON 用户管理 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    dialogs.answer(ui::Answer::Ok);
    dialogs.answer(ui::Answer::Yes);
    openSettings([](Frm_Backup& w) { w.系统初始化->click(); });
    EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("SQLiteInitWarehouseData：refused"));
    // The trigger refuses the new admin row, yet the counts equal those from before: the deletions
    // and the insert have to succeed or fail together. The signed-in user stays too.
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(testsupport::session().userName(), QStringLiteral("小李"));

    db().execute(QStringLiteral("DROP TRIGGER refuse"));
    dialogs.answer(ui::Answer::Ok);
    dialogs.answer(ui::Answer::Yes);
    openSettings([](Frm_Backup& w) { w.系统初始化->click(); });
    EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("系统初始化成功!"));
    EXPECT_EQ(dialogs.messages.back().buttons, ui::Buttons::Ok);
    for (const QString& table : emptied)
        EXPECT_EQ(rowsOf(table), 0) << table.toStdString();
    EXPECT_EQ(rowsOf(QStringLiteral("经办人")), 2);
    EXPECT_EQ(rowsOf(QStringLiteral("新工程")), 1);
    EXPECT_EQ(rowsOf(QStringLiteral("Basic_Bhset")), qint64(warehouse::documentTypes().size()));
    // The 1 in the expected row is the result of ID IS NULL, not an ID: the new admin row has
    // none.
    EXPECT_EQ(tableRows(db(), QStringLiteral("SELECT 用户名, ID IS NULL, 用户权限 FROM 用户管理")),
        QStringList { QStringLiteral("admin|1|高级用户") });
    EXPECT_TRUE(testsupport::storesPassword(db(), QStringLiteral("admin"), QString()));
    EXPECT_EQ(testsupport::session().userName(), QStringLiteral("admin"));
}

TEST_F(WarehouseSettingsTest, OnlyAnAdvancedUserOpensTheSettingsFromTheToolbar)
{
    // The text admin is tried as a rights value, not as a user name, and doesn't open the
    // settings; only the advanced rights do.
    for (const QString& rights : { accounts::OrdinaryRights, QStringLiteral("admin"), accounts::AdvancedRights }) {
        testsupport::session().signIn(testsupport::session().userName(), rights);
        frmMain main(session(), testsupport::program().documentColour, testsupport::program().documentFields);
        main.Form_Load(QDate(2026, 3, 5));
        bool opened = false;
        onSettings = [&](Frm_Backup&) { opened = true; };
        // QAbstractButton::click does nothing on a disabled button, so opened stays false when the
        // rights are too low.
        main.asPopup26->click();
        EXPECT_EQ(opened, rights == accounts::AdvancedRights) << rights.toStdString();
    }
}

} // namespace
