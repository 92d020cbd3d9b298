// The version check: the file's last line judged, shown as plain text, silent failures and time-outs.
#include "shell/VersionCheck.h"
#include "SiteTestServer.h"
#include "platform/DataFolder.h"
#include "shell/SiteClient.h"
#include "shell/Startup.h"
#include "support/AppFixture.h"
#include "support/PlantedNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QWidget>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Drives the start-up version check against a local test server and judges it by what it leaves
// behind: the requests the server logged, the downloaded file in the data folder and the messages
// collected in dialogs. Most tests set up a reply, run check(), which spins the event loop until
// the completion callback fires, and then compare those three. The session's switch and the
// server's replies are shared state, so a test sets them before the check starts. The last two
// tests need no fixture and exercise the line splitting and the choice of site address directly.
class VersionCheckTest : public testsupport::SiteFixture {
protected:
    void SetUp() override
    {
        // The base set-up goes first; the switch is then turned on so that each test starts with
        // checking enabled, and a test that wants it off says so itself.
        SiteFixture::SetUp();
        testsupport::session().setVersionCheckOnStart(true);
    }

    QString localFile() const { return platform::dataPath(QStringLiteral("Zorq_Ver.txt")); }

    // Runs the start-up check and lets the event loop run until it is over.
    void check()
    {
        bool over = false;
        // The switch is read from the session at the moment of the call, so a test can still
        // change it after SetUp.
        shell::CheckVersionAtStart(testsupport::session().versionCheckOnStart(), [&] { over = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return over; }, 10000));
    }

    // Plants a leftover from an earlier download, so that finding no file afterwards proves it was
    // removed and not merely never written.
    void writeOldLocalFile() const
    {
        QFile old(localFile());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("Rwk-Zorq_Ver 1.0\r\n");
    }

    // Builds the expected sentence around the version line exactly as downloaded; an empty version
    // leaves nothing between the colon and the comma. The address is the test server's, since the
    // notice names the site the check really used.
    QString notice(const QString& version) const
    {
        return QStringLiteral("您好！忠心的感谢您便用本系统！现目前最新的版本号为：") + version
            + QStringLiteral("，请您在") + server.baseUrl() + QStringLiteral("下载最新版本！");
    }
};

struct VersionCase {
    const char* name;
    int status;
    QByteArray body;
    bool noticeShown;
    // Compared only when noticeShown is true; an empty value there means that the last line itself
    // is empty.
    QString noticeVersion;
};

// The comparison is for exact equality, not for a higher number: 8.5 passes silently, while the
// same text with a small first letter brings the notice. With 8.5 and then 8.6 in the file, only
// 8.6 counts.
TEST_F(VersionCheckTest, JudgesTheLastLineOfTheVersionFile)
{
    const VersionCase cases[] = {
        { "same version", 200, "Rwk-Zorq_Ver 8.5\r\n", false, {} },
        { "same version without final line break", 200, "Rwk-Zorq_Ver 8.5", false, {} },
        { "newer version on the last line", 200, "Rwk-Zorq_Ver 8.5\r\nRwk-Zorq_Ver 8.6\r\n", true,
            QStringLiteral("Rwk-Zorq_Ver 8.6") },
        { "only the case differs", 200, "rwk-Zorq_Ver 8.5\r\n", true, QStringLiteral("rwk-Zorq_Ver 8.5") },
        { "file ends with an empty line", 200, "Rwk-Zorq_Ver 8.5\r\n\r\n", true, QString() },
        { "empty file", 200, "", true, QString() },
        { "not found", 404, "Rwk-Zorq_Ver 9.9", false, {} },
        { "server error page", 500, "Rwk-Zorq_Ver 9.9", false, {} },
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases run in one fixture, so messages and requests of the previous case must go
        // before the counts below mean anything.
        dialogs.messages.clear();
        server.requests.clear();
        server.serve(QStringLiteral("/Zorq_Ver.txt"), c.status, c.body);

        check();

        EXPECT_EQ(server.requests, QStringList { QStringLiteral("/Zorq_Ver.txt") });
        // A 200 reply leaves the file in place even when no notice is due. Nothing deletes it
        // between cases, so the 404 case also shows that the file kept by the case before it is
        // removed.
        EXPECT_EQ(QFileInfo::exists(localFile()), c.status == 200);
        if (c.noticeShown) {
            // A fatal check, because the lines below index the first message.
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_EQ(dialogs.messages[0].text, notice(c.noticeVersion));
            EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
            EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Information);
            EXPECT_EQ(dialogs.messages[0].buttons, ui::Buttons::Ok);
            EXPECT_EQ(dialogs.messages[0].format, Qt::PlainText);
        } else {
            EXPECT_TRUE(dialogs.messages.empty());
        }
    }
}

