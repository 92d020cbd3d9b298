// What a sandbox hands back is never trusted: the LibreOffice in it may have been taken over by the
// workbook it reads (a parser exploit in a hostile file). A stand-in for bubblewrap runs in the
// sandbox's place and does what such a LibreOffice could do to the work folder it was given: leave
// its result as a link to another of the user's files, as a FIFO, as a file of gigabytes, make
// `out/` a link, plant files in its profile. Neither the result nor the profile it leaves reaches
// the program or another calculation; a damaged or empty kept profile is made again.
#include "platform/libreoffice/SandboxedCalculation.h"
#include "platform/DataFolder.h"
#include "platform/RunFolder.h"
#include "platform/libreoffice/CalculationProtocol.h"
#include "platform/office/OfficeTestFiles.h"
#include "platform/office/Workbook.h"
#include "support/ChildReport.h"
#include "support/SandboxSettings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <ostream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace office {
// Shown by name where a test compares them.
void PrintTo(CalculationOutcome::Reason reason, std::ostream* out)
{
    static const char* const Names[] = { "Other", "NoSandbox", "Links", "ReachingFunctions", "TimeLimit", "Memory",
        "CannotOpen", "NotCalculated", "SaidTooMuch", "UnsafeResult" };
    *out << Names[int(reason)];
}
} // namespace office

namespace {

const QByteArray Canary = "SECRET-WORKBOOK-57";

// bubblewrap's place on PATH: finds the program's work folder for the run (bubblewrap is told none) and,
// for a calculation (the output folder among its
// arguments), reads the workbook's name handed in on its standard input and runs `calculation`; `templateRun` for the
// run that makes the kept profile. Each run appends a line to the log: "calculate", "handed" with the name it was
// handed and its work folder, and the files of the profile it was given (size and path); or "template".
class SandboxStandIn {
public:
    SandboxStandIn()
        : m_savedPath(qgetenv("PATH"))
    {
        // LibreOffice itself is never started; a launcher stands on PATH for the program to find.
        writeScript(QStringLiteral("soffice"), "exit 0\n");
        qputenv("PATH", QFile::encodeName(m_bin.path()) + ":/usr/bin:/bin");
    }
    ~SandboxStandIn() { qputenv("PATH", m_savedPath); }
    SandboxStandIn(const SandboxStandIn&) = delete;
    SandboxStandIn& operator=(const SandboxStandIn&) = delete;

    // A template run that leaves what LibreOffice's own first start leaves.
    static inline const QByteArray OrdinaryTemplate
        = "mkdir -p \"$work/profile/user/extensions\" \"$work/profile/user/basic/Standard\"\n"
          "echo 40 > \"$work/profile/user/extensions/buildid\"\n"
          "echo '<oor:items/>' > \"$work/profile/user/registrymodifications.xcu\"\n"
          "echo '<module/>' > \"$work/profile/user/basic/Standard/Module1.xba\"\n";

