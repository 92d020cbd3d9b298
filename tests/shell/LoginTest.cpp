// The login window: its rules, refusals, wrong passwords, first-release files and rehashing on success.
#include "ShellWindowFixture.h"

#include "platform/DataFolder.h"
#include "platform/accounts/UserTable.h"
#include "platform/db/AppDatabase.h"
#include "platform/ui/WindowRegistry.h"
#include "shell/BuiltInPictures.h"
#include "shell/Frm_NewMain.h"
#include "shell/Frm_login.h"
#include "shell/KeptBannerFile.h"
#include "shell/LoginService.h"
#include "shell/Startup.h"
#include "support/AppFixture.h"
#include "support/Passwords.h"
#include "support/StageOneDatabase.h"
#include "waybill/WaybillSources.h"
#include "waybill/carriers/Carriers.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

using shell::LoginOutcome;
using testsupport::UserFile;

namespace {

// The users every login test finds besides admin (empty password): one whose password is Null and
// one whose rights are.
const std::vector<testsupport::StageOneUser> Users {
    { QStringLiteral("007"), QStringLiteral("zhang"), QStringLiteral("Abc1"), QStringLiteral("普通用户") },
    { QStringLiteral("007"), QStringLiteral("li"), QVariant(), QStringLiteral("普通用户") },
    { QStringLiteral("007"), QStringLiteral("wang"), QStringLiteral("pw"), QVariant() },
};

// Set-up puts the rows in and openLogin builds a window over them, so a test that needs other rows
// changes the table before calling openLogin. A test that needs a stale name list changes it
// afterwards.
class LoginTest : public shelltest::ShellWindowFixture {
protected:
    void SetUp() override
    {
        // The base class sets up first, because addUsers writes through the connection that db()
        // returns. userFile() is virtual and is asked here rather than in a constructor, so a
        // derived fixture's choice takes effect.
        ShellWindowFixture::SetUp();
        addUsers(userFile());
    }
    // The file whose users the test logs in as: today's program's own rows, unless a test says.
    virtual UserFile userFile() const { return UserFile::Fresh; }

    // Fills the table in one of two ways: an upgraded file gets the whole list with its passwords
    // as text and is reopened, while a fresh one gets a row at a time, hashed here.
    void addUsers(UserFile file)
    {
        // The setting is replaced after the reopening, so that it lands in the upgraded database
        // and not in the one it took the place of.
        if (file == UserFile::Upgraded) {
            testsupport::reopenAsUpgradedStageOneDatabase(Users);
            db::replaceSetting(db(), db::SettingsTable::Basic_beiyong, QStringLiteral("97"), QStringLiteral("0"));
            return;
        }
        for (const testsupport::StageOneUser& user : Users) {
            // A Null password must bypass the hashing. QVariant().toString() is an empty string,
            // so hashing it would store a valid empty password and li could log in with nothing
            // typed, which LoginRules expects to be refused.
            if (user.password.isNull())
                testsupport::addUserRow(db(), user);
            else
                accounts::insertUser(
                    db(), user.id, user.name, accounts::StoredPassword::hash(user.password.toString()), user.rights);
        }
    }

    // A login window as the start-up leaves it.
    shell::Frm_login* openLogin()
    {
        // With WA_DeleteOnClose the window deletes itself once closed, so a test that goes on
        // after a successful login holds it in a QPointer.
        auto* login = new shell::Frm_login(testsupport::program());
        login->setAttribute(Qt::WA_DeleteOnClose);
        // The load step runs before the window shows and fills the name list. The check is an
        // EXPECT because an ASSERT would not compile in a function that returns a value.
        EXPECT_TRUE(login->runLoadStep());
        login->show();
        login->activateWindow();
        // The window system grants activation some time after the request. Without this wait the
        // hasFocus() checks could fail, as a widget has the focus only in the active window.
        EXPECT_TRUE(shelltest::waitFor([login] { return login->isActiveWindow(); }));
        return login;
    }

