// Two accounts of a shop's group print the shipped template waybill on the group's 2770 data
// folder, one after the other, each through a LibreOffice of its own: each in a test program
// started under that account.
#include "waybill/WaybillDocumentPrint.h"

#include "WaybillTexts.h"
#include "platform/RunFolder.h"
#include "platform/libreoffice/OfficeEngine.h"
#include "report/PrinterSource.h"
#include "report/ReportTestSupport.h"
#include "support/LibreOfficeRun.h"
#include "waybill/carriers/Carriers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <ftw.h>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

const char* const TestName
    = "TemplateAccountsLibreOfficeTest.ASecondAccountOfTheGroupPrintsAfterTheFirstAndNeitherReachesTheOthers";

// An account of the machine, in the shop's group besides its own.
struct Account {
    const char* name;
    uid_t uid = 0;
    gid_t gid = 0;
    mode_t mask = 022;
};

// Becomes `account` with the shop's group `shop` as its one other group: in a child, before it
// runs anything. Ends the child when it cannot.
void become(const Account& account, gid_t shop)
{
    if (::setgroups(1, &shop) != 0 || ::setgid(account.gid) != 0 || ::setuid(account.uid) != 0)
        ::_exit(125);
    ::umask(account.mask);
}

// Opens each of `paths` as `account` would, in a child of its own; the first it could open, or -1.
int firstOpenedBy(const Account& account, gid_t shop, const QStringList& paths)
{
    std::vector<QByteArray> names;
    for (const QString& path : paths)
        names.push_back(QFile::encodeName(path));
    const pid_t child = ::fork();
    if (child == 0) {
        become(account, shop);
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (::open(names[i].constData(), O_RDONLY | O_CLOEXEC) >= 0)
                ::_exit(int(i) + 1);
        }
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -2;
    return WEXITSTATUS(status) == 125 ? -2 : WEXITSTATUS(status) - 1;
}