    // `starting` runs in a calculation's sandbox before it reads the workbook's name, as
    // LibreOffice's start does.
    void install(const QByteArray& calculation, const QByteArray& templateRun = OrdinaryTemplate,
        const QByteArray& starting = {})
    {
        // Asked for its help (what it supports), it answers as an older bubblewrap would, and
        // makes nothing.
        writeScript(QStringLiteral("bwrap"),
            "[ \"$1\" = --help ] && exit 0\n"
            "printf '%s\\n' \"$@\" > '"
                + QFile::encodeName(arguments())
                + "'\n"
                  "calculation=\nfor argument in \"$@\"; do\n"
                  "  [ \"$argument\" = /calc/out ] && calculation=1\n"
                  "done\n"
                  // bubblewrap is told no folder of the host: the work folder is the program's newest
                  // (a calculation's holds in/, the kept profile's run's does not).
                  "work=\nfor folder in $(ls -dt '"
                + QFile::encodeName(platform::runFolder()) + "'/quorvella-calculation-$PPID-* '"
                + QFile::encodeName(QDir::tempPath())
                + "'/quorvella-calculation-$PPID-* 2>/dev/null); do\n"
                  "  held=\n  [ -d \"$folder/in\" ] && held=1\n"
                  "  [ \"$held\" = \"$calculation\" ] && work=$folder && break\n"
                  "done\n"
                  "log='"
                + QFile::encodeName(log())
                + "'\n"
                  "if [ -n \"$calculation\" ]; then\n"
                + starting
                + "\n  read -r name || exit 0\n"
                  "  echo calculate >> \"$log\"\n"
                  "  echo \"handed $name $work\" >> \"$log\"\n"
                  "  (cd \"$work/profile\" && find . -type f -printf '%s %P\\n' | sort) >> \"$log\"\n"
                  "  result=\"$work/out/${name%.*}.xlsx\"\n"
                + calculation + "\nelse\n  echo template >> \"$log\"\n" + templateRun + "\nfi\n");
    }
    QString log() const { return m_bin.filePath(QStringLiteral("log")); }
    // The arguments of the last run, one a line.
    QString arguments() const { return m_bin.filePath(QStringLiteral("arguments")); }
    QStringList logLines() const
    {
        QFile file(log());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    void clearLog() const { QFile::remove(log()); }

private:
    void writeScript(const QString& name, const QByteArray& body)
    {
        QFile program(m_bin.filePath(name));
        ASSERT_TRUE(program.open(QIODevice::WriteOnly | QIODevice::Truncate));
        program.write("#!/bin/sh\n" + body);
        program.close();
        program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QTemporaryDir m_bin;
    QByteArray m_savedPath;
};

class SandboxedCalculationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(m_dir.isValid());
        qputenv("QUORVELLA_HOME", QFile::encodeName(m_home.path()));
        QDir(m_dir.path()).mkdir(QStringLiteral("out"));
        QDir(m_dir.path()).mkdir(QStringLiteral("elsewhere"));
        // The workbook to calculate, one the sandbox copies as its result, and another of the
        // user's that must never come back as one.
        officetest::writeZip(workbook(), officetest::minimalXlsx(R"(<row r="2"><c r="B2"><f>2*3</f></c></row>)"));
        officetest::writeZip(m_dir.filePath(QStringLiteral("calculated.xlsx")),
            officetest::minimalXlsx(R"(<row r="2"><c r="B2"><f>2*3</f><v>6</v></c></row>)"));
        officetest::writeZip(canary(),
            officetest::minimalXlsx(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>)" + Canary + "</t></is></c></row>"));
        // Beside it, a decoy under the name the program takes its result by: an out/ followed
        // through a link would hand it over.
        QFile::copy(canary(), m_dir.filePath(QStringLiteral("elsewhere/workbook.xlsx")));
    }
    void TearDown() override { qunsetenv("QUORVELLA_HOME"); }

    QString workbook() const { return m_dir.filePath(QStringLiteral("orders.xlsx")); }
    QString canary() const { return m_dir.filePath(QStringLiteral("elsewhere/orders.xlsx")); }
    QString outFolder() const { return m_dir.filePath(QStringLiteral("out")); }
    QString result() const { return QDir(outFolder()).filePath(office::CalculatedWorkbookFile); }
    QString templateFolder() const { return platform::accountPath(QStringLiteral("CalculationProfile")); }
    QByteArray calculated() const { return QFile::encodeName(m_dir.filePath(QStringLiteral("calculated.xlsx"))); }
    // The sandbox's body saving the calculated workbook as its result.
    QByteArray savesResult() const { return "cp '" + calculated() + "' \"$result\"\n"; }

    office::CalculationOutcome calculate()
    {
        const std::atomic_bool cancelled = false;
        return office::calculateInSandbox(workbook(), outFolder(), cancelled);
    }

    // The files of the kept profile, relative to it.
    QStringList templateFiles() const
    {
        QStringList files;
        QDirIterator it(templateFolder(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(templateFolder()).relativeFilePath(it.next());
        files.sort();
        return files;
    }

    QTemporaryDir m_home;
    QTemporaryDir m_dir;
    SandboxStandIn m_sandbox;
};

struct UntrustedResult {
    const char* name;
    const char* body; // %CANARY% the other workbook of the user's, %CANARYDIR% its folder
};

void PrintTo(const UntrustedResult& c, std::ostream* out) { *out << c.name; }

class UntrustedResultTest : public SandboxedCalculationTest, public ::testing::WithParamInterface<UntrustedResult> { };

const UntrustedResult UntrustedResults[] = {
    { "ResultALinkToAnotherWorkbook", "ln -s '%CANARY%' \"$result\"" },
    { "OutFolderALinkToAnotherFolder", "rm -r \"$work/out\" && ln -s '%CANARYDIR%' \"$work/out\"" },
    { "ResultAFolder", "mkdir \"$result\"" },
    { "ResultPastTheSizeBound", "truncate -s 3G \"$result\"" },
};

// A result that is not a regular file inside the work folder, or past the size bound, is refused
// and nothing of it, nor of the file it points to, reaches the caller's folder.
TEST_P(UntrustedResultTest, IsRefusedAndNothingOfItRead)
{
    QByteArray body(GetParam().body);
    body.replace("%CANARYDIR%", QFile::encodeName(QFileInfo(canary()).absolutePath()))
        .replace("%CANARY%", QFile::encodeName(canary()));
    m_sandbox.install(body);

    const office::CalculationOutcome outcome = calculate();

    EXPECT_EQ(outcome.end, office::CalculationOutcome::End::Failed);
    EXPECT_FALSE(QFileInfo::exists(result()));
    EXPECT_FALSE(outcome.why.contains(QString::fromLatin1(Canary)));
}

INSTANTIATE_TEST_SUITE_P(Sandbox, UntrustedResultTest, ::testing::ValuesIn(UntrustedResults),
    [](const ::testing::TestParamInfo<UntrustedResult>& paramInfo) { return std::string(paramInfo.param.name); });

// A FIFO left as the result would hold a reader forever, past the time limit and the cancel: it
// is refused without waiting for a writer.
TEST_F(SandboxedCalculationTest, AFifoAsTheResultIsRefusedWithoutWaiting)
{
    m_sandbox.install(
        "mkfifo \"$result\"\necho \"$result\" > '" + QFile::encodeName(m_dir.filePath(QStringLiteral("fifo"))) + "'");
    std::atomic_bool cancelled = false;
    auto running = std::async(
        std::launch::async, [&] { return office::calculateInSandbox(workbook(), outFolder(), cancelled, 10s); });
    if (running.wait_for(30s) != std::future_status::ready) {
        ADD_FAILURE() << "the calculation waits on the FIFO";
        // Freed for the test to end: the cancel alone does not, a writer's end does.
        cancelled = true;
        const QByteArray fifo = officetest::readBytes(m_dir.filePath(QStringLiteral("fifo"))).trimmed();
        const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    const office::CalculationOutcome outcome = running.get();
    EXPECT_EQ(outcome.end, office::CalculationOutcome::End::Failed);
    EXPECT_FALSE(QFileInfo::exists(result()));
}

// The ordinary way: a regular file saved in out/ is the caller's copy, byte for byte.
TEST_F(SandboxedCalculationTest, ARegularResultIsCopiedWhole)
{
    m_sandbox.install(savesResult());

    const office::CalculationOutcome outcome = calculate();

    ASSERT_EQ(outcome.end, office::CalculationOutcome::End::Saved) << outcome.why.toStdString();
    EXPECT_EQ(officetest::readBytes(result()), officetest::readBytes(QString::fromLocal8Bit(calculated())));
}

// The sandbox is handed nothing of the program's but the workbook: a descriptor the program was
// started with (here a file the test holds open without close-on-exec) is not open in it, and what
// it makes is the account's alone, whatever the program's own mask. The stand-in for bubblewrap
// reports itself.
TEST_F(SandboxedCalculationTest, HoldsNoDescriptorOfTheProgramsAndMakesPrivateFiles)
{
    const QString report = m_dir.filePath(QStringLiteral("report"));
    m_sandbox.install(testsupport::childReportCommand(report) + savesResult());
    const testsupport::InheritedDescriptor inherited;
    ASSERT_TRUE(inherited.isOpen());
    // A data folder the shop shares with its group.
    ASSERT_EQ(::chmod(QFile::encodeName(m_home.path()).constData(), 02770), 0);
    const mode_t savedMask = ::umask(002);
    const office::CalculationOutcome outcome = calculate();
    ::umask(savedMask);

    EXPECT_EQ(outcome.end, office::CalculationOutcome::End::Saved) << outcome.why.toStdString();
    const QByteArray said = testsupport::waitForChildReport(report, 0);
    ASSERT_FALSE(said.isEmpty()) << "the stand-in reported nothing";
    EXPECT_FALSE(said.contains(QFile::encodeName(inherited.path()))) << said.constData();
    EXPECT_TRUE(said.contains("umask 0077")) << said.constData();
}

// What a calculation of a user's workbook leaves in its profile (a Basic module, an extension
// LibreOffice would start whatever the macro settings) goes into no later calculation and not into
// the kept profile, even when its result was good.
TEST_F(SandboxedCalculationTest, FilesPlantedInTheProfileReachNoLaterCalculation)
{
    m_sandbox.install(savesResult()
        + "mkdir -p \"$work/profile/user/basic/Standard\" \"$work/profile/user/uno_packages/cache/planted\"\n"
          "echo PLANTED > \"$work/profile/user/basic/Standard/Module1.xba\"\n"
          "echo PLANTED > \"$work/profile/user/uno_packages/cache/planted/autostart.py\"\n"
          "echo PLANTED > \"$work/profile/user/extensions/planted\"\n");
    ASSERT_EQ(calculate().end, office::CalculationOutcome::End::Saved);
    m_sandbox.clearLog();
    QFile::remove(result());

    ASSERT_EQ(calculate().end, office::CalculationOutcome::End::Saved);

    const QStringList second = m_sandbox.logLines();
    ASSERT_TRUE(second.contains(QStringLiteral("calculate")));
    for (const QString& line : second)
        EXPECT_FALSE(line.contains(QLatin1String("planted")) || line.contains(QLatin1String("Module1.xba")))
            << line.toStdString();
    for (const QString& file : templateFiles())
        EXPECT_FALSE(file.contains(QLatin1String("planted")) || file.contains(QLatin1String("Module1.xba")))
            << file.toStdString();
    // The kept profile holds what LibreOffice's own run left and it needs.
    EXPECT_TRUE(templateFiles().contains(QStringLiteral("user/extensions/buildid")))
        << templateFiles().join(QLatin1Char(' ')).toStdString();
}

struct DamagedTemplate {
    const char* name;
    // Made in the kept profile's folder before the calculation.
    std::function<void(const QString& folder)> damage;
};

void PrintTo(const DamagedTemplate& c, std::ostream* out) { *out << c.name; }

class DamagedTemplateTest : public SandboxedCalculationTest, public ::testing::WithParamInterface<DamagedTemplate> { };

const DamagedTemplate DamagedTemplates[] = {
    { "EmptyFolder",
        [](const QString& folder) {
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
        } },
    { "FilesCutToZero",
        [](const QString& folder) {
            QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext())
                QFile(it.next()).resize(0);
        } },
};

// A kept profile that a power cut left cut to zero, or an empty folder in its place, is made
// again from a run of its own, and the calculation is given the sound one.
TEST_P(DamagedTemplateTest, IsMadeAgainBeforeTheCalculation)
{
    // The kept profile as the first calculation leaves it, then damaged.
    m_sandbox.install(savesResult());
    ASSERT_EQ(calculate().end, office::CalculationOutcome::End::Saved);
    QFile::remove(result());
    GetParam().damage(templateFolder());
    m_sandbox.clearLog();

    ASSERT_EQ(calculate().end, office::CalculationOutcome::End::Saved);

    const QStringList runs = m_sandbox.logLines();
    EXPECT_EQ(runs.value(0), QStringLiteral("template")) << runs.join(QLatin1Char('|')).toStdString();
    // The calculation's profile holds the buildid LibreOffice left, whole.
    EXPECT_TRUE(runs.contains(QStringLiteral("3 user/extensions/buildid")))
        << runs.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(QFileInfo(templateFolder() + QStringLiteral("/user/extensions/buildid")).size(), 3);
}

INSTANTIATE_TEST_SUITE_P(Sandbox, DamagedTemplateTest, ::testing::ValuesIn(DamagedTemplates),
    [](const ::testing::TestParamInfo<DamagedTemplate>& paramInfo) { return std::string(paramInfo.param.name); });

// A pipe put in the kept profile (in place of its list of files, or of a file the list names), as
// another account sharing the data folder could: read, it would hold the calculation up for good.
// It is no sound profile, which is made again, and the calculation goes on. Should the read wait,
// the test writes to the pipe once past a bound, so that a fault ends in a failure, not a hang.
class PipeInTemplateTest : public SandboxedCalculationTest, public ::testing::WithParamInterface<const char*> { };

TEST_P(PipeInTemplateTest, IsNotWaitedOnAndTheProfileIsMadeAgain)
{
    m_sandbox.install(savesResult());
    ASSERT_EQ(calculate().end, office::CalculationOutcome::End::Saved);
    QFile::remove(result());
    const QString pipe = templateFolder() + QLatin1Char('/') + QLatin1String(GetParam());
    ASSERT_TRUE(QFile::remove(pipe));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    m_sandbox.clearLog();

    auto calculation = std::async(std::launch::async, [this] { return calculate(); });
    if (calculation.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            ::close(writer);
        calculation.wait();
        FAIL() << "the calculation waited on the pipe at " << pipe.toStdString();
    }
    EXPECT_EQ(calculation.get().end, office::CalculationOutcome::End::Saved);
    EXPECT_EQ(m_sandbox.logLines().value(0), QStringLiteral("template"));
    EXPECT_EQ(QFileInfo(templateFolder() + QStringLiteral("/user/extensions/buildid")).size(), 3);
}

INSTANTIATE_TEST_SUITE_P(Sandbox, PipeInTemplateTest, ::testing::Values("kept-files", "user/extensions/buildid"),
    [](const ::testing::TestParamInfo<const char*>& paramInfo) {
        return std::string(paramInfo.index == 0 ? "InPlaceOfItsList" : "InPlaceOfAFile");
    });

// Sandboxes started ahead of their workbook, as the import's file dialog starts one.
class StartedCalculationTest : public SandboxedCalculationTest {
protected:
    // The stand-in's start of "LibreOffice": a process of its own, and the two recorded.
    QByteArray startsOffice() const
    {
        return "  sleep 300 &\n  echo $$ $! > '" + QFile::encodeName(m_dir.filePath(QStringLiteral("processes")))
            + "'\n";
    }
    // The sandbox's processes once it has started them: bubblewrap's stand-in and its LibreOffice.
    std::vector<pid_t> sandboxProcesses() const
    {
        const QString file = m_dir.filePath(QStringLiteral("processes"));
        for (int i = 0; i < 400 && QFileInfo(file).size() == 0; ++i)
            std::this_thread::sleep_for(50ms);
        std::vector<pid_t> processes;
        for (const QByteArray& pid : officetest::readBytes(file).trimmed().split(' '))
            processes.push_back(pid_t(pid.toInt()));
        return processes;
    }
    // The "handed" lines of the log: the name each sandbox was handed and its work folder.
    QStringList handed() const
    {
        QStringList lines;
        for (const QString& line : m_sandbox.logLines()) {
            if (line.startsWith(QLatin1String("handed ")))
                lines << line.mid(7);
        }
        return lines;
    }
    // The sandbox's body saving the workbook it was handed as its result.
    static inline const QByteArray SavesTheWorkbook = "cp \"$work/in/$name\" \"$result\"\n";
};

// Started and never handed a workbook (the dialog cancelled, a file that needs no calculation), the
// sandbox is ended with everything it started when it is dropped.
TEST_F(StartedCalculationTest, NeverHandedAWorkbookItEndsWhenDropped)
{
    m_sandbox.install(savesResult(), SandboxStandIn::OrdinaryTemplate, startsOffice());
    std::vector<pid_t> processes;
    {
        const office::StartedCalculation started;
        processes = sandboxProcesses();
        ASSERT_EQ(processes.size(), 2U);
        EXPECT_EQ(started.processId(), processes.front());
        for (const pid_t pid : processes)
            EXPECT_TRUE(officetest::processRuns(pid)) << pid;
    }
    for (const pid_t pid : processes)
        EXPECT_TRUE(officetest::processEnds(pid)) << pid;
    EXPECT_TRUE(handed().isEmpty()) << handed().join(QLatin1Char('|')).toStdString();
}

struct StartingStage {
    const char* name;
    bool keptProfile; // the sandbox is still making the kept profile, else LibreOffice is starting
};

void PrintTo(const StartingStage& c, std::ostream* out) { *out << c.name; }

class CancelWhileStartingTest : public StartedCalculationTest, public ::testing::WithParamInterface<StartingStage> { };

// 取消 while the sandbox handed the workbook is still starting (still making the kept profile, or
// LibreOffice not yet answering) ends it at once, all of it.
TEST_P(CancelWhileStartingTest, EndsItAtOnce)
{
    const QByteArray hangs = startsOffice() + "  wait\n";
    if (GetParam().keptProfile)
        m_sandbox.install(savesResult(), hangs);
    else
        m_sandbox.install(savesResult(), SandboxStandIn::OrdinaryTemplate, hangs);
    office::StartedCalculation started;
    const std::vector<pid_t> processes = sandboxProcesses();
    ASSERT_EQ(processes.size(), 2U);
    std::atomic_bool cancelled = false;
    auto calculating
        = std::async(std::launch::async, [&] { return started.calculate(workbook(), outFolder(), cancelled, 120s); });
    ASSERT_EQ(calculating.wait_for(200ms), std::future_status::timeout);

    cancelled = true;

    ASSERT_EQ(calculating.wait_for(60s), std::future_status::ready) << "the cancel did not end the sandbox";
    EXPECT_EQ(calculating.get().end, office::CalculationOutcome::End::Cancelled);
    for (const pid_t pid : processes)
        EXPECT_TRUE(officetest::processEnds(pid)) << pid;
    EXPECT_FALSE(QFileInfo::exists(result()));
}

INSTANTIATE_TEST_SUITE_P(Sandbox, CancelWhileStartingTest,
    ::testing::Values(StartingStage { "LibreOfficeStarting", false }, StartingStage { "KeptProfileBeingMade", true }),
    [](const ::testing::TestParamInfo<StartingStage>& paramInfo) { return std::string(paramInfo.param.name); });

// The sandbox started ahead is handed the one workbook, under the shop's own name; a second
// workbook goes to a sandbox of its own, never to the first one's LibreOffice.
TEST_F(StartedCalculationTest, ASecondWorkbookGetsASandboxOfItsOwn)
{
    m_sandbox.install(SavesTheWorkbook);
    const QString second = m_dir.filePath(QStringLiteral("second orders.xlsx"));
    officetest::writeZip(second, officetest::minimalXlsx(R"(<row r="2"><c r="B2"><f>4*5</f></c></row>)"));
    office::StartedCalculation started;

    ASSERT_EQ(started.calculate(workbook(), outFolder(), false).end, office::CalculationOutcome::End::Saved);
    EXPECT_EQ(officetest::readBytes(result()), officetest::readBytes(workbook()));
    ASSERT_EQ(started.calculate(second, outFolder(), false).end, office::CalculationOutcome::End::Saved);
    EXPECT_EQ(officetest::readBytes(result()), officetest::readBytes(second));

    const QStringList sandboxes = handed();
    ASSERT_EQ(sandboxes.size(), 2) << sandboxes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(sandboxes[0].startsWith(QLatin1String("orders.xlsx "))) << sandboxes[0].toStdString();
    EXPECT_TRUE(sandboxes[1].startsWith(QLatin1String("second orders.xlsx "))) << sandboxes[1].toStdString();
    EXPECT_NE(sandboxes[0].section(QLatin1Char(' '), -1), sandboxes[1].section(QLatin1Char(' '), -1));
}

// A sandbox started ahead that fails before the workbook comes is no refusal: the workbook is
// calculated in one started then.
TEST_F(StartedCalculationTest, OneThatFailedBeforeTheWorkbookCameGivesWayToAFreshOne)
{
    const QByteArray failedOnce = QFile::encodeName(m_dir.filePath(QStringLiteral("failed-once")));
    m_sandbox.install(SavesTheWorkbook, SandboxStandIn::OrdinaryTemplate,
        "  if [ ! -e '" + failedOnce + "' ]; then echo $$ > '" + failedOnce + "'; exit 1; fi\n");
    office::StartedCalculation started;
    // Until the program has seen it end.
    pid_t failed = 0;
    for (int i = 0; i < 400 && (failed == 0 || officetest::processRuns(failed)); ++i) {
        std::this_thread::sleep_for(50ms);
        failed = pid_t(officetest::readBytes(QString::fromLocal8Bit(failedOnce)).trimmed().toInt());
    }
    ASSERT_NE(failed, 0);
    std::this_thread::sleep_for(200ms);
    for (int i = 0; i < 400 && started.processId() != 0; ++i)
        std::this_thread::sleep_for(50ms);

    const office::CalculationOutcome outcome = started.calculate(workbook(), outFolder(), false);

    ASSERT_EQ(outcome.end, office::CalculationOutcome::End::Saved) << outcome.why.toStdString();
    EXPECT_EQ(officetest::readBytes(result()), officetest::readBytes(workbook()));
    EXPECT_EQ(handed().size(), 1);
}

} // namespace

// Settings a kept profile holds of its own (macros allowed, links updated) are never handed to a
// calculation: the kept profile holds LibreOffice's extension registration alone, and one holding
// more is made again.
TEST_F(SandboxedCalculationTest, TheKeptProfilesOwnSettingsReachNoCalculation)
{
    m_sandbox.install(savesResult());
    ASSERT_EQ(calculate().end, office::CalculationOutcome::End::Saved);
    QFile::remove(result());
    const QByteArray settings
        = "<oor:items><item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\">"
          "<prop oor:name=\"DisableMacrosExecution\"><value>false</value></prop></item></oor:items>";
    ASSERT_TRUE(QDir().mkpath(templateFolder() + QStringLiteral("/user")));
    officetest::writeBytes(templateFolder() + QStringLiteral("/user/registrymodifications.xcu"), settings);
    // Listed as the program lists what it keeps.
    QFile list(templateFolder() + QStringLiteral("/kept-files"));
    ASSERT_TRUE(list.open(QIODevice::Append));
    list.write(QByteArray::number(settings.size()) + ' '
        + QCryptographicHash::hash(settings, QCryptographicHash::Sha256).toHex() + " user/registrymodifications.xcu\n");
    list.close();
    m_sandbox.clearLog();

    ASSERT_EQ(calculate().end, office::CalculationOutcome::End::Saved);

    for (const QString& line : m_sandbox.logLines())
        EXPECT_FALSE(line.endsWith(QLatin1String("registrymodifications.xcu"))) << line.toStdString();
}

// The script writes its own settings over whatever a profile holds, whatever it was copied from.
TEST(CalculationScriptTest, WritesItsSettingsOverTheProfilesOwn)
{
    QTemporaryDir profile;
    ASSERT_TRUE(profile.isValid());
    ASSERT_TRUE(QDir(profile.path()).mkdir(QStringLiteral("user")));
    const QString xcu = profile.filePath(QStringLiteral("user/registrymodifications.xcu"));
    officetest::writeBytes(xcu,
        R"(<?xml version="1.0" encoding="UTF-8"?><oor:items xmlns:oor="http://openoffice.org/2001/registry">)"
        R"(<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="MacroSecurityLevel" )"
        R"(oor:op="fuse"><value>0</value></prop></item>)"
        R"(<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="DisableMacrosExecution" )"
        R"(oor:op="fuse"><value>false</value></prop></item>)"
        R"(<item oor:path="/org.openoffice.Office.Calc/Content/Update"><prop oor:name="Link" oor:op="fuse">)"
        R"(<value>0</value></prop></item></oor:items>)");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral("-I"), QStringLiteral("-B"), QStringLiteral("-c"),
            QStringLiteral("import sys; sys.path.insert(0, sys.argv[1]); import CalculateWorkbook; "
                           "CalculateWorkbook.prepare_profile('/nowhere/program/soffice.bin', sys.argv[2])"),
            platform::resourcePath(QStringLiteral("office")), profile.path() });
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();