    // Selects the name as code does, not as a user does: setCurrentIndex does not emit activated,
    // so nothing tied to that signal runs. A name missing from the list gives index -1, which
    // clears the choice.
    static void choose(shell::Frm_login* login, const QString& name)
    {
        login->Combo1->setCurrentIndex(login->Combo1->findText(name));
    }
};

// The login's rules over the rows today's program hashed, and over a first release's file whose
// passwords the upgrade at start hashed.
class LoginOverFileTest : public LoginTest, public ::testing::WithParamInterface<UserFile> {
protected:
    UserFile userFile() const override { return GetParam(); }
};

// Runs each TEST_P of the fixture twice, once per kind of file, with the kind in the test's name.
INSTANTIATE_TEST_SUITE_P(Files, LoginOverFileTest, ::testing::Values(UserFile::Fresh, UserFile::Upgraded),
    [](const ::testing::TestParamInfo<UserFile>& paramInfo) { return testsupport::userFileName(paramInfo.param); });

// One login attempt and its expected result. LoginRules compares `rights` after a success alone;
// the first release's test compares it for refusals too, where it must be empty.
struct LoginCase {
    const char* name;
    const char* password;
    LoginOutcome outcome;
    const char* rights;
};

// Asks checkLogin directly, without a window. The rows show that spaces around name and password
// are dropped, that case counts, and that quotes are plain text: "' or ''='" is an unknown name or
// a wrong password, never a condition in the SQL. Three spaces become the empty password and so
// let admin in.
TEST_P(LoginOverFileTest, LoginRules)
{
    const LoginCase cases[] = {
        { "", "Abc1", LoginOutcome::NoUserChosen, "" }, { "nobody", "", LoginOutcome::UnknownUser, "" },
        { "' or ''='", "", LoginOutcome::UnknownUser, "" }, { "zhang", "Abc1", LoginOutcome::Success, "普通用户" },
        { "zhang", "  Abc1  ", LoginOutcome::Success, "普通用户" },
        { " zhang ", "Abc1", LoginOutcome::Success, "普通用户" }, { "zhang", "abc1", LoginOutcome::WrongPassword, "" },
        { "zhang", "ABC1", LoginOutcome::WrongPassword, "" }, { "zhang", "Abc", LoginOutcome::WrongPassword, "" },
        { "zhang", "' or ''='", LoginOutcome::WrongPassword, "" }, { "admin", "", LoginOutcome::Success, "高级用户" },
        { "admin", "   ", LoginOutcome::Success, "高级用户" },
        { "li", "", LoginOutcome::WrongPassword, "" }, // a Null password never matches
        { "wang", "pw", LoginOutcome::Success, "" }, // Null rights log in as empty rights
    };
    for (const LoginCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.password);
        const shell::LoginResult result
            = shell::checkLogin(db(), QString::fromUtf8(c.name), QString::fromUtf8(c.password));
        EXPECT_EQ(result.outcome, c.outcome);
        if (c.outcome == LoginOutcome::Success) {
            // The result carries the trimmed name, so " zhang " comes back as "zhang".
            EXPECT_EQ(result.userName, QString::fromUtf8(c.name).trimmed());
            EXPECT_EQ(result.rights, QString::fromUtf8(c.rights));
        }
    }
}

// A null `name` leaves the list's choice as it stands.
struct RefusalCase {
    const char* name;
    const char* password;
    const char* text;
    const char* title;
};

TEST_P(LoginOverFileTest, RefusalsShowTheirMessageAndKeepTheWindowOpen)
{
    // The order matters: a new window has no name chosen, which the first row relies on. Once the
    // second row has chosen zhang, nothing in the loop clears the choice again.
    const RefusalCase cases[] = {
        { nullptr, "Abc1", "请您选择用户姓名！", "登录" },
        { "zhang", "abc1", "用户密码错误!请您重新输入！", "操作失败报告" },
    };
    shell::Frm_login* login = openLogin();
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Emptied for each row, so that the count of one below belongs to this row's click.
        dialogs.messages.clear();
        if (c.name)
            choose(login, QString::fromUtf8(c.name));
        login->txtPassword->setText(QString::fromUtf8(c.password));
        login->XPBut_XTDengLu->click();
        // An ASSERT, since the lines below index the first message and must not run on an empty
        // list.
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, QString::fromUtf8(c.text));
        EXPECT_EQ(dialogs.messages[0].title, QString::fromUtf8(c.title));
        EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::None);
        EXPECT_EQ(dialogs.messages[0].buttons, ui::Buttons::Ok);
        EXPECT_TRUE(login->isVisible());
        // A refusal must leave no user in the session, not even the name that was tried.
        EXPECT_TRUE(testsupport::session().userName().isEmpty());
    }
}

TEST_P(LoginOverFileTest, WrongPasswordKeepsTheTypedTextWithTheFocus)
{
    shell::Frm_login* login = openLogin();
    choose(login, QStringLiteral("zhang"));
    login->txtPassword->setText(QStringLiteral("wrong"));
    // The focus is put on the button first, so finding it in the password box afterwards proves
    // that the refusal moved it there. click() itself moves no focus.
    login->XPBut_XTDengLu->setFocus();
    login->XPBut_XTDengLu->click();
    EXPECT_EQ(login->txtPassword->text(), QStringLiteral("wrong"));
    EXPECT_TRUE(login->txtPassword->hasFocus());
}

