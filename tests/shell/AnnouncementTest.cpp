// The maker's announcement: downloaded in GBK between rows of stars, failures, the announcement window.
#include "SiteTestServer.h"
#include "platform/DataFolder.h"
#include "platform/GbkText.h"
#include "platform/db/Database.h"
#include "platform/db/Settings.h"
#include "shell/Announcements.h"
#include "shell/Frm_NetOrvannet.h"
#include "shell/SiteClient.h"
#include "support/AppFixture.h"
#include "support/DesktopScript.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringEncoder>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Checks how the announcement text is fetched from a local test server and shown in its window.
// The first group of tests calls the fetch directly and compares the complete text, including the
// exact line breaks; the second works the window's buttons and check box. The expected texts are
// put together from the constants and successText(), so a change of wording has one place here.
// Downloads run on the event loop, so a test either waits for the final callback or for the
// download button to be enabled again.
const QString Intro = QStringLiteral("请保证本计算机连接能正常连接互联网。\r\n"
                                     "程序正在尝试连接目标文件并下载，这个过程需要大约半分钟，请稍候 ...\r\n");
const QString Stars(62, QLatin1Char('*'));
// Starts with a line break although the introduction already ends with one, so an empty line
// separates the two.
const QString FailureLines = QStringLiteral("\r\n    下载目标文件失败，请检查网络连接是否正常，并重试；\r\n"
                                            "    也可能目标文件不存在，请联系软件作者。");

// Each line is put after a line break and not before one. With no lines the two rows of stars
// follow each other directly; with one line A the end reads stars, A, stars, each on its own line.
QString successText(const QStringList& lines)
{
    QString text = Intro + QStringLiteral("\r\n目标文件已经下载结束，正在打开文件，请稍候 ...")
        + QStringLiteral("\r\n最新公告内容如下：\r\n") + QStringLiteral("\r\n") + Stars;
    for (const QString& line : lines)
        text += QStringLiteral("\r\n") + line;
    return text + QStringLiteral("\r\n") + Stars;
}