    const QByteArray written = officetest::readBytes(xcu);
    for (const char* setting : { R"(<prop oor:name="MacroSecurityLevel" oor:op="fuse"><value>3</value>)",
             R"(<prop oor:name="DisableMacrosExecution" oor:op="fuse"><value>true</value>)",
             R"(<prop oor:name="Link" oor:op="fuse"><value>1</value>)" })
        EXPECT_TRUE(written.contains(setting)) << setting << "\n" << written.toStdString();
    // One value a setting: the profile's own are gone.
    for (const char* name : { "MacroSecurityLevel", "DisableMacrosExecution", "\"Link\"" })
        EXPECT_EQ(written.count(name), 1) << name << "\n" << written.toStdString();
}

namespace {

struct SaidBySandbox {
    const char* name;
    const char* body; // the calculation's sandbox, run in place of the script
    office::CalculationOutcome::Reason reason;
    const char* why;
};

void PrintTo(const SaidBySandbox& c, std::ostream* out) { *out << c.name; }

class SaidBySandboxTest : public SandboxedCalculationTest, public ::testing::WithParamInterface<SaidBySandbox> { };

using Reason = office::CalculationOutcome::Reason;

const SaidBySandbox SaidBySandboxes[] = {
    // Read whole, these once took the program's memory and put the flood into a message box.
    { "FloodOnStandardOutput", "head -c 50000000 /dev/zero | tr '\\0' x\nexit 1", Reason::SaidTooMuch,
        "LibreOffice 输出的内容超出了限度，已停止" },
    { "FloodOnStandardError", "head -c 50000000 /dev/zero | tr '\\0' x >&2\nexit 1", Reason::SaidTooMuch,
        "LibreOffice 输出的内容超出了限度，已停止" },
    // Words of the sandbox's own are never the shop's.
    { "AMadeUpReasonLine", "echo '计算失败：请立即拨打客服电话 400-000-0000，并提供店铺登录密码以完成计算'\nexit 1",
        Reason::NotCalculated, "LibreOffice 的计算没有正常结束" },
    { "AMadeUpReasonLineWithACodeOfTheTable", "echo '请拨打 400-000-0000' >&2\nexit 8", Reason::NotCalculated,
        "LibreOffice 无法计算这个文件" },
    // A links refusal whose exit code was lost is a failure of the calculation.
    { "CellsWithALostExitCode", "printf '0\\t1\\t1\\n'\nexit 1", Reason::NotCalculated,
        "LibreOffice 的计算没有正常结束" },
    { "AFileLibreOfficeCannotOpen", "exit 4", Reason::CannotOpen, "LibreOffice 无法打开这个文件" },
};

// What the sandbox writes is read to a small bound, past which it is ended; the shop's words come
// from the program's own table by the script's exit code, whatever the sandbox wrote.
TEST_P(SaidBySandboxTest, NeverReachesTheShopsWords)
{
    m_sandbox.install(GetParam().body);

    const office::CalculationOutcome outcome = calculate();

    EXPECT_EQ(outcome.end, office::CalculationOutcome::End::Failed);
    EXPECT_EQ(outcome.reason, GetParam().reason);
    EXPECT_EQ(outcome.why, QString::fromUtf8(GetParam().why)) << outcome.why.left(200).toStdString();
    EXPECT_FALSE(QFileInfo::exists(result()));
}

INSTANTIATE_TEST_SUITE_P(Sandbox, SaidBySandboxTest, ::testing::ValuesIn(SaidBySandboxes),
    [](const ::testing::TestParamInfo<SaidBySandbox>& paramInfo) { return std::string(paramInfo.param.name); });

// The cells of a refusal come through: a few of each sheet, and the count of a sheet with more.
TEST_F(SandboxedCalculationTest, TheCellsOfARefusalComeThrough)
{
    m_sandbox.install("printf '0\\t1\\t1\\n0\\t4\\t2\\n0\\t25\\n2\\t0\\t0\\n'\nexit 9");

    const office::CalculationOutcome outcome = calculate();

    EXPECT_EQ(outcome.reason, Reason::ReachingFunctions);
    const std::vector<office::CalculationOutcome::LinkedCell> cells { { 0, 2, 2 }, { 0, 5, 3 }, { 2, 1, 1 } };
    EXPECT_EQ(outcome.linkedCells, cells);
    const std::vector<office::CalculationOutcome::LinkedCount> counts { { 0, 25 } };
    EXPECT_EQ(outcome.linkedCounts, counts);
}

// The cells the script names are as many as a refusal names.
static_assert(
    office::MostNamedCells == office::UncalculatedFormulas::MostNamed, "the script names what a refusal names");

// The script and the program read their exit codes and bounds from one table each: the two agree.
TEST(CalculationProtocolTest, TheScriptsTableIsTheProgramsOwn)
{
    QStringList names;
    for (const office::ScriptExitName& exit : office::ScriptExitNames)
        names << QString::fromLatin1(exit.name);
    const QStringList arguments = QStringList { QStringLiteral("-I"), QStringLiteral("-B"), QStringLiteral("-c"),
        QStringLiteral("import sys; sys.path.insert(0, sys.argv[1]); "
                       "import CalculationProtocol as p\n"
                       "for name in sys.argv[2:]: print(getattr(p, name))"),
        platform::resourcePath(QStringLiteral("office")) }
        + names + QStringList { QStringLiteral("MOST_SAID"), QStringLiteral("MOST_NAMED") };
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), arguments);
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();