// The file the first release wrote itself, its passwords as text: after the upgrade at start, with
// the program's own work factor, its users log in with the passwords they always had.
TEST_F(LoginTest, TheFirstReleasesOwnFileLogsInWithItsOldPasswordsAfterTheUpgrade)
{
    // The connection is closed before its file is replaced, as an open one would go on using the
    // removed file. The rows from set-up go with that file, so zhang's password is "pw" in this
    // test, not "Abc1".
    testsupport::session().closeConnection();
    const QString path = db::databasePath();
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(QStringLiteral(QV_SOURCE_DIR "/tests/platform/fixtures/first_release.db"), path));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    // Has to stand before the connection opens, because opening it upgrades the file and hashes
    // the text passwords with the work factor then in force.
    testsupport::WithProductionWorkFactor production;
    shell::openAppConnection(testsupport::session());
    const QString zhang
        = db::scalar(db(), QStringLiteral("SELECT 用户密码 FROM 用户管理 WHERE 用户名 = 'zhang'"))->toString();
    // The stored text names its own parameters: m is in KiB, so 65536 is 64 MiB, with t=3 passes
    // and p=1 lane.
    EXPECT_TRUE(zhang.startsWith(QStringLiteral("$argon2id$v=19$m=65536,t=3,p=1$"))) << zhang.toStdString();

    const LoginCase cases[] = {
        { "zhang", "pw", LoginOutcome::Success, "普通用户" },
        { "zhang", " pw ", LoginOutcome::Success, "普通用户" },
        { "zhang", "PW", LoginOutcome::WrongPassword, "" },
        { "admin", "", LoginOutcome::Success, "高级用户" },
        { "admin", "pw", LoginOutcome::WrongPassword, "" },
    };
    for (const LoginCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.password);
        const shell::LoginResult result
            = shell::checkLogin(db(), QString::fromUtf8(c.name), QString::fromUtf8(c.password));
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.rights, QString::fromUtf8(c.rights));
    }
}

// A later release raises the work factor: the next successful login stores the password again
// with it, and a failed one leaves the row alone.
TEST_F(LoginTest, ASuccessfulLoginHashesAWeakerPasswordAgainWithTodaysWorkFactor)
{
    // Reads the row anew at each call, so that the comparisons below see what a login has just
    // written.
    const auto stored = [this] {
        return db::scalar(db(), QStringLiteral("SELECT 用户密码 FROM 用户管理 WHERE 用户名 = 'zhang'"))->toString();
    };
    const QString weak = stored();
    // Passes first, then memory: { 2, 16 } appears in the stored text as m=16,t=2.
    accounts::setWorkFactor({ 2, 16 });
    EXPECT_EQ(
        shell::checkLogin(db(), QStringLiteral("zhang"), QStringLiteral("abc1")).outcome, LoginOutcome::WrongPassword);
    EXPECT_EQ(stored(), weak);
    // Typed with spaces around it on purpose: the new hash must be of the trimmed password, or the
    // later login with plain "Abc1" would fail.
    EXPECT_EQ(
        shell::checkLogin(db(), QStringLiteral("zhang"), QStringLiteral(" Abc1 ")).outcome, LoginOutcome::Success);
    const QString stronger = stored();
    // Put back before the checks, so that the raised factor does not carry over to whatever is
    // hashed next.
    accounts::setWorkFactor(testsupport::TestWorkFactor);
    EXPECT_TRUE(stronger.startsWith(QStringLiteral("$argon2id$v=19$m=16,t=2,p=1$"))) << stronger.toStdString();
    EXPECT_EQ(shell::checkLogin(db(), QStringLiteral("zhang"), QStringLiteral("Abc1")).outcome, LoginOutcome::Success);
    // Logging in under the factor put back must accept the new hash and leave it as it is.
    EXPECT_EQ(stored(), stronger);
}

TEST_F(LoginTest, UnknownUserIsRefused)
{
    shell::Frm_login* login = openLogin();
    // Deleted after the window has loaded its names, so zhang can still be chosen though the table
    // no longer has him.
    db().execute(QStringLiteral("DELETE FROM 用户管理 WHERE 用户名 = 'zhang'"));
    choose(login, QStringLiteral("zhang"));
    login->XPBut_XTDengLu->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("该用户名不存在,或用户密码错误"));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("操作失败报告"));
}

