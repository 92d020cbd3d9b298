// The calculation's sandbox bounded as a whole, tried from inside the real sandbox: a stand-in for a
// LibreOffice taken over by the workbook (a wrapper soffice of the user's, first on PATH, which the
// sandbox runs as its LibreOffice) does what such a LibreOffice could, then sleeps; the test looks
// at the sandbox from outside while it sleeps, and then ends it.
#include "platform/RunFolder.h"
#include "platform/libreoffice/SandboxedCalculation.h"
#include "platform/libreoffice/SleepingStandIn.h"
#include "platform/office/OfficeTestFiles.h"
#include "support/SandboxSettings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <linux/keyctl.h>
#include <ostream>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

// What the stand-in does before it sleeps, and what the test finds then.
enum class Bound {
    Written, // everything written inside, together, stays within its bound, and off the host's disk
    Tasks, // a fork bomb stops at the task bound
    Processor, // busy loops keep to the sandbox's share, at a lower priority
    Memory, // memory files past the memory bound end the sandbox
    Keyring, // the account's session keys are out of reach
    Namespaces, // no user namespace of its own, where it could mount and more
    Filled, // writes into one writable place stop at that place's bound, and nothing lands on the disk
};

struct BoundCase {
    const char* name;
    Bound bound;
    const char* body; // the stand-in's doing; "exec /bin/sleep 601" follows
    // For Filled: the filesystem written into, as seen inside, and its bound in files' bounds.
    const char* place = nullptr;
    qint64 boundInFiles = 0;
};

void PrintTo(const BoundCase& c, std::ostream* out) { *out << c.name; }

// The result's bound while the tests run: each file at most this, all written together twice that.
constexpr qint64 FileBytes = qint64(32) << 20;
const QByteArray KeyName = "quorvella-sandbox-test-key";
const QByteArray KeySecret = "SECRET-SESSION-KEY";

const BoundCase BoundCases[] = {
    // Files each under the bound of one file, in every place the sandbox may write, six times the
    // bound of all together.
    { "ManyFilesPastTheWhole", Bound::Written,
        "for d in /calc/out /calc/home /calc/profile /tmp /calc /calc/out/x; do\n"
        "  mkdir -p $d\n"
        "  for i in 1 2; do /usr/bin/head -c 31000000 /dev/zero > $d/f$i; done\n"
        "done\n" },
    // Processes that each sleep, as many as it can make of a thousand.
    { "ForkBomb", Bound::Tasks,
        "/usr/bin/python3 -c '\nimport os, time\nfor i in range(1000):\n    try:\n        if os.fork() == 0:\n"
        "            time.sleep(600)\n            os._exit(0)\n    except OSError:\n        pass\n'\n" },
    { "BusyLoops", Bound::Processor, "for i in 1 2 3 4; do (while :; do :; done) & done\n" },
    // Memory files cost no address space: only the whole sandbox's memory bound counts them. Each is
    // under the bound of one file.
    { "MemoryFilesPastTheWhole", Bound::Memory,
        "/usr/bin/python3 -c '\nimport os\nchunk = bytes(30 << 20)\nkept = []\n"
        "for i in range(140):\n    fd = os.memfd_create(\"m\")\n    kept.append(fd)\n"
        "    os.write(fd, chunk)\n' || exit 1\n" },
    // Reads the key the session holds, writes over it, adds one of its own.
    { "SessionKeyring", Bound::Keyring,
        "/usr/bin/python3 -c '\nimport ctypes\nlibc = ctypes.CDLL(None, use_errno=True)\n"
        "key = libc.syscall(250, 10, -3, b\"user\", b\"quorvella-sandbox-test-key\", 0)\n"
        "buffer = ctypes.create_string_buffer(64)\nlibc.syscall(250, 11, key, buffer, 64)\n"
        "libc.syscall(250, 2, key, b\"CHANGED\", 7)\n"
        "libc.syscall(248, b\"user\", b\"quorvella-sandbox-planted\", b\"PLANTED\", 7, -3)\n'\n" },
    // A user namespace of its own, in which it would be root: made, the stand-in ends unslept.
    { "NestedUserNamespace", Bound::Namespaces, "/usr/bin/unshare --user --map-root-user /bin/true && exit 1\n" },
    // Each writable place written past its bound, files each under the bound of one: the writes stop
    // there. /tmp is a place of the calculation's own filesystem; /dev/shm holds one file's bound.
    { "WritingIntoCalcStopsAtItsBound", Bound::Filled,
        "for i in 1 2 3 4 5; do /usr/bin/head -c 31000000 /dev/zero > /calc/out/f$i; done\n", "/calc", 2 },
    { "WritingIntoTmpStopsAtItsBound", Bound::Filled,
        "for i in 1 2 3 4 5; do /usr/bin/head -c 31000000 /dev/zero > /tmp/f$i; done\n", "/calc/tmp", 2 },
    { "WritingIntoSharedMemoryStopsAtItsBound", Bound::Filled,
        "for i in 1 2 3 4 5; do /usr/bin/head -c 15000000 /dev/zero > /dev/shm/f$i; done\n", "/dev/shm", 1 },
};