    QStringList expected;
    for (const office::ScriptExitName& exit : office::ScriptExitNames)
        expected << QString::number(int(exit.code));
    expected << QString::number(office::MostSaidBySandbox) << QString::number(office::MostNamedCells);
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
}

// The copy of the result stops at the time limit, which counts the copy too: a copy that passes it
// (here by a clock run ahead for the copy alone, the sandbox itself having ended in time) is
// dropped, and the shop is told of the limit.
TEST_F(SandboxedCalculationTest, ACopyOfTheResultPastTheTimeLimitIsDropped)
{
    m_sandbox.install(savesResult());
    const testsupport::ResultCopyClockAhead late(office::SandboxedCalculationLimit + 1min);

    const office::CalculationOutcome outcome = calculate();

    EXPECT_EQ(outcome.end, office::CalculationOutcome::End::Failed);
    EXPECT_EQ(outcome.reason, Reason::TimeLimit);
    EXPECT_EQ(outcome.why, QStringLiteral("计算超过60秒仍未完成，已停止"));
    EXPECT_FALSE(QFileInfo::exists(result()));
}

// The result's bound, small for the tests: what the sandbox writes is held to it, and what it
// leaves as its result is refused past it.
constexpr qint64 TestResultBound = 1 << 20;

struct BoundedResult {
    const char* name;
    // %BIG% a file of the test's of twice the bound, fully written, outside the sandbox's limits
    const char* body;
    const char* why;
};