TEST_P(LoginOverFileTest, SuccessRecordsTheUserAndReplacesTheLoginByTheMainMenu)
{
    QPointer<shell::Frm_login> login = openLogin();
    choose(login, QStringLiteral("zhang"));
    login->txtPassword->setText(QStringLiteral(" Abc1 "));
    login->XPBut_XTDengLu->click();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(testsupport::session().userName(), QStringLiteral("zhang"));
    EXPECT_EQ(testsupport::session().userRights(), QStringLiteral("普通用户"));
    // A window with WA_DeleteOnClose is deleted through a deferred event, which waits for the
    // event loop. Sending those events here lets the next line see the login gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(login.isNull());
    auto* menu = ui::openedWindow<shell::Frm_NewMain>();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_FALSE(menu->isModal());
    // The login window closes on success too, and that must not count as ending the program.
    EXPECT_EQ(endCalls, 0);
}

// A shop that prints a carrier's waybills through its template has LibreOffice started as the
// main menu opens, so the day's first template print finds it ready.
TEST_F(LoginTest, ALoginStartsLibreOfficeAheadWhenACarrierPrintsThroughItsTemplate)
{
    // Stored before the login, because the main menu opens during the click below.
    waybill::storePrintMode(db(), waybill::carriers::圆通速递(), true);
    shell::Frm_login* login = openLogin();
    choose(login, QStringLiteral("admin"));
    login->XPBut_XTDengLu->click();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(testsupport::session().userName(), QStringLiteral("admin"));
    EXPECT_EQ(desktop.officeStarts, 1);
}

TEST_F(LoginTest, ExitButtonEndsTheProgram)
{
    shell::Frm_login* login = openLogin();
    login->XPBut_XTExit->click();
    // The request to end is counted rather than carried out, so the test can go on and check it.
    EXPECT_EQ(endCalls, 1);
    EXPECT_TRUE(dialogs.messages.empty());
}

// admin's password is empty, so nothing needs typing. The first Enter must move the focus and no
// more; the second, on the button, logs in.
TEST_P(LoginOverFileTest, EnterInThePasswordMovesToTheLoginButtonAndASecondEnterLogsIn)
{
    QPointer<shell::Frm_login> login = openLogin();
    choose(login, QStringLiteral("admin"));
    login->txtPassword->setFocus();
    shelltest::keyClick(login->txtPassword, Qt::Key_Return);
    EXPECT_TRUE(login->XPBut_XTDengLu->hasFocus());
    EXPECT_TRUE(testsupport::session().userName().isEmpty());
    EXPECT_TRUE(login->isVisible());

    shelltest::keyClick(login->XPBut_XTDengLu, Qt::Key_Return);

    EXPECT_EQ(testsupport::session().userName(), QStringLiteral("admin"));
    // Either state will do, as the deferred deletion is not forced here. The null check comes
    // first so that a deleted window is not touched.
    EXPECT_TRUE(login.isNull() || !login->isVisible());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(LoginTest, ChoosingANameMovesToThePassword)
{
    shell::Frm_login* login = openLogin();
    login->Combo1->setFocus();
    shelltest::keyClick(login->Combo1, Qt::Key_Down);
    // Emitted by hand, so the test does not depend on whether the key press alone brings the
    // signal about.
    emit login->Combo1->activated(0);
    EXPECT_TRUE(login->txtPassword->hasFocus());
}

// The password shows as a star for each character on a white box.
TEST_F(LoginTest, ThePasswordShowsAStarForEachCharacterOnWhite)
{
    shell::Frm_login* login = openLogin();
    login->txtPassword->setText(QStringLiteral("密码Ab1"));
    // Two Chinese characters and three Latin ones make five stars: characters are counted, not
    // bytes.
    EXPECT_EQ(login->txtPassword->displayText(), QStringLiteral("*****"));
    const QImage box = login->txtPassword->grab().toImage();
    // Sampled near the right edge at half height, clear of the five stars.
    EXPECT_EQ(box.pixelColor(box.width() - 2, box.height() / 2), QColor(Qt::white));
}

TEST_F(LoginTest, EmptyUserTableLeavesAnEmptyListThatRefusesEveryLogin)
{
    // Emptied before the window opens, so the load step itself reports it. That is the single
    // message checked first; the window opens all the same.
    db().execute(QStringLiteral("DELETE FROM 用户管理"));
    shell::Frm_login* login = openLogin();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("该用户编号不存在,或用户密码错误"));
    EXPECT_EQ(login->Combo1->count(), 0);
    // Clicked twice to show that the refusal repeats and leaves the button working.
    for (int click = 0; click < 2; ++click) {
        dialogs.messages.clear();
        login->XPBut_XTDengLu->click();
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("请您选择用户姓名！"));
    }
}