// The return type turns the encoder's pending result into bytes while the encoder still exists.
// Returning the result with auto would refer to a destroyed local.
QByteArray gbk(const QString& text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

class AnnouncementTest : public testsupport::SiteFixture {
protected:
    // The local copy is called NowVer.txt while the server's file is NewVer.txt; the two names are
    // easily taken for each other.
    QString localFile() const { return platform::dataPath(QStringLiteral("NowVer.txt")); }

    // Starts a fetch and lets the event loop run until it is over; returns the final text.
    QString fetch()
    {
        shown.clear();
        bool over = false;
        QString result;
        shell::fetchAnnouncements(
            &context, [this](const QString& text) { shown << text; },
            [&](const QString& text, std::exception_ptr failure) {
                // A failed download is an ordinary ending that arrives as text, so the tests that
                // expect the failure lines come through here without an exception too.
                EXPECT_FALSE(failure);
                result = text;
                over = true;
            });
        EXPECT_TRUE(QTest::qWaitFor([&] { return over; }, 10000));
        return result;
    }

    QObject context;
    // Progress texts of the latest fetch, in order of arrival; fetch() empties it at the start.
    QStringList shown;
};

TEST_F(AnnouncementTest, ShowsTheGbkAnnouncementBetweenRowsOfStars)
{
    server.serve(QStringLiteral("/NewVer.txt"), 200, gbk(QStringLiteral("新版本 8.6 已发布\r\n请及时下载更新。\r\n")));

    const QString text = fetch();

    EXPECT_EQ(server.requests, QStringList { QStringLiteral("/NewVer.txt") });
    EXPECT_EQ(text, successText({ QStringLiteral("新版本 8.6 已发布"), QStringLiteral("请及时下载更新。") }));
    // The first progress text is only the first line of the introduction, without its line break,
    // while the last one equals the final text. Progress hands over the whole text so far and not
    // just the new part.
    EXPECT_EQ(shown.first(), QStringLiteral("请保证本计算机连接能正常连接互联网。"));
    EXPECT_EQ(shown.last(), text);
    EXPECT_TRUE(QFileInfo::exists(localFile()));
}

TEST_F(AnnouncementTest, EmptyAnnouncementLeavesNothingBetweenTheStars)
{
    // An empty body with status 200 is a successful download and must not end in the failure
    // lines.
    server.serve(QStringLiteral("/NewVer.txt"), 200, QByteArray());
    const QString text = fetch();
    EXPECT_EQ(text, successText({}));
    EXPECT_TRUE(text.endsWith(QStringLiteral("最新公告内容如下：\r\n\r\n") + Stars + QStringLiteral("\r\n") + Stars));
}

TEST_F(AnnouncementTest, FailedDownloadsShowTheTwoFailureLines)
{
    // The error answers carry a body of their own, which must not appear in the text. The large
    // body is 8 bytes in UTF-8 repeated 716800 times, about 5.5 MiB.
    const struct {
        const char* name;
        int status;
        bool silent;
        QByteArray body;
    } cases[] = {
        { "not found", 404, false, gbk(QStringLiteral("错误页")) },
        { "server error page", 500, false, gbk(QStringLiteral("错误页")) },
        { "server never answers", 200, true, gbk(QStringLiteral("错误页")) },
        // No announcement is that large: it is not kept, in memory or on disk.
        { "larger than an announcement", 200, false, QByteArray("公告\r\n").repeated(700 * 1024) },
    };
    // Shortened so that the silent server costs a fraction of a second, well inside the 10 seconds
    // fetch() waits.
    shell::setDownloadTimeout(300ms);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An older copy is put in place before each case. It has to be gone after the failure, or
        // yesterday's announcement could be taken for the new one.
        QFile old(localFile());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old announcement");
        old.close();
        server.serve(QStringLiteral("/NewVer.txt"), c.status, c.body);
        // Set in every round, so that the silence of one case does not carry over to the next.
        server.setSilent(c.silent);

        EXPECT_EQ(fetch(), Intro + FailureLines);
        EXPECT_FALSE(QFileInfo::exists(localFile()));
    }
}

class AnnouncementWindowTest : public AnnouncementTest {
protected:
    void SetUp() override
    {
        AnnouncementTest::SetUp();
        window = std::make_unique<shell::Frm_NetOrvannet>(session());
    }
    // The window uses the session, so it is destroyed before the base fixture takes that down.
    void TearDown() override
    {
        window.reset();
        AnnouncementTest::TearDown();
    }

    // The text box returns its lines separated by a bare line feed, while the expected texts use
    // carriage return and line feed. The text is taken by value because the replacement changes it
    // in place.
    static QString shownForm(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

    std::unique_ptr<shell::Frm_NetOrvannet> window;
};

TEST_F(AnnouncementWindowTest, ShowsItsCaptionsAndKeepsItsSize)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("软件最新公告"));
    EXPECT_EQ(window->lblVersion->text(), QStringLiteral("版本：Rwk-Zorq_Ver 8.5"));
    // The version is shown whole, inside the window.
    EXPECT_GE(window->lblVersion->width(), window->lblVersion->sizeHint().width());
    EXPECT_GE(window->lblVersion->height(), window->lblVersion->sizeHint().height());
    EXPECT_TRUE(window->rect().contains(window->lblVersion->geometry()));
    EXPECT_EQ(window->XPCheckBox1->text(), QStringLiteral("启用每次打开系统时获取最新版本号"));
    EXPECT_EQ(window->XPButton1->text(), QStringLiteral("下载公告文件(此功能需要连接到互联网)"));
    EXPECT_EQ(window->Label6->text(), QStringLiteral("软件作者最新程序版本号公告："));
    EXPECT_TRUE(window->Text2->isReadOnly());
    // The size is given in twips at 15 a pixel: 9420 / 15 = 628 and 7155 / 15 = 477. Equal minimum
    // and maximum sizes keep the window from being resized.
    EXPECT_EQ(window->minimumSize(), QSize(9420 / 15, 7155 / 15));
    EXPECT_EQ(window->maximumSize(), window->minimumSize());
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
}