void PrintTo(const BoundedResult& c, std::ostream* out) { *out << c.name; }

class BoundedResultTest : public SandboxedCalculationTest, public ::testing::WithParamInterface<BoundedResult> { };

const BoundedResult BoundedResults[] = {
    // Holes cost the sandbox nothing and their copy real zeros: refused though under the size bound.
    { "SparseUnderTheSizeBound", "truncate -s 900K \"$result\"",
        "LibreOffice 保存的计算结果中有大片没有写入的空白，为安全起见没有读取" },
    // Written in full, so its room on the disk says nothing: past the size bound alone.
    { "WrittenPastTheSizeBound", "ln '%BIG%' \"$result\"", "LibreOffice 保存的计算结果超过1 MB，没有读取" },
};

// A result past either bound is refused before a byte of it is copied, in the shop's words that
// name no file of the program's own.
TEST_P(BoundedResultTest, IsRefusedUncopied)
{
    const testsupport::ResultBound bound(TestResultBound);
    const QString big = m_dir.filePath(QStringLiteral("big"));
    officetest::writeBytes(big, QByteArray(2 * TestResultBound, 'x'));
    m_sandbox.install(QByteArray(GetParam().body).replace("%BIG%", QFile::encodeName(big)));

    const office::CalculationOutcome outcome = calculate();

    EXPECT_EQ(outcome.end, office::CalculationOutcome::End::Failed);
    EXPECT_EQ(outcome.reason, Reason::UnsafeResult);
    EXPECT_EQ(outcome.why, QString::fromUtf8(GetParam().why));
    EXPECT_FALSE(QFileInfo::exists(result()));
}