TEST_F(LoginTest, AFailingLookUpIsReportedUnderItsHandler)
{
    shell::Frm_login* login = openLogin();
    choose(login, QStringLiteral("admin"));
    // Dropped once the names are loaded, so it is the click's look-up that fails and not the load
    // step.
    db().execute(QStringLiteral("DROP TABLE 用户管理"));
    login->XPBut_XTDengLu->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The text is made of "SQLite", the handler's name, a full-width colon and SQLite's own
    // message.
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("SQLiteXPBut_XTDengLu_Click：no such table: 用户管理"));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Exclamation);
    EXPECT_TRUE(login->isVisible());
    EXPECT_TRUE(testsupport::session().userName().isEmpty());
}

// The geometry follows from 15 twips to a pixel: 4185 / 15 = 279, 2895 / 15 = 193, 6870 / 15 = 458
// and 4200 / 15 = 280.
TEST_F(LoginTest, WindowLooksAsDesigned)
{
    shell::Frm_login* login = openLogin();
    // Left 4185, top 2895, 6870 by 4200 twips.
    EXPECT_EQ(login->geometry(), QRect(279, 193, 458, 280));
    EXPECT_TRUE(login->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(login->palette().color(QPalette::Window), QColor(192, 192, 255));
    EXPECT_EQ(login->Label17->text(), QStringLiteral("版本：Rwk-Zorq_Ver 8.5"));
    EXPECT_EQ(login->Label1->text(), QStringLiteral("用 户 设 置"));
    EXPECT_EQ(login->Label8->text(), QStringLiteral("用户姓名"));
    EXPECT_EQ(login->Label4->text(), QStringLiteral("用户密码"));
    EXPECT_EQ(login->XPBut_XTDengLu->text(), QStringLiteral("登录系统"));
    EXPECT_EQ(login->XPBut_XTExit->text(), QStringLiteral("退出系统"));
    EXPECT_EQ(login->txtPassword->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(login->Combo1->isEditable());
    // No name is chosen beforehand, so a click on the login button straight away is refused.
    EXPECT_EQ(login->Combo1->currentIndex(), -1);
    // admin and the three of Users: a Null password or Null rights do not keep a user off the
    // list.
    EXPECT_EQ(login->Combo1->count(), 4);
}

// The version line shows whole in the desktop's font, at the sizes the shop's desktops use.
TEST_F(LoginTest, TheVersionShowsWholeInTheDesktopsFont)
{
    const QFont desktopFont = QApplication::font();
    for (const qreal points : { 9.0, 11.0, 12.0 }) {
        SCOPED_TRACE(points);
        QFont font = desktopFont;
        font.setPointSizeF(points);
        // Set before the window is built, so that its labels are laid out with this font.
        QApplication::setFont(font);
        shell::Frm_login* login = openLogin();
        const QRect text = login->Label17->fontMetrics().boundingRect(login->Label17->text());
        EXPECT_GE(login->Label17->width(), text.width());
        EXPECT_GE(login->Label17->height(), login->Label17->fontMetrics().height());
        EXPECT_TRUE(login->rect().contains(login->Label17->geometry())) << login->Label17->geometry().x();
        // Gone without closing it, which would end the program.
        delete login;
    }
    // The font belongs to the whole application and would otherwise stay at 12 points for later
    // tests. The loop holds EXPECTs, which do not return early, so a failed one still gets here.
    QApplication::setFont(desktopFont);
}

// The first login window keeps its banner in the data folder; the next one shows what is kept.
TEST_F(LoginTest, TheBannerIsTheOneKeptInTheDataFolder)
{
    // Opened for its side effect: the banner file has to exist before it can be altered.
    openLogin();
    QFile kept(platform::dataPath(shell::KeptLoginBannerFile));
    ASSERT_TRUE(kept.open(QIODevice::ReadWrite));
    const QByteArray bytes = kept.readAll();
    ASSERT_GT(bytes.size(), shelltest::KeptBannerPixelBytes);
    // Every pixel of the kept banner black.
    kept.seek(0);
    // The description line is kept and the digest is made anew for the black pixels, so the file
    // still counts as a kept banner. The new content is as long as the old, so writing from the
    // start leaves no remainder.
    kept.write(shelltest::keptBannerWith(bytes, QByteArray(shelltest::KeptBannerPixelBytes, '\0')));
    kept.close();
    const QImage shown = openLogin()->Image2->pixmap().toImage();
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(0, 0, 0));
    // The last pixel of the 454 x 89 picture; with the first one checked too, both ends come from
    // the file.
    EXPECT_EQ(shown.pixelColor(453, 88), QColor(0, 0, 0));
}

} // namespace
