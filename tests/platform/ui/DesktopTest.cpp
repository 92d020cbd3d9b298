#include "platform/DataFolder.h"
#include "platform/ui/Desktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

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
        { ui::DesktopAction::RunOffice, QStringLiteral("soffice"), { QStringLiteral("--convert-to"), QStringLiteral("pdf") } },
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

TEST_F(DesktopTest, OfficeRunsWithoutWindowsInAProfileOfItsOwn)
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
        { QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), m_home.path(), text },
        1ms, &failure));
    EXPECT_FALSE(failure.isEmpty());
}

} // namespace
