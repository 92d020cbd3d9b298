// Requests to the desktop: scripted in tests, programs started on their own.
#include "platform/ui/Desktop.h"
#include "support/ChildReport.h"
#include "support/DesktopScript.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

// Tests requests to the desktop in two ways. While a DesktopScript lives, the ui calls are
// recorded in its requests and answered by the test, and an office run reports through a callback
// once events are processed or the test ends it. The DesktopTest fixture makes no script, so there
// the same calls start real child processes. What those did is read from files they leave in a
// temporary home, and since they run beside the test, it has to wait for the files.
TEST(DesktopScriptTest, RecordsEveryRequestAndAnswersItInsteadOfTheDesktop)
{
    testsupport::DesktopScript script;
    // Answers are used first in, first out: false goes to openUrl and true to openFile. The third
    // request finds the queue empty.
    script.answer(false);
    script.answer(true);

    EXPECT_FALSE(ui::openUrl(QUrl(QStringLiteral("http://127.0.0.1:8080"))));
    EXPECT_TRUE(ui::openFile(QStringLiteral("/tmp/quorvella/temp.xlsx")));
    // Unqueued requests succeed.
    EXPECT_TRUE(ui::startProgram(QStringLiteral("/usr/bin/galculator")));

    // openFile is recorded under the OpenUrl action too, with the plain path as its target rather
    // than a file: address.
    const struct {
        testsupport::DesktopAction action;
        QString target;
        QStringList arguments;
    } expected[] = {
        { testsupport::DesktopAction::OpenUrl, QStringLiteral("http://127.0.0.1:8080"), {} },
        { testsupport::DesktopAction::OpenUrl, QStringLiteral("/tmp/quorvella/temp.xlsx"), {} },
        { testsupport::DesktopAction::StartProgram, QStringLiteral("/usr/bin/galculator"), {} },
    };
    // The loop below indexes requests by the size of expected, so a shorter list has to end the
    // test here.
    ASSERT_EQ(script.requests.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(script.requests[i].action, expected[i].action);
        EXPECT_EQ(script.requests[i].target, expected[i].target);
        EXPECT_EQ(script.requests[i].arguments, expected[i].arguments);
    }
}

TEST(DesktopScriptTest, AnOfficeJobEndsOnALaterTurnOrWhenTheTestSays)
{
    testsupport::DesktopScript script;
    // This answer becomes the outcome of the office run: succeeded is false and the failure text
    // is not empty.
    script.answer(false);
    std::vector<std::pair<bool, QString>> ended;
    const auto record = [&ended](bool succeeded, const QString& failure) { ended.emplace_back(succeeded, failure); };
    QObject window;

    ui::startOfficeJob({ QStringLiteral("temp.docx"), QStringLiteral("PDF"), {}, {} }, 1s, &window, record);
    EXPECT_TRUE(ended.empty()) << "never before the call returns";
    // qWaitFor processes events while it polls, which gives the run its later turn. The ten
    // seconds are only an upper bound.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ended.empty(); }, 10000));
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_FALSE(ended[0].first);
    EXPECT_FALSE(ended[0].second.isEmpty());

    // Held runs go on until the test ends them, oldest first; a stand-in answers in place of the queue.
    script.holdOfficeRuns = true;
    QStringList seen;
    // The last argument of an office request is the document's name. Only b.docx fails, so the
    // outcomes true, false, true also show which run ended when.
    script.office = [&seen](const testsupport::DesktopRequest& request) {
        seen << request.arguments.last();
        return request.arguments.last() != QStringLiteral("b.docx");
    };
    ui::startOfficeJob({ QStringLiteral("a.docx"), QStringLiteral("PDF"), {}, {} }, 1s, &window, record);
    ui::startOfficeJob({ QStringLiteral("b.docx"), QStringLiteral("PDF"), {}, {} }, 1s, &window, record);
    {
        QObject closedWindow;
        ui::startOfficeJob({ QStringLiteral("c.docx"), QStringLiteral("PDF"), {}, {} }, 1s, &closedWindow, record);
    }
    // A run that is not held ends on the next turn of the event loop: past that turn, held ones still run.
    bool turned = false;
    QTimer::singleShot(0, [&turned] { turned = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return turned; }, 10000));
    EXPECT_EQ(ended.size(), 1u);
    // The runs of a.docx, b.docx and c.docx, the last one without its window.
    EXPECT_EQ(script.runningOfficeRuns(), 3);
    EXPECT_TRUE(script.endOfficeRun());
    EXPECT_TRUE(script.endOfficeRun());
    EXPECT_TRUE(script.endOfficeRun());
    // With the three held runs ended there is nothing left to end, which the call reports as
    // false.
    EXPECT_FALSE(script.endOfficeRun());
    EXPECT_EQ(seen, (QStringList { QStringLiteral("a.docx"), QStringLiteral("b.docx"), QStringLiteral("c.docx") }));
    ASSERT_EQ(ended.size(), 3u) << "the run of a window that is gone reports to no one";
    // A run that succeeded carries an empty failure text.
    EXPECT_EQ(ended[1], std::make_pair(true, QString()));
    EXPECT_FALSE(ended[2].first);
    // temp.docx, a.docx, b.docx and c.docx: a request is recorded when it is made, whatever
    // becomes of its window.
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
    // Runs before m_home is destroyed, so the variable never names a directory that has already
    // been deleted.
    void TearDown() override { qunsetenv("QUORVELLA_HOME"); }

    QString path(const QString& name) const { return m_home.filePath(name); }

    QTemporaryDir m_home;
};

