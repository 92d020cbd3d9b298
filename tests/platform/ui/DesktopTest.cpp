// Requests to the desktop: scripted in tests, programs started on their own, LibreOffice in its own profile.
#include "platform/ui/Desktop.h"
#include "platform/DataFolder.h"
#include "support/OfficeStandIn.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <csignal>

using namespace std::chrono_literals;

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(DesktopScriptTest, RecordsEveryRequestAndAnswersItInsteadOfTheDesktop)
{
    ui::DesktopScript script;
    script.answer(false);
    script.answer(true);

    EXPECT_FALSE(ui::openUrl(QUrl(QStringLiteral("http://127.0.0.1:8080"))));
    EXPECT_TRUE(ui::openFile(QStringLiteral("/tmp/quorvella/temp.xlsx")));
    // Unqueued requests succeed.
    EXPECT_TRUE(ui::startProgram(QStringLiteral("/usr/bin/galculator")));
    QString failure;
    EXPECT_TRUE(ui::runOfficeHeadless({ QStringLiteral("--convert-to"), QStringLiteral("pdf") }, 1s, &failure));
    EXPECT_TRUE(failure.isEmpty());

    const struct {
        ui::DesktopAction action;
        QString target;
        QStringList arguments;
    } expected[] = {
        { ui::DesktopAction::OpenUrl, QStringLiteral("http://127.0.0.1:8080"), {} },
        { ui::DesktopAction::OpenUrl, QStringLiteral("/tmp/quorvella/temp.xlsx"), {} },
        { ui::DesktopAction::StartProgram, QStringLiteral("/usr/bin/galculator"), {} },
        { ui::DesktopAction::RunOffice, QStringLiteral("soffice"),
            { QStringLiteral("--convert-to"), QStringLiteral("pdf") } },
    };
    ASSERT_EQ(script.requests.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(script.requests[i].action, expected[i].action);
        EXPECT_EQ(script.requests[i].target, expected[i].target);
        EXPECT_EQ(script.requests[i].arguments, expected[i].arguments);
    }
}

TEST(DesktopScriptTest, AFailedOfficeRunSaysSo)
{
    ui::DesktopScript script;
    script.answer(false);
    QString failure;
    EXPECT_FALSE(ui::runOfficeHeadless({ QStringLiteral("--version") }, 1s, &failure));
    EXPECT_FALSE(failure.isEmpty());
}

TEST(DesktopScriptTest, AnOfficeRunStartedWithoutWaitingEndsOnALaterTurnOrWhenTheTestSays)
{
    ui::DesktopScript script;
    script.answer(false);
    std::vector<std::pair<bool, QString>> ended;
    const auto record = [&ended](bool succeeded, const QString& failure) { ended.emplace_back(succeeded, failure); };
    QObject window;

    ui::startOfficeHeadless({ QStringLiteral("--pt"), QStringLiteral("PDF") }, 1s, &window, record);
    EXPECT_TRUE(ended.empty()) << "never before the call returns";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ended.empty(); }, 10000));
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_FALSE(ended[0].first);
    EXPECT_FALSE(ended[0].second.isEmpty());

    // Held runs go on until the test ends them, oldest first; a stand-in answers in place of the queue.
    script.holdOfficeRuns = true;
    QStringList seen;
    script.office = [&seen](const ui::DesktopRequest& request) {
        seen << request.arguments.last();
        return request.arguments.last() != QStringLiteral("b.docx");
    };
    ui::startOfficeHeadless({ QStringLiteral("a.docx") }, 1s, &window, record);
    ui::startOfficeHeadless({ QStringLiteral("b.docx") }, 1s, &window, record);
    {
        QObject closedWindow;
        ui::startOfficeHeadless({ QStringLiteral("c.docx") }, 1s, &closedWindow, record);
    }
    // A run that is not held ends on the next turn of the event loop: past that turn, held ones still run.
    bool turned = false;
    QTimer::singleShot(0, [&turned] { turned = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return turned; }, 10000));
    EXPECT_EQ(ended.size(), 1u);
    EXPECT_EQ(script.runningOfficeRuns(), 3);
    EXPECT_TRUE(script.endOfficeRun());
    EXPECT_TRUE(script.endOfficeRun());
    EXPECT_TRUE(script.endOfficeRun());
    EXPECT_FALSE(script.endOfficeRun());
    EXPECT_EQ(seen, (QStringList { QStringLiteral("a.docx"), QStringLiteral("b.docx"), QStringLiteral("c.docx") }));
    ASSERT_EQ(ended.size(), 3u) << "the run of a window that is gone reports to no one";
    EXPECT_EQ(ended[1], std::make_pair(true, QString()));
    EXPECT_FALSE(ended[2].first);
    EXPECT_EQ(script.requests.size(), 4u);
}

// Without a script the requests reach the machine.
class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        qputenv("QUORVELLA_HOME", m_home.path().toUtf8());
    }
    void TearDown() override { qunsetenv("QUORVELLA_HOME"); }

    QString path(const QString& name) const { return m_home.filePath(name); }

    QTemporaryDir m_home;
};