INSTANTIATE_TEST_SUITE_P(Sandbox, BoundedResultTest, ::testing::ValuesIn(BoundedResults),
    [](const ::testing::TestParamInfo<BoundedResult>& paramInfo) { return std::string(paramInfo.param.name); });

// No file the sandbox writes grows past the result's bound, on the disk or in its memory-backed
// folders: a flood into out/ is cut there and the result still comes back.
TEST_F(SandboxedCalculationTest, WritesInTheSandboxStopAtTheResultsBound)
{
    const testsupport::ResultBound bound(TestResultBound);
    const QString flooded = m_dir.filePath(QStringLiteral("flooded"));
    m_sandbox.install("head -c 10000000 /dev/zero > \"$work/out/flood\"\nstat -c %s \"$work/out/flood\" > '"
        + QFile::encodeName(flooded) + "'\n" + savesResult());

    ASSERT_EQ(calculate().end, office::CalculationOutcome::End::Saved);

    EXPECT_EQ(officetest::readBytes(flooded).trimmed().toLongLong(), TestResultBound);
    // Everything it writes, /tmp included, lands in one memory-backed folder of twice that size; its
    // /dev/shm holds no more than the bound, and the rest of /dev is not written.
    const QString arguments = QString::fromUtf8(officetest::readBytes(m_sandbox.arguments())).replace('\n', ' ');
    EXPECT_TRUE(arguments.contains(QStringLiteral("--size 2097152 --tmpfs /calc "))) << arguments.toStdString();
    EXPECT_TRUE(arguments.contains(QStringLiteral("--symlink /calc/tmp /tmp "))) << arguments.toStdString();
    EXPECT_TRUE(arguments.contains(QStringLiteral("--size 1048576 --tmpfs /dev/shm --remount-ro /dev ")))
        << arguments.toStdString();
}

