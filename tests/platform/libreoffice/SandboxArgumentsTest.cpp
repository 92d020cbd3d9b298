// The sandbox's command line from its layout alone: each row a layout and the runs of arguments
// it must hold, and those it must not, in bubblewrap's order (an argument moved out of its pair or
// its place is another mount). The script's part follows the protocol's table, which the script
// reads too.
#include "platform/libreoffice/SandboxArguments.h"
#include "platform/DataFolder.h"
#include "platform/libreoffice/CalculationProtocol.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

using office::sandbox::RootName;
using office::sandbox::SandboxLayout;

struct ArgumentsCase {
    const char* name;
    SandboxLayout layout;
    std::vector<QStringList> held; // each a run of arguments side by side
    std::vector<QStringList> notHeld;
};

void PrintTo(const ArgumentsCase& c, std::ostream* out) { *out << c.name; }

SandboxLayout layout(SandboxLayout::Run run)
{
    SandboxLayout layout;
    layout.run = run;
    layout.profile = { { 14, QStringLiteral("user/extensions/buildid") },
        { 15, QStringLiteral("user/extensions/bundled/lastsynchronized") } };
    layout.office = QStringLiteral("/usr/lib/libreoffice/program/soffice.bin");
    layout.installation = QStringLiteral("/usr/lib/libreoffice");
    layout.scripts = { 11, 12, 13 };
    layout.rootNames = { { QStringLiteral("lib"), true }, { QStringLiteral("bin"), true } };
    layout.writtenBytes = 2048;
    layout.sharedMemoryBytes = 64;
    return layout;
}

SandboxLayout calculation() { return layout(SandboxLayout::Run::Calculation); }

SandboxLayout withKeptLinks()
{
    SandboxLayout layout = calculation();
    layout.keepLinks = true;
    return layout;
}

SandboxLayout installedInOpt()
{
    SandboxLayout layout = calculation();
    layout.office = QStringLiteral("/opt/libreoffice7.6/program/soffice.bin");
    layout.installation = QStringLiteral("/opt/libreoffice7.6");
    return layout;
}

SandboxLayout unmergedUsr()
{
    SandboxLayout layout = calculation();
    layout.rootNames = { { QStringLiteral("lib"), false }, { QStringLiteral("lib64"), false } };
    return layout;
}

const QStringList Script { QStringLiteral("/usr/bin/python3"), QStringLiteral("-I"),
    QStringLiteral("/script/CalculateWorkbook.py"), QStringLiteral("/usr/lib/libreoffice/program/soffice.bin"),
    QStringLiteral("/calc/profile") };