// A field of /proc/<pid>/stat after the process's name, from 3 as proc(5) numbers them.
qint64 statField(pid_t pid, int field)
{
    const QByteArray stat = officetest::readBytes(QStringLiteral("/proc/%1/stat").arg(pid));
    return stat.mid(stat.lastIndexOf(')') + 2).split(' ').value(field - 3).toLongLong();
}

// The processor time of the processes, in clock ticks.
qint64 processorTicks(const std::vector<pid_t>& processes)
{
    qint64 ticks = 0;
    for (const pid_t pid : processes)
        ticks += statField(pid, 14) + statField(pid, 15);
    return ticks;
}

// The bytes of the files below `folder`.
qint64 bytesBelow(const QString& folder)
{
    qint64 bytes = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        bytes += QFileInfo(it.next()).size();
    return bytes;
}

long keyctl(int operation, long a, long b = 0, long c = 0) { return ::syscall(SYS_keyctl, operation, a, b, c, 0); }

class SandboxBoundTest : public ::testing::TestWithParam<BoundCase> {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("bwrap")).isEmpty())
            GTEST_SKIP() << "bubblewrap is not installed";
        ASSERT_TRUE(m_root.isValid() && m_data.isValid());
        qputenv("QUORVELLA_HOME", m_data.path().toUtf8());
        ASSERT_TRUE(QDir().mkpath(m_root.filePath(QStringLiteral("bin"))));
        officetest::writeZip(workbook(), officetest::minimalXlsx(R"(<row r="2"><c r="B2"><f>2*3</f></c></row>)"));
        const QString wrapper = m_root.filePath(QStringLiteral("bin/soffice"));
        officetest::writeBytes(wrapper, "#!/bin/sh\n" + QByteArray(GetParam().body) + "exec /bin/sleep 601\n");
        QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_savedPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(m_root.filePath(QStringLiteral("bin"))) + ":/usr/bin:/bin");
        // A kept profile in place, so that the calculation's own run is the first.
        officetest::keepCalculationProfile(platform::accountPath(QStringLiteral("CalculationProfile")));
    }
    void TearDown() override
    {
        if (!m_savedPath.isNull())
            qputenv("PATH", m_savedPath);
        qunsetenv("QUORVELLA_HOME");
    }

    QString workbook() const { return m_root.filePath(QStringLiteral("orders.xlsx")); }

    // Outside /tmp, which the sandbox replaces by a folder of its own.
    QTemporaryDir m_root { QStringLiteral("/var/tmp/quorvella-bounds-XXXXXX") };
    QTemporaryDir m_data;
    QByteArray m_savedPath;
};