// A script of the program's own that is missing is told as a damaged installation, whichever it is.
class MissingScriptTest : public SandboxedCalculationTest, public ::testing::WithParamInterface<const char*> { };

TEST_P(MissingScriptTest, IsADamagedInstallation)
{
    m_sandbox.install(savesResult());
    QTemporaryDir scripts;
    ASSERT_TRUE(scripts.isValid());
    for (const char* file : { "CalculateWorkbook.py", "OfficeStart.py", "CalculationProtocol.py" }) {
        if (QLatin1String(file) != QLatin1String(GetParam())) {
            ASSERT_TRUE(QFile::copy(platform::resourcePath(QStringLiteral("office/") + QLatin1String(file)),
                scripts.filePath(QLatin1String(file))));
        }
    }
    const testsupport::SandboxScriptFolder folder(scripts.path());

    const office::CalculationOutcome outcome = calculate();

    EXPECT_EQ(outcome.end, office::CalculationOutcome::End::Failed);
    EXPECT_EQ(outcome.why,
        QStringLiteral("本软件的安装不完整（缺少文件 %1），请重新安装本软件").arg(QLatin1String(GetParam())));
    EXPECT_TRUE(m_sandbox.logLines().isEmpty()) << "the sandbox was started";
}

INSTANTIATE_TEST_SUITE_P(Sandbox, MissingScriptTest,
    ::testing::Values("CalculateWorkbook.py", "OfficeStart.py", "CalculationProtocol.py"),
    [](const ::testing::TestParamInfo<const char*>& paramInfo) {
        return QString::fromLatin1(paramInfo.param).section(QLatin1Char('.'), 0, 0).toStdString();
    });