const ArgumentsCase ArgumentsCases[] = {
    // Everything a calculation writes in one sized filesystem of its own, the kept profile's files
    // written into it from their descriptors, the workbook's folder and the output its own; /tmp
    // inside it; the script told its two folders. No folder of the host is bound in.
    { "CalculationWritesInItsOwnSizedMemory", calculation(),
        { { "--unshare-all", "--die-with-parent", "--new-session", "--ro-bind", "/usr", "/usr" },
            { "--size", "2048", "--tmpfs", "/calc", "--dir", "/calc/in", "--dir", "/calc/out" },
            { "--file", "14", "/calc/profile/user/extensions/buildid" },
            { "--file", "15", "/calc/profile/user/extensions/bundled/lastsynchronized" },
            { "--symlink", "/calc/tmp", "/tmp" }, { "--size", "64", "--tmpfs", "/dev/shm", "--remount-ro", "/dev" },
            { "--ro-bind-data", "13", "/script/CalculationProtocol.py" }, { "--chdir", "/calc" },
            Script + QStringList { "/calc/in/", "/calc/out" } },
        { { "--bind" }, { "keep-links" }, { "--ro-bind", "/usr/lib/libreoffice" }, { "/calc/kept" } } },
    { "KeptLinksForATest", withKeptLinks(), { Script + QStringList { "/calc/in/", "/calc/out", "keep-links" } }, {} },
    // The kept profile's run is handed no workbook: the script is told no folders. It too writes in
    // a sized filesystem of its own, nothing on the disk.
    { "KeptProfileRunWritesInItsOwnSizedMemory", layout(SandboxLayout::Run::KeptProfile),
        { { "--size", "2048", "--tmpfs", "/calc" }, { "--dir", "/calc/profile" }, { "--symlink", "/calc/tmp", "/tmp" },
            Script },
        { { "/calc/in/" }, { "/calc/out" }, { "--bind" }, { "/calc/in" } } },
    // An installation outside /usr comes in whole and alone; the merged names point into /usr.
    { "AnInstallationOutsideUsrComesInAlone", installedInOpt(),
        { { "--ro-bind", "/opt/libreoffice7.6", "/opt/libreoffice7.6" },
            { "/script/CalculateWorkbook.py", "/opt/libreoffice7.6/program/soffice.bin", "/calc/profile" },
            { "--symlink", "usr/lib", "/lib" }, { "--symlink", "usr/bin", "/bin" } },
        { { "--ro-bind", "/opt", "/opt" } } },
    { "AnUnmergedRootIsBoundReadOnly", unmergedUsr(),
        { { "--ro-bind", "/lib", "/lib" }, { "--ro-bind", "/lib64", "/lib64" } }, { { "--symlink", "usr/lib" } } },
};

// Whether `run` stands in `arguments` side by side.
bool holdsRun(const QStringList& arguments, const QStringList& run)
{
    for (qsizetype i = 0; i + run.size() <= arguments.size(); ++i) {
        if (arguments.mid(i, run.size()) == run)
            return true;
    }
    return false;
}

class SandboxArgumentsTest : public ::testing::TestWithParam<ArgumentsCase> { };

TEST_P(SandboxArgumentsTest, HoldTheLayoutsMountsInTheirOrder)
{
    const QStringList arguments = office::sandbox::sandboxArguments(GetParam().layout);
    for (const QStringList& run : GetParam().held)
        EXPECT_TRUE(holdsRun(arguments, run))
            << run.join(' ').toStdString() << "\n in " << arguments.join(' ').toStdString();
    for (const QStringList& run : GetParam().notHeld)
        EXPECT_FALSE(holdsRun(arguments, run))
            << run.join(' ').toStdString() << "\n in " << arguments.join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Sandbox, SandboxArgumentsTest, ::testing::ValuesIn(ArgumentsCases),
    [](const ::testing::TestParamInfo<ArgumentsCase>& paramInfo) { return std::string(paramInfo.param.name); });

// The script reads its arguments and names its result by the protocol's table, as the program
// does: the two agree.
TEST(CalculationProtocolTest, TheScriptsArgumentsAndResultNameAreTheProgramsOwn)
{
    const QStringList handed { QStringLiteral("orders.xlsx"), QStringLiteral("2024批次 订单.xls"),
        QStringLiteral("a.b.csv"), QStringLiteral("workbook") };
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
        QStringList { QStringLiteral("-I"), QStringLiteral("-B"), QStringLiteral("-c"),
            QStringLiteral("import sys; sys.path.insert(0, sys.argv[1]); import CalculationProtocol as p\n"
                           "print(' '.join(p.ARGUMENTS)); print(p.KEEP_LINKS)\n"
                           "for name in sys.argv[2:]: print(p.result_name(name))"),
            platform::resourcePath(QStringLiteral("office")) }
            + handed);
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();

    QStringList names;
    for (const char* name : office::ScriptArgumentNames)
        names << QString::fromLatin1(name);
    QStringList expected { names.join(QLatin1Char(' ')), QString::fromLatin1(office::KeepLinksArgument) };
    for (const QString& name : handed)
        expected << office::resultName(name);
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
}

} // namespace