// Whether `program` with `arguments` ends well when run as `account`.
bool runsAs(const Account& account, gid_t shop, const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setChildProcessModifier([account, shop] { become(account, shop); });
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Gives the folder `path` and everything in it to `account`.
uid_t g_owner = 0;
gid_t g_group = 0;
bool giveTo(const QString& path, const Account& account)
{
    g_owner = account.uid;
    g_group = account.gid;
    return ::nftw(
               QFile::encodeName(path).constData(),
               [](const char* name, const struct stat*, int, FTW*) { return ::lchown(name, g_owner, g_group); }, 16,
               FTW_PHYS)
        == 0;
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// What an account's test program says once its print has ended: whether it printed and why not,
// the printed file and the account's own places.
struct Said {
    QString failure = QStringLiteral("no answer");
    QString printed;
    QString accountFolder;
    QString profile;
    QString runFolder;
};

// The account's test program: prints the waybill of `receiver` through the template on the data
// folder it was given, says how it went and what its places are, and keeps its LibreOffice running
// until the test says to end.
void printAsTheAccount()
{
    const QString report = qEnvironmentVariable("QV_ACCOUNT_PRINT");
    const QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    const QString printed = cache + QStringLiteral("/printed");
    ASSERT_TRUE(QDir().mkpath(printed));
    const auto printers = std::make_shared<report::PdfPrinterSource>(printed, QStringList { QStringLiteral("PDF") });
    report::setPrinterSource(printers);
    // The kept profile starts from a copy of the run's warm one, which the test gave the account.
    const QString profile = platform::accountSubFolder(QStringLiteral("OfficeProfile"));
    const QString warm = cache + QStringLiteral("/warm");
    if (QFileInfo::exists(warm))
        ::rename(QFile::encodeName(warm).constData(), QFile::encodeName(profile).constData());

    waybill::WaybillDocumentPrint print(waybill::carriers::圆通速递());
    QSignalSpy finished(&print, &waybill::WaybillDocumentPrint::finished);
    QHash<QString, QString> texts = waybilltest::waybillTexts();
    texts[QStringLiteral("sjname")] = qEnvironmentVariable("QV_ACCOUNT_RECEIVER");
    QString failure;
    try {
        if (print.print(texts, 240s) && QTest::qWaitFor([&] { return !finished.isEmpty(); }, 300000))
            failure = finished.first().at(0).toBool() ? QString() : finished.first().at(1).toString();
        else
            failure = QStringLiteral("no end");
    } catch (const waybill::TemplatePrintError& e) {
        failure = e.description();
    }
    QFile said(report + QStringLiteral(".part"));
    ASSERT_TRUE(said.open(QIODevice::WriteOnly));
    said.write(
        QStringList { failure.simplified(), printers->jobFiles().empty() ? QString() : printers->jobFiles().back(),
            platform::accountFolder(), profile, platform::runFolder() }
            .join(QLatin1Char('\n'))
            .toUtf8());
    said.close();
    ASSERT_TRUE(QFile::rename(report + QStringLiteral(".part"), report));
    const QString end = qEnvironmentVariable("QV_ACCOUNT_END");
    if (!QTest::qWaitFor([&end] { return QFileInfo::exists(end); }, 600000))
        ADD_FAILURE() << "the test never said to end";
    ui::OfficeEngine::instance().stop(ui::OfficeEngine::Stop::Graceful);
}

// The words of a printed PDF, whitespace dropped.
QString pdfWords(const QString& file)
{
    return reporttest::runTool(QStringLiteral("pdftotext"), { QStringLiteral("-raw"), file, QStringLiteral("-") })
        .remove(QRegularExpression(QStringLiteral("\\s")));
}

// The shop's 2770 folder, shared by two accounts of its group that are not root (root would reach
// every file whatever its rights): the first prints a waybill through the shipped template, which
// it copies into the shop's folder for the shop to edit, and keeps its LibreOffice running; then
// the second prints another through the same template. Both print; each account's LibreOffice
// profile, working copies and run folder are in a place of its own that the other cannot open,
// and the shop's folder holds only the shop's template.
TEST(TemplateAccountsLibreOfficeTest, ASecondAccountOfTheGroupPrintsAfterTheFirstAndNeitherReachesTheOthers)
{
    if (qEnvironmentVariableIsSet("QV_ACCOUNT_PRINT")) {
        printAsTheAccount();
        return;
    }
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can start the test program as two other accounts (daemon, nobody) to show it";
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "soffice is not installed";
    // At the masks 022 and 002, which a shop's accounts may have either of.
    Account accounts[] = { { "daemon", 0, 0, 022 }, { "nobody", 0, 0, 002 } };
    for (Account& account : accounts) {
        // Read before the next look-up, which overwrites what this one gave.
        const passwd* entry = ::getpwnam(account.name);
        if (!entry)
            GTEST_SKIP() << "the machine has no account " << account.name << " to show it with";
        account.uid = entry->pw_uid;
        account.gid = entry->pw_gid;
    }
    ASSERT_NE(accounts[0].uid, accounts[1].uid);
    // The shop's group is neither's own (users where there is one), given to both.
    const group* users = ::getgrnam("users");
    const gid_t shopGroup = users ? users->gr_gid : accounts[1].gid;
    for (const Account& account : accounts) {
        if (firstOpenedBy(account, shopGroup, { QCoreApplication::applicationFilePath() }) != 0)
            GTEST_SKIP() << "the account " << account.name << " cannot read the test program";
        if (!runsAs(account, shopGroup, QStandardPaths::findExecutable(QStringLiteral("bwrap")),
                { QStringLiteral("--unshare-user"), QStringLiteral("--ro-bind"), QStringLiteral("/"),
                    QStringLiteral("/"), QStringLiteral("true") }))
            GTEST_SKIP() << "the account " << account.name << " cannot make a sandbox here (no user namespaces)";
    }

    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(root.path()).constData(), 0755), 0);
    const QString shop = root.filePath(QStringLiteral("shop"));
    ASSERT_TRUE(QDir().mkdir(shop));
    ASSERT_EQ(::chown(QFile::encodeName(shop).constData(), 0, shopGroup), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shop).constData(), 02770), 0);
    const QString end = root.filePath(QStringLiteral("end"));

    struct Run {
        std::unique_ptr<QTemporaryDir> cache;
        std::unique_ptr<QProcess> program;
        Said said;
    };
    std::vector<Run> runs;
    const QStringList receivers { QStringLiteral("甲账户的收件人"), QStringLiteral("乙账户的收件人") };
    const auto endAll = [&runs, &end] {
        QFile ending(end);
        if (!ending.open(QIODevice::WriteOnly))
            ADD_FAILURE() << "the test programs could not be told to end";
        for (Run& run : runs) {
            if (!run.program->waitForFinished(60000))
                testsupport::endProcessGroup(*run.program);
        }
    };
    for (std::size_t i = 0; i < 2; ++i) {
        const Account& account = accounts[i];
        SCOPED_TRACE(account.name);
        Run& run = runs.emplace_back();
        // The account's cache, its alone; a name the test program keeps as the one it was given.
        run.cache = std::make_unique<QTemporaryDir>(
            QDir::tempPath() + QStringLiteral("/quorvella-test-cache-%1-XXXXXX").arg(QLatin1String(account.name)));
        ASSERT_TRUE(run.cache->isValid());
        testsupport::copyWarmOfficeProfile(run.cache->filePath(QStringLiteral("warm")));
        ASSERT_TRUE(giveTo(run.cache->path(), account));
        // What it says goes into its cache, where it alone can write.
        const QString report = run.cache->filePath(QStringLiteral("said"));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QV_ACCOUNT_PRINT"), report);
        environment.insert(QStringLiteral("QV_ACCOUNT_END"), end);
        environment.insert(QStringLiteral("QV_ACCOUNT_RECEIVER"), receivers.at(int(i)));
        environment.insert(QStringLiteral("QUORVELLA_HOME"), shop);
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), run.cache->path());
        environment.insert(QStringLiteral("HOME"), run.cache->path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        run.program = std::make_unique<QProcess>();
        run.program->setProcessEnvironment(environment);
        run.program->setWorkingDirectory(run.cache->path());
        run.program->setProcessChannelMode(QProcess::ForwardedChannels);
        run.program->setChildProcessModifier([account, shopGroup] {
            ::setpgid(0, 0);
            become(account, shopGroup);
            // Ended with the test, also when CTest kills it at its time limit: set after the
            // change of account, which clears it.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        });
        run.program->start(QCoreApplication::applicationFilePath(), { QStringLiteral("--gtest_filter=") + TestName });
        const bool answered = QTest::qWaitFor(
            [&] { return QFileInfo::exists(report) || run.program->state() == QProcess::NotRunning; }, 400000);
        QFile said(report);
        if (!answered || !said.open(QIODevice::ReadOnly)) {
            endAll();
            FAIL() << "the test program of " << account.name << " said nothing";
        }
        const QStringList lines = QString::fromUtf8(said.readAll()).split(QLatin1Char('\n'));
        run.said = { lines.value(0), lines.value(1), lines.value(2), lines.value(3), lines.value(4) };
    }
    // Both have printed; the first one's LibreOffice still runs. Each account's places: its own
    // alone, and out of the other's reach.
    QString reached[2];
    std::string places[2];
    for (std::size_t i = 0; i < 2; ++i) {
        const Said& other = runs[1 - i].said;
        const QStringList othersPlaces { other.accountFolder, other.profile,
            other.profile + QStringLiteral("/user/registrymodifications.xcu"), other.runFolder };
        const int opened = firstOpenedBy(accounts[i], shopGroup, othersPlaces);
        reached[i] = opened == -1 ? QString() : opened < 0 ? QStringLiteral("(no probe)") : othersPlaces.at(opened);
        const Said& own = runs[i].said;
        for (const QString& place : { own.accountFolder, own.profile, own.runFolder }) {
            struct stat made = {};
            if (!place.startsWith(runs[i].cache->path() + QLatin1Char('/'))
                || ::lstat(QFile::encodeName(place).constData(), &made) != 0 || made.st_uid != accounts[i].uid
                || (made.st_mode & 07777) != 0700)
                places[i] += place.toStdString() + " is not the account's own; ";
        }
    }
    endAll();

    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(accounts[i].name);
        const Said& said = runs[i].said;
        EXPECT_EQ(said.failure, QString());
        ASSERT_FALSE(said.printed.isEmpty());
        EXPECT_TRUE(pdfWords(said.printed).contains(receivers.at(int(i)))) << said.printed.toStdString();
        EXPECT_EQ(places[i], "");
        EXPECT_EQ(reached[i], QString()) << "reached by the other account";
    }
    EXPECT_EQ(entriesOf(shop), QStringList { QStringLiteral("圆通速递模板.docx") });
}

} // namespace