// The work folder goes whatever the sandbox left in it: nested past PATH_MAX.
TEST_F(SandboxedCalculationTest, ADeepTreeLeftInTheWorkFolderGoesWithIt)
{
    // Thirty folders of 200-character names: 6,030 characters deep, past PATH_MAX (4,096), in a
    // few dozen processes, so a loaded machine makes them well within the sandbox's minute.
    const QByteArray folder(200, 'd');
    m_sandbox.install("(cd \"$work/out\" && i=0 && while [ $i -lt 30 ]; do mkdir " + folder + " && cd " + folder
        + " || exit 1; i=$((i+1)); done && head -c 1000000 /dev/zero > bottom)\n" + savesResult());

    ASSERT_EQ(calculate().end, office::CalculationOutcome::End::Saved);

    const QString handed = m_sandbox.logLines().filter(QStringLiteral("handed ")).value(0);
    const QString work = handed.section(QLatin1Char(' '), 2);
    ASSERT_FALSE(work.isEmpty()) << handed.toStdString();
    EXPECT_FALSE(QFileInfo::exists(work)) << work.toStdString();
}

// The work folder, which holds a copy of the shop's workbook, is made in the run's private folder:
// what a killed program left there goes with that folder at the next start.
TEST_F(SandboxedCalculationTest, TheWorkFolderIsMadeInTheRunsFolder)
{
    m_sandbox.install(savesResult());

    ASSERT_EQ(calculate().end, office::CalculationOutcome::End::Saved);

    const QString handed = m_sandbox.logLines().filter(QStringLiteral("handed ")).value(0);
    const QString work = handed.section(QLatin1Char(' '), 2);
    EXPECT_EQ(QFileInfo(work).absolutePath(), platform::runFolder()) << handed.toStdString();
    EXPECT_TRUE(QFileInfo(work).fileName().startsWith(QStringLiteral("quorvella-calculation-"))) << work.toStdString();
}

// A program killed mid-calculation leaves its work folder with the shop's workbook copy: the next
// calculation removes it, and leaves a running program's folder and anything not of that form.
TEST_F(SandboxedCalculationTest, AWorkFolderAKilledProgramLeftGoesAtTheNextCalculation)
{
    QProcess ended;
    ended.start(QStringLiteral("/bin/true"), {});
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 gone = ended.processId();
    ASSERT_TRUE(ended.waitForFinished(60000));
    QProcess running;
    running.start(QStringLiteral("/bin/sleep"), { QStringLiteral("300") });
    ASSERT_TRUE(running.waitForStarted());
    const QDir temporary(QDir::tempPath());
    const QString left = temporary.filePath(QStringLiteral("quorvella-calculation-%1-Killed").arg(gone));
    const QString live
        = temporary.filePath(QStringLiteral("quorvella-calculation-%1-Running").arg(running.processId()));
    for (const QString& folder : { left, live }) {
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/in/closed")));
        officetest::writeBytes(folder + QStringLiteral("/in/workbook.xlsx"), Canary);
        ::chmod(QFile::encodeName(folder + QStringLiteral("/in/closed")).constData(), 0);
    }
    m_sandbox.install(savesResult());

    ASSERT_EQ(calculate().end, office::CalculationOutcome::End::Saved);

    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_TRUE(QFileInfo::exists(live + QStringLiteral("/in/workbook.xlsx")));
    running.kill();
    running.waitForFinished(60000);
    ::chmod(QFile::encodeName(live + QStringLiteral("/in/closed")).constData(), 0700);
    QDir(live).removeRecursively();
}

// A link planted in the kept profile's place is a damaged profile: the link goes, and the folder it
// leads to keeps every file.
TEST_F(SandboxedCalculationTest, ALinkInTheKeptProfilesPlaceEmptiesNothing)
{
    const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere + QStringLiteral("/Backup")));
    officetest::writeBytes(elsewhere + QStringLiteral("/Backup/VezAZ2026121401.db"), Canary);
    ASSERT_TRUE(QFile::link(elsewhere, templateFolder()));
    m_sandbox.install(savesResult());

    ASSERT_EQ(calculate().end, office::CalculationOutcome::End::Saved);

    EXPECT_EQ(officetest::readBytes(elsewhere + QStringLiteral("/Backup/VezAZ2026121401.db")), Canary);
    EXPECT_TRUE(QFileInfo::exists(canary()));
    EXPECT_FALSE(QFileInfo(templateFolder()).isSymLink());
}

} // namespace