TEST_F(AnnouncementWindowTest, DownloadButtonFillsTheTextAndComesBack)
{
    server.serve(QStringLiteral("/NewVer.txt"), 200, gbk(QStringLiteral("公告一\r\n")));

    window->XPButton1->click();
    // The click returns at once with the introduction shown; the rest follows the download.
    EXPECT_FALSE(window->XPButton1->isEnabled());
    EXPECT_EQ(window->Text2->toPlainText(), shownForm(Intro));
    // The button is switched on again when the download has ended, so it serves as the sign that
    // the final text is in place.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->XPButton1->isEnabled(); }, 10000));

    EXPECT_EQ(window->Text2->toPlainText(), shownForm(successText({ QStringLiteral("公告一") })));
    EXPECT_TRUE(window->XPButton1->isEnabled());
    EXPECT_TRUE(dialogs.messages.empty());
}

// Thousands of lines go into the window at once, as plain text: markup in them stays as written.
TEST_F(AnnouncementWindowTest, ALongAnnouncementFillsTheWindowInOneStep)
{
    QFile hostile(
        QStringLiteral(QV_SOURCE_DIR "/tests/platform/fixtures/hostile/announcement-6000-lines-freezes-window.txt"));
    ASSERT_TRUE(hostile.open(QIODevice::ReadOnly));
    const QByteArray bytes = hostile.readAll();
    // The expected lines come from the program's own decoding and splitting, so this test checks
    // how the window shows them and not how they are split.
    QStringList lines = shell::textFileLines(platform::decodeGbk(bytes));
    lines << QStringLiteral(R"(<a href="file:///etc/passwd">click</a>)");
    // The same markup is added to the served bytes and to the expected lines; it counts as a line
    // of its own because the fixture's bytes come before it with their last line ended.
    server.serve(QStringLiteral("/NewVer.txt"), 200, bytes + R"(<a href="file:///etc/passwd">click</a>)");
    int fills = 0;
    // Connected before the click so that the introduction is counted as well.
    QObject::connect(window->Text2, &QPlainTextEdit::textChanged, [&] { ++fills; });

    window->XPButton1->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->XPButton1->isEnabled(); }, 10000));

    ASSERT_GE(lines.size(), 6000);
    EXPECT_EQ(window->Text2->toPlainText(), shownForm(successText(lines)));
    EXPECT_LE(fills, 20); // a few steps of progress, not one per line
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(AnnouncementWindowTest, APlantedLocalCopyIsSkippedInOneLineAndTheWindowStays)
{
    // A folder in the place of the local copy is not the program's to remove before the download:
    // the announcements are skipped, and the window's last line says what stands there.
    ASSERT_TRUE(QDir().mkpath(localFile() + QStringLiteral("/inside")));

    // No waiting is needed: the refusal is complete when the click returns, and so the button is
    // already enabled and no request has reached the server.
    window->XPButton1->click();

    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(window->Text2->toPlainText().section(QLatin1Char('\n'), -1),
        QStringLiteral("    ") + localFile() + QStringLiteral(" 不是本软件自己的文件，没有下载公告，请把它移走。"));
    EXPECT_TRUE(QFileInfo::exists(localFile() + QStringLiteral("/inside")));
    EXPECT_TRUE(window->XPButton1->isEnabled());
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(AnnouncementWindowTest, CheckBoxShowsTheStartUpSwitch)
{
    for (const bool on : { true, false }) {
        // The old window goes first, because the check box takes its state from the session when a
        // window is built. Opening the window does not start a download, so the text stays empty
        // in both states.
        window.reset();
        testsupport::session().setVersionCheckOnStart(on);
        window = std::make_unique<shell::Frm_NetOrvannet>(session());
        EXPECT_EQ(window->XPCheckBox1->isChecked(), on);
        EXPECT_TRUE(window->Text2->toPlainText().isEmpty());
    }
}

TEST_F(AnnouncementWindowTest, ClickingTheCheckBoxTwiceLeavesOneRowWithTheLastState)
{
    testsupport::session().setVersionCheckOnStart(true);
    window = std::make_unique<shell::Frm_NetOrvannet>(session());

    window->XPCheckBox1->click();
    EXPECT_EQ(db::readSetting(db(), db::SettingsTable::Basic_beiyong, QStringLiteral("97")), QStringLiteral("0"));
    window->XPCheckBox1->click();

    // Two clicks store 0 and then 1 under the same Uid. The count of one shows that the second
    // write replaced the first row instead of adding another.
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT count(*) FROM Basic_beiyong WHERE Uid = '97'"))->toInt(), 1);
    EXPECT_EQ(db::readSetting(db(), db::SettingsTable::Basic_beiyong, QStringLiteral("97")), QStringLiteral("1"));
    EXPECT_TRUE(testsupport::session().versionCheckOnStart());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(AnnouncementWindowTest, FailingSwitchStoreIsReportedAndTheWindowStays)
{
    // Removing the table makes the write fail with a real database error, whose text is passed on
    // in the message after the handler's name.
    db::exec(db(), QStringLiteral("DROP TABLE Basic_beiyong"));

    window->XPCheckBox1->click();

    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("SQLiteXPCheckBox1_Click：no such table: Basic_beiyong"));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Exclamation);
    EXPECT_EQ(dialogs.messages[0].buttons, ui::Buttons::Ok);
    EXPECT_TRUE(window->isEnabled());
}