TEST_F(DesktopTest, AStartedProgramRunsOnItsOwn)
{
    const QString program = path(QStringLiteral("program"));
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The marker's path arrives as the first argument, quoted so that it stays one word. touch is
    // named by its full path and does not depend on PATH.
    file.write("#!/bin/sh\n/usr/bin/touch \"$1\"\n");
    // Closing writes out the buffered text, and Linux refuses to execute a file that is still open
    // for writing.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString marker = path(QStringLiteral("started"));

    EXPECT_TRUE(ui::startProgram(program, { marker }));
    // The child runs beside the test and may not have got to touch when the call returns, so the
    // marker is polled for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(marker); }, 5000));

    EXPECT_FALSE(ui::startProgram(path(QStringLiteral("no-such-program"))));
    EXPECT_FALSE(ui::startProgram(QString()));
}

TEST_F(DesktopTest, AnAddressNoProgramOpensIsRefusedWithoutStartingAnything)
{
    const QString file = path(QStringLiteral("data.quorvella-nothing"));
    QFile touched(file);
    ASSERT_TRUE(touched.open(QIODevice::WriteOnly));
    // Bytes of value 1 do not look like text, so the content does not suggest a text viewer where
    // the made-up suffix suggests nothing.
    touched.write(QByteArray(64, '\x01'));
    touched.close();

    EXPECT_FALSE(ui::openUrl(QUrl(QStringLiteral("quorvella-nothing:somewhere"))));
    EXPECT_FALSE(ui::openFile(file));
}

// The calculator and the desktop's opener hold no descriptor of the program's (one it was started
// with, here a file the test holds open without close-on-exec) and make their files for the account
// alone, whatever the program's own mask: each is a stand-in on PATH that reports itself.
TEST_F(DesktopTest, AStartedProgramAndTheOpenerHoldNothingOfTheProgramsAndMakePrivateFiles)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    // A failed ASSERT in here leaves only the lambda; the test goes on, already marked as failed.
    const auto install = [&bin](const char* name, const QByteArray& body) {
        QFile program(bin.filePath(QLatin1String(name)));
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\n" + body);
        program.close();
        program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    const QString calculatorReport = path(QStringLiteral("calculator"));
    const QString openerReport = path(QStringLiteral("opener"));
    install("calculator", testsupport::childReportCommand(calculatorReport));
    // The desktop has a program for every kind of file.
    install("xdg-mime", "echo quorvella-viewer.desktop\n");
    install("xdg-open", testsupport::childReportCommand(openerReport));
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ":/usr/bin:/bin");
    const testsupport::InheritedDescriptor inherited;
    ASSERT_TRUE(inherited.isOpen());
    // A child that kept this mask would report 0002 instead of 0077, so the test can tell the two
    // apart. The mask belongs to the whole process and is put back below.
    const mode_t savedMask = ::umask(002);
    const QString document = path(QStringLiteral("temp.xlsx"));
    // The temporary QFile creates an empty document and closes it at the end of the statement.
    QFile(document).open(QIODevice::WriteOnly);

    // EXPECT rather than ASSERT: returning here would skip the lines that put the mask and PATH
    // back.
    EXPECT_TRUE(ui::startProgram(bin.filePath(QStringLiteral("calculator"))));
    EXPECT_TRUE(ui::openFile(document));
    const QByteArray calculator = testsupport::waitForChildReport(calculatorReport);
    const QByteArray opener = testsupport::waitForChildReport(openerReport);
    ::umask(savedMask);
    qputenv("PATH", savedPath);

    for (const QByteArray& said : { calculator, opener }) {
        // An empty report would pass the check for the inherited path without showing anything, so
        // it is ruled out first.
        ASSERT_FALSE(said.isEmpty()) << "a child reported nothing";
        EXPECT_FALSE(said.contains(QFile::encodeName(inherited.path()))) << said.constData();
        EXPECT_TRUE(said.contains("umask 0077")) << said.constData();
    }
}

} // namespace