TEST_P(SandboxBoundTest, HoldsForTheSandboxAsAWhole)
{
    const BoundCase& c = GetParam();
    // Where no group can be made, nothing but the machine's memory would stop the memory files.
    if (c.bound == Bound::Memory && ::getuid() != 0)
        GTEST_SKIP() << "the sandbox's memory as a whole is held by a control group, which this account may not make";
    long key = 0;
    if (c.bound == Bound::Keyring) {
        // A session keyring of the test's own, holding the key the stand-in goes for.
        if (keyctl(KEYCTL_JOIN_SESSION_KEYRING, 0) < 0)
            GTEST_SKIP() << "this machine gives the test no keyring: " << ::strerror(errno);
        key = ::syscall(SYS_add_key, "user", KeyName.constData(), KeySecret.constData(), size_t(KeySecret.size()),
            long(KEY_SPEC_SESSION_KEYRING));
        ASSERT_GT(key, 0) << ::strerror(errno);
    }
    const testsupport::ResultBound fileBound(FileBytes);
    officetest::SleepingStandIn started(workbook(), m_root.path());
    // The stand-in, asleep in the sandbox after its doing; none when the sandbox ended first.
    const pid_t standIn = started.await(120s);

    switch (c.bound) {
    case Bound::Written: {
        ASSERT_NE(standIn, 0) << "the stand-in never ran in the sandbox";
        // Inside, all of it together within twice a file's bound; outside, none of it.
        const qint64 inside = bytesBelow(QStringLiteral("/proc/%1/root/calc").arg(standIn));
        EXPECT_GT(inside, FileBytes);
        EXPECT_LE(inside, 2 * FileBytes);
        EXPECT_LT(bytesBelow(platform::runFolder()), qint64(1) << 20);
        break;
    }
    case Bound::Filled: {
        ASSERT_NE(standIn, 0) << "the stand-in never ran in the sandbox";
        // Filled up to its bound, and no further; outside, none of it.
        const qint64 inside = bytesBelow(QStringLiteral("/proc/%1/root%2").arg(standIn).arg(QLatin1String(c.place)));
        EXPECT_GT(inside, c.boundInFiles * FileBytes / 2) << c.place;
        EXPECT_LE(inside, c.boundInFiles * FileBytes) << c.place;
        EXPECT_LT(bytesBelow(platform::runFolder()), qint64(1) << 20);
        break;
    }
    case Bound::Tasks:
        ASSERT_NE(standIn, 0) << "the stand-in never ran in the sandbox";
        EXPECT_LE(
            officetest::descendants(pid_t(started.processId())).size(), size_t(office::SandboxedCalculationTasks));
        break;
    case Bound::Processor: {
        ASSERT_NE(standIn, 0) << "the stand-in never ran in the sandbox";
        EXPECT_GE(statField(standIn, 19), office::SandboxedCalculationNice);
        if (::getuid() != 0) {
            std::cout << "the processor share is held by a control group, which this account may not make\n";
            break;
        }
        // Measured over a while: four busy loops keep to the share of one processor.
        const std::vector<pid_t> loops = officetest::descendants(pid_t(started.processId()));
        const auto from = std::chrono::steady_clock::now();
        const qint64 before = processorTicks(loops);
        std::this_thread::sleep_for(2s);
        const double ticks = double(processorTicks(loops) - before);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
        EXPECT_LE(ticks / double(::sysconf(_SC_CLK_TCK)) / seconds,
            office::SandboxedCalculationProcessorPercent / 100.0 * 1.3);
        break;
    }
    case Bound::Memory:
        EXPECT_EQ(standIn, 0) << "the memory files outlived the bound";
        break;
    case Bound::Namespaces:
        EXPECT_NE(standIn, 0) << "the stand-in made a user namespace in the sandbox";
        break;
    case Bound::Keyring: {
        ASSERT_NE(standIn, 0) << "the stand-in never ran in the sandbox";
        QByteArray payload(64, '\0');
        const long read = keyctl(KEYCTL_READ, key, long(payload.data()), long(payload.size()));
        EXPECT_EQ(payload.left(int(read)), KeySecret);
        EXPECT_LT(
            keyctl(KEYCTL_SEARCH, long(KEY_SPEC_SESSION_KEYRING), long("user"), long("quorvella-sandbox-planted")), 0);
        break;
    }
    }
    started.end();
}

INSTANTIATE_TEST_SUITE_P(Sandbox, SandboxBoundTest, ::testing::ValuesIn(BoundCases),
    [](const ::testing::TestParamInfo<BoundCase>& paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