TEST_F(AnnouncementWindowTest, SiteButtonOpensTheSiteOrReportsTheBrowser)
{
    for (const bool opens : { true, false }) {
        SCOPED_TRACE(opens);
        dialogs.messages.clear();
        desktop.requests.clear();
        // The scripted desktop records the request in both rounds and only its answer differs, so
        // the address is checked even when the browser is said to have failed.
        desktop.answer(opens);

        window->XPButton2->click();

        ASSERT_EQ(desktop.requests.size(), 1u);
        EXPECT_EQ(desktop.requests[0].action, testsupport::DesktopAction::OpenUrl);
        EXPECT_EQ(desktop.requests[0].target, server.baseUrl());
        if (opens) {
            EXPECT_TRUE(dialogs.messages.empty());
        } else {
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("调用浏览器错误！"));
            EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("错误："));
            EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Critical);
        }
    }
}

TEST_F(AnnouncementWindowTest, WhileDownloadingTheButtonIsOffAndASecondClickStartsNothing)
{
    server.setSilent(true);
    shell::setDownloadTimeout(300ms);

    window->XPButton1->click();
    EXPECT_FALSE(window->XPButton1->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requests.isEmpty(); }, 5000));
    // A disabled button ignores click(), so the handler is called directly to show that it refuses
    // a second download by itself.
    window->XPButton1_Click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->XPButton1->isEnabled(); }, 10000));

    EXPECT_EQ(server.requests, QStringList { QStringLiteral("/NewVer.txt") });
    EXPECT_EQ(window->Text2->toPlainText(), shownForm(Intro + FailureLines));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(AnnouncementWindowTest, ClosingTheWindowDuringTheDownloadDropsIt)
{
    server.setSilent(true);
    shell::setDownloadTimeout(300ms);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // With delete-on-close the window destroys itself, so the fixture has to give up its ownership
    // or it would be deleted twice. The guarded pointer turns null when that happens.
    QPointer<shell::Frm_NetOrvannet> watched = window.release();

    watched->XPButton1->click();
    // Closing only after the request has arrived makes sure that the download is really underway.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requests.isEmpty(); }, 5000));
    EXPECT_TRUE(watched->close());
    ASSERT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, 5000));
    // Once the dropped download is over nothing can come back to the closed window.
    ASSERT_TRUE(QTest::qWaitFor([] { return shell::downloadsUnderway() == 0; }, 30000));

    EXPECT_TRUE(dialogs.messages.empty());
}

} // namespace