TEST_F(DesktopTest, AStartedProgramRunsOnItsOwn)
{
    const QString program = path(QStringLiteral("program"));
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n/usr/bin/touch \"$1\"\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString marker = path(QStringLiteral("started"));

    EXPECT_TRUE(ui::startProgram(program, { marker }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(marker); }, 5000));

    EXPECT_FALSE(ui::startProgram(path(QStringLiteral("no-such-program"))));
    EXPECT_FALSE(ui::startProgram(QString()));
}

TEST_F(DesktopTest, AnAddressNoProgramOpensIsRefusedWithoutStartingAnything)
{
    const QString file = path(QStringLiteral("data.quorvella-nothing"));
    QFile touched(file);
    ASSERT_TRUE(touched.open(QIODevice::WriteOnly));
    touched.write(QByteArray(64, '\x01'));
    touched.close();

    EXPECT_FALSE(ui::openUrl(QUrl(QStringLiteral("quorvella-nothing:somewhere"))));
    EXPECT_FALSE(ui::openFile(file));
}

TEST_F(DesktopTest, LibreOfficeRunsWithoutWindowsInAProfileOfItsOwn)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "soffice is not installed";
    const QString text = path(QStringLiteral("note.txt"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Quorvella\n");
    file.close();

    QString failure;
    const bool ran = ui::runOfficeHeadless(
        { QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), m_home.path(), text },
        180s, &failure);

    EXPECT_TRUE(ran) << failure.toStdString();
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("note.pdf"))));
    EXPECT_TRUE(QDir(platform::dataPath(QStringLiteral("OfficeProfile"))).exists(QStringLiteral("user")));

    // A run that does not end in time is stopped and reported.
    EXPECT_FALSE(ui::runOfficeHeadless(
        { QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), m_home.path(), text }, 1ms,
        &failure));
    EXPECT_FALSE(failure.isEmpty());
}

// A stand-in for LibreOffice on PATH.
class OfficeStandInTest : public DesktopTest {
protected:
    // Runs without waiting and turns the event loop until the run ends; how many timer ticks the
    // loop handled meanwhile.
    int runWithoutWaiting(std::chrono::milliseconds timeout, bool& succeeded, QString& failure)
    {
        QObject window;
        bool ended = false;
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
        tick.start(10);
        ui::startOfficeHeadless({ QStringLiteral("--pt"), QStringLiteral("PDF"), QStringLiteral("temp.docx") }, timeout,
            &window, [&](bool ok, const QString& reason) {
                ended = true;
                succeeded = ok;
                failure = reason;
            });
        EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 20000));
        return ticks;
    }

    testsupport::OfficeStandIn m_office;
};

TEST_F(OfficeStandInTest, TheProgramOnThePathRunsInTheDataFoldersProfileWhileTheEventLoopGoesOn)
{
    m_office.install("sleep 0.3\nexit 0\n");
    EXPECT_EQ(ui::officeProgram(), m_office.program());

    bool succeeded = false;
    QString failure;
    EXPECT_GE(runWithoutWaiting(10s, succeeded, failure), 5);
    EXPECT_TRUE(succeeded);
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    const QString profile = QUrl::fromLocalFile(platform::dataPath(QStringLiteral("OfficeProfile"))).toString();
    EXPECT_EQ(QString::fromUtf8(fileBytes(m_office.argumentsFile())),
        QStringLiteral("-env:UserInstallation=%1\n--headless\n--norestore\n--pt\nPDF\ntemp.docx\n").arg(profile));
}

TEST_F(OfficeStandInTest, AFailedOrEndlessRunIsAFailureWithItsReason)
{
    const struct {
        const char* name;
        QByteArray body;
        std::chrono::milliseconds timeout;
        QString failure;
    } cases[] = {
        { "exits with an error and says why", "echo 'Error: source file could not be loaded'\nexit 1\n", 10s,
            QStringLiteral("Error: source file could not be loaded") },
        { "exits with an error and says nothing", "exit 3\n", 10s, QStringLiteral("LibreOffice 出错退出（退出码 3）") },
        { "never ends", "sleep 600 &\necho $! > \"$0.child\"\nwait\n", 500ms,
            QStringLiteral("LibreOffice 没有在规定时间内结束") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_office.install(c.body);
        bool succeeded = true;
        QString failure;
        runWithoutWaiting(c.timeout, succeeded, failure);
        EXPECT_FALSE(succeeded);
        EXPECT_EQ(failure, c.failure);

        succeeded = ui::runOfficeHeadless({ QStringLiteral("--pt"), QStringLiteral("PDF") }, c.timeout, &failure);
        EXPECT_FALSE(succeeded);
        EXPECT_EQ(failure, c.failure);
    }
    // What the endless run started was stopped with it.
    const QByteArray child = fileBytes(m_office.program() + QStringLiteral(".child")).trimmed();
    ASSERT_FALSE(child.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return ::kill(pid_t(child.toInt()), 0) != 0; }, 5000)) << child.constData();
}

TEST_F(OfficeStandInTest, NoOfficeProgramIsAFailure)
{
    qputenv("PATH", m_office.folder().toUtf8());
    EXPECT_TRUE(ui::officeProgram().isEmpty());
    bool succeeded = true;
    QString failure;
    runWithoutWaiting(1s, succeeded, failure);
    EXPECT_FALSE(succeeded);
    EXPECT_EQ(failure, QStringLiteral("没有找到 LibreOffice（soffice）"));
}

} // namespace