// Anyone on the way to the site chooses what the file says: its last line is shown as the text it
// is, never as markup with links the desktop would open.
TEST_F(VersionCheckTest, TheNoticeShowsTheDownloadedLineAsPlainText)
{
    QFile hostile(QStringLiteral(QV_SOURCE_DIR "/tests/platform/fixtures/hostile/version-file-rich-text-link.txt"));
    ASSERT_TRUE(hostile.open(QIODevice::ReadOnly));
    server.serve(QStringLiteral("/Zorq_Ver.txt"), 200, hostile.readAll());

    check();

    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
        notice(QStringLiteral(R"(<a href="file:///etc/passwd">click</a><img src="/etc/passwd"><b>Rwk</b>)")));
    EXPECT_EQ(dialogs.messages[0].format, Qt::PlainText);
}

// A version file is one short line; a larger download is none and fails as a broken one does.
TEST_F(VersionCheckTest, DownloadLargerThanAVersionFileFailsSilently)
{
    // 18 bytes repeated 70000 times make 1,260,000 bytes. The last line would still read as
    // version 9.9, so a download that was accepted would show up as a notice.
    server.serve(QStringLiteral("/Zorq_Ver.txt"), 200, QByteArray("Rwk-Zorq_Ver 9.9\r\n").repeated(70000));

    check();

    EXPECT_FALSE(QFileInfo::exists(localFile()));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(VersionCheckTest, SwitchedOffMakesNoRequestButRemovesTheOldFile)
{
    writeOldLocalFile();
    // A differing version is on offer, so silence can only come from the switch and not from equal
    // versions.
    server.serve(QStringLiteral("/Zorq_Ver.txt"), 200, "Rwk-Zorq_Ver 9.0\r\n");
    testsupport::session().setVersionCheckOnStart(false);

    check();

    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(localFile()));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(VersionCheckTest, FailedDownloadRemovesTheOldFileAndStaysSilent)
{
    // No reply is set up for the path, so the download fails although the server is reachable and
    // logs the request.
    writeOldLocalFile();
    check();

    EXPECT_EQ(server.requests, QStringList { QStringLiteral("/Zorq_Ver.txt") });
    EXPECT_FALSE(QFileInfo::exists(localFile()));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(VersionCheckTest, SilentServerGivesUpAfterTheTimeout)
{
    server.setSilent(true);
    // Far below the 10 seconds that check() waits, so the callback has to come from the download
    // giving up.
    shell::setDownloadTimeout(300ms);

    check();

    EXPECT_EQ(server.requests, QStringList { QStringLiteral("/Zorq_Ver.txt") });
    EXPECT_FALSE(QFileInfo::exists(localFile()));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(VersionCheckTest, ReturnsAtOnceAndShowsTheNoticeWhenTheFileArrives)
{
    server.serve(QStringLiteral("/Zorq_Ver.txt"), 200, "Rwk-Zorq_Ver 9.0\r\n");
    bool over = false;

    // Called directly instead of through check(), which would run the event loop and hide the
    // state just after the call returns.
    shell::CheckVersionAtStart(testsupport::session().versionCheckOnStart(), [&] { over = true; });

    EXPECT_FALSE(over);
    EXPECT_TRUE(dialogs.messages.empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return over; }, 10000));
    EXPECT_EQ(dialogs.texts(), QStringList { notice(QStringLiteral("Rwk-Zorq_Ver 9.0")) });
}

// A check told to wait for a window's first paint is not lost when the window goes unpainted.
TEST_F(VersionCheckTest, AWindowClosedBeforeItsFirstPaintStillHasTheCheckRun)
{
    server.serve(QStringLiteral("/Zorq_Ver.txt"), 200, "Rwk-Zorq_Ver 9.0\r\n");
    bool over = false;
    auto window = std::make_unique<QWidget>();

    shell::CheckVersionAtStart(
        testsupport::session().versionCheckOnStart(), [&] { over = true; }, window.get());
    // The window was never shown and so never painted; the download must not have begun yet.
    // Destroying the window next is what has to release the waiting check.
    EXPECT_EQ(shell::downloadsUnderway(), 0);
    window.reset();

    ASSERT_TRUE(QTest::qWaitFor([&] { return over; }, 10000));
    EXPECT_EQ(dialogs.texts(), QStringList { notice(QStringLiteral("Rwk-Zorq_Ver 9.0")) });
}

TEST_F(VersionCheckTest, UnreachableSiteStaysSilent)
{
    // Replaces the address after SetUp; port 1 on the loopback address normally has no listener,
    // so the connection itself fails and no HTTP status arrives.
    qputenv("QUORVELLA_SITE", "http://127.0.0.1:1");
    check();
    EXPECT_FALSE(QFileInfo::exists(localFile()));
    EXPECT_TRUE(dialogs.messages.empty());
}

// A file that only tells the newest version never stops the program: a link, pipe or folder some
// member of a shared folder put at its name is left there, the check skipped with one line in the
// shop's words (no engine number before it), and the start goes on.
TEST_F(VersionCheckTest, APlantedVersionFileIsSkippedInOneLineAndTheProgramStillStarts)
{
    // If the check ran in spite of the planted name, this version would add a request and a
    // notice, and the counts below would fail.
    server.serve(QStringLiteral("/Zorq_Ver.txt"), 200, "Rwk-Zorq_Ver 9.0\r\n");
    for (const testsupport::Planted planted :
        { testsupport::Planted::LinkToFile, testsupport::Planted::Pipe, testsupport::Planted::Folder }) {
        SCOPED_TRACE(testsupport::plantedName(planted));
        testsupport::OutsideFiles outside;
        ASSERT_TRUE(outside.plant(planted, localFile(), platform::dataPath(QStringLiteral("Vezaz.db"))));
        // Taken before the start, to show afterwards that the planted entry was neither replaced
        // nor removed.
        const mode_t kind = testsupport::kindAt(localFile());
        dialogs.messages.clear();
        server.requests.clear();

        bool started = false;
        // Opening a pipe that has no partner at its other end can block for good, so the start
        // runs under a bound instead of hanging the whole test run.
        ASSERT_TRUE(testsupport::runBounded(
            [&] { started = shell::finishStartup(testsupport::session(), nullptr); }, localFile()));

        EXPECT_TRUE(started);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text,
            localFile() + QStringLiteral(" 不是本软件自己的文件，本次没有检查新版本，请把它移走。"));
        EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
        EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Information);
        EXPECT_TRUE(server.requests.isEmpty());
        EXPECT_EQ(testsupport::kindAt(localFile()), kind);
        EXPECT_TRUE(outside.unchanged());
        // The first call clears a planted folder, the second a link or pipe, which frees the name
        // for the next kind.
        QDir(localFile()).removeRecursively();
        QFile::remove(localFile());
    }
}

// One final line break ends the last line and does not begin another: "a\r\n" gives "a". With
// "a\r\nb\r\n\r\n" the final break closes an empty line, so the result is empty and not "b".
TEST(VersionCheckLastLine, TakesTheLastLineOfCrLfText)
{
    const struct {
        QString text;
        QString last;
    } cases[] = {
        { QString(), QString() },
        { QStringLiteral("a"), QStringLiteral("a") },
        { QStringLiteral("a\r\n"), QStringLiteral("a") },
        { QStringLiteral("a\r\nb"), QStringLiteral("b") },
        { QStringLiteral("a\r\nb\r\n\r\n"), QString() },
        { QStringLiteral("\r\n"), QString() },
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::lastLine(c.text), c.last) << c.text.toStdString();
}

// A final slash is dropped from the address given by the environment, so both spellings of port
// 8080 give the same base, to which a path such as /Zorq_Ver.txt can be joined without a double
// slash.
TEST(SiteAddress, IsTheMakersSiteUnlessTheEnvironmentNamesAnother)
{
    const struct {
        const char* environment; // nullptr: not set
        QString address;
    } cases[] = {
        { nullptr, QString::fromLatin1(shell::MakerSiteUrl) },
        { "", QString::fromLatin1(shell::MakerSiteUrl) },
        { "http://127.0.0.1:8080/", QStringLiteral("http://127.0.0.1:8080") },
        { "http://127.0.0.1:8080", QStringLiteral("http://127.0.0.1:8080") },
    };
    for (const auto& c : cases) {
        if (c.environment)
            qputenv("QUORVELLA_SITE", c.environment);
        else
            qunsetenv("QUORVELLA_SITE");
        EXPECT_EQ(shell::siteBaseUrl(), c.address) << (c.environment ? c.environment : "(unset)");
    }
    // The environment belongs to the whole process, so the variable is cleared lest later tests
    // inherit the last case's address.
    qunsetenv("QUORVELLA_SITE");
    EXPECT_FALSE(QString::fromLatin1(shell::MakerSiteUrl).endsWith(QLatin1Char('/')));
}

} // namespace
