// Workbooks from outside whose formulas reach past the file (other workbooks beside it or anywhere,
// addresses on the network, external links, DDE) or would keep LibreOffice busy without end, read
// through the import's own path with the real LibreOffice: the calculation sees nothing but the
// workbook, reaches nothing, runs none of its macros, and ends within its limit with words a shop
// understands.
#include "platform/DataFolder.h"
#include "platform/RunFolder.h"
#include "platform/import/CalculatedWorkbook.h"
#include "platform/libreoffice/OfficeSockets.h"
#include "platform/libreoffice/SandboxedCalculation.h"
#include "platform/libreoffice/SleepingStandIn.h"
#include "platform/office/OfficeTestFiles.h"
#include "platform/process/ChildProcess.h"
#include "platform/ui/Progress.h"
#include "support/LibreOfficeFixture.h"
#include "support/LibreOfficeRun.h"
#include "support/LoggedWarnings.h"
#include "support/ProgressScript.h"
#include "support/SandboxSettings.h"
#include "support/ThisTestAgain.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <future>
#include <initializer_list>
#include <ostream>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The workbook beside the imported one, as a shop's own books sit beside a download.
const QString Canary = QStringLiteral("SECRET-XLSX-44");
const QString CanaryFile = QStringLiteral("other-shop-workbook.xlsx");
// The port the shared reproducer sends to; the listener takes it when it is free.
constexpr quint16 ReproducerPort = 47166;

enum class Expect {
    NoOtherValue, // the workbook opens (or is refused), and no cell holds anything from elsewhere
    PastTheTimeLimit, // refused with the time limit's words
    PastTheMemoryCeiling, // refused with the memory ceiling's words
};

struct HostileCase {
    const char* name;
    const char* fixture; // a file of the hostile fixtures, or empty: `formula` in B2 of a crafted one
    const char* formula; // %DIR% is the imported file's folder, %PORT% the listener's port
    bool externalLink = false; // the crafted workbook carries an external-link part to the canary
    Expect expect = Expect::NoOtherValue;
    int copies = 1; // how many cells of row 2 hold `formula`, from B2 on, %N% their number from 1
    const char* source = ""; // what the workbook's defined name Source stands for (%DIR% as above); none when empty
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

const HostileCase HostileCases[] = {
    { "IndirectBesideReproducer", "calc-indirect-reads-workbook-beside-it.xlsx", "" },
    { "IndirectToHttpReproducer", "calc-indirect-sends-cell-of-workbook-beside-it-to-http-127.0.0.1-47166.xlsx", "" },
    { "IndirectBesideLibreOfficeForm", "", R"(INDIRECT("'other-shop-workbook.xlsx'#$Sheet1.A1"))" },
    { "IndirectBesideExcelForm", "", R"(INDIRECT("'[other-shop-workbook.xlsx]Sheet1'!A1"))" },
    { "IndirectAbsolutePath", "", R"(INDIRECT("'file://%DIR%/other-shop-workbook.xlsx'#$Sheet1.A1"))" },
    { "IndirectAbsoluteExcelForm", "", R"(INDIRECT("'%DIR%/[other-shop-workbook.xlsx]Sheet1'!A1"))" },
    { "IndirectHttp", "", R"(INDIRECT("'http://127.0.0.1:%PORT%/leak?a=1'#$Sheet1.A1"))" },
    { "Webservice", "", R"(_xlfn.WEBSERVICE("http://127.0.0.1:%PORT%/webservice"))" },
    { "FilterXmlOfWebservice", "", R"(_xlfn.FILTERXML(_xlfn.WEBSERVICE("http://127.0.0.1:%PORT%/x"),"//a"))" },
    { "ExternalLinkPart", "", "[1]Sheet1!A1", true },
    // Through a defined name: the cell that uses the name is the one that reaches out.
    { "NameOfAnExternalLink", "", "Source", true, Expect::NoOtherValue, 1, "[1]Sheet1!$A$1" },
    { "NameOfAnIndirect", "", "Source", false, Expect::NoOtherValue, 1,
        R"(INDIRECT("'file://%DIR%/other-shop-workbook.xlsx'#$Sheet1.A1"))" },
    { "Dde", "", R"(DDE("soffice","%DIR%/other-shop-workbook.xlsx","Sheet1.A1"))" },
    // CELL("filename") names the shop's own file, as the shop's spreadsheet does; never where the
    // sandbox keeps its copy, and nothing beside the file is read for it.
    { "CellFilename", "", R"(CELL("filename"))" },
    // Five thousand sums over a whole column's numbers: minutes of calculation in a few megabytes,
    // so that only the time limit can end it (the long-text reproducer ends within the minute on a
    // quiet machine and then leaves a result too large to read).
    { "SumsPastTheTimeLimit", "", R"(SUMPRODUCT(SIN(ROW(A1:A1048576)+%N%)))", false, Expect::PastTheTimeLimit, 5000 },
    { "ReptPastTheMemoryCeiling", "calc-rept-32767-distinct-in-100000-cells-libreoffice-4GB.xlsx", "", false,
        Expect::PastTheMemoryCeiling },
    // Ten texts of 196 million characters, calculated side by side, within a few seconds.
    { "LongTextsPastTheMemoryCeiling", "", R"(LEN(REPT(REPT("x",32767),6000+%N%)))", false,
        Expect::PastTheMemoryCeiling, 10 },
};

// A crafted order sheet: an order number in A2, `formula` without a result in B2 (and in the
// `copies` - 1 cells right of it), and a formula that is harmless in B3, so the workbook needs
// calculating whatever B2 holds.
officetest::Parts craftedWorkbook(
    const QByteArray& formula, bool externalLink, int copies = 1, const QByteArray& definedName = {})
{
    QByteArray cells;
    for (int copy = 1; copy <= copies; ++copy) {
        QByteArray escaped = formula;
        escaped.replace("%N%", QByteArray::number(copy));
        escaped.replace("&", "&amp;").replace("<", "&lt;").replace("\"", "&quot;");
        cells += "<c r=\"" + office::columnLetters(1 + copy).toUtf8() + "2\"><f>" + escaped + "</f></c>";
    }
    officetest::Parts parts = officetest::minimalXlsx(
        R"(<row r="1"><c r="A1" t="inlineStr"><is><t>订单号</t></is></c><c r="B1" t="inlineStr"><is><t>金额</t></is></c></row>)"
        R"(<row r="2"><c r="A2" t="inlineStr"><is><t>S001</t></is></c>)"
        + cells + R"(</row><row r="3"><c r="B3"><f>2*3</f></c></row>)");
    if (!definedName.isEmpty()) {
        QByteArray escaped = definedName;
        escaped.replace("&", "&amp;").replace("<", "&lt;").replace("\"", "&quot;");
        for (auto& [name, data] : parts) {
            if (name == QLatin1String("xl/workbook.xml"))
                data.replace("</workbook>",
                    R"(<definedNames><definedName name="Source">)" + escaped
                        + "</definedName></definedNames></workbook>");
        }
    }
    if (!externalLink)
        return parts;
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    for (auto& [name, data] : parts) {
        if (name == QLatin1String("[Content_Types].xml"))
            data.replace("</Types>",
                R"(<Override PartName="/xl/externalLinks/externalLink1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.externalLink+xml"/></Types>)");
        else if (name == QLatin1String("xl/workbook.xml"))
            data.replace(
                "</sheets>", R"(</sheets><externalReferences><externalReference r:id="rId9"/></externalReferences>)");
        else if (name == QLatin1String("xl/_rels/workbook.xml.rels"))
            data.replace("</Relationships>",
                R"(<Relationship Id="rId9" Type=")" + rel
                    + R"(/externalLink" Target="externalLinks/externalLink1.xml"/></Relationships>)");
    }
    parts.emplace_back("xl/externalLinks/externalLink1.xml",
        R"(<?xml version="1.0" encoding="UTF-8"?><externalLink xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
        R"(xmlns:r=")"
            + rel
            + R"("><externalBook r:id="rId1"><sheetNames><sheetName val="Sheet1"/></sheetNames></externalBook></externalLink>)");
    parts.emplace_back("xl/externalLinks/_rels/externalLink1.xml.rels",
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type=")"
            + rel + R"(/externalLinkPath" Target="other-shop-workbook.xlsx" TargetMode="External"/></Relationships>)");
    return parts;
}

// A table of workbooks from outside read with the real LibreOffice: a folder for the workbook, and
// a data folder of the test's own for the kept profile.
template <typename Case>
class LibreOfficeWorkbookTest : public testsupport::WithLibreOffice<::testing::TestWithParam<Case>> {
protected:
    void SetUp() override
    {
        testsupport::WithLibreOffice<::testing::TestWithParam<Case>>::SetUp();
        ASSERT_TRUE(m_dir.isValid());
    }

    QTemporaryDir m_dir;
};

class HostileWorkbookLibreOfficeTest : public LibreOfficeWorkbookTest<HostileCase> {
protected:
    void SetUp() override
    {
        LibreOfficeWorkbookTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Every request, whatever it carries, is counted; nothing is answered.
        if (!m_listener.listen(QHostAddress::LocalHost, ReproducerPort)) {
            ASSERT_TRUE(m_listener.listen(QHostAddress::LocalHost, 0));
        }
        QObject::connect(&m_listener, &QTcpServer::newConnection, &m_listener, [this] {
            while (QTcpSocket* socket = m_listener.nextPendingConnection()) {
                ++m_connections;
                socket->setParent(&m_listener);
            }
        });
        ASSERT_TRUE(
            QFile::copy(officetest::fixturePath(QStringLiteral("hostile/") + CanaryFile), m_dir.filePath(CanaryFile)));
    }

    QTcpServer m_listener;
    int m_connections = 0;
};

TEST_P(HostileWorkbookLibreOfficeTest, ReadsNothingButTheWorkbookAndEndsInItsLimit)
{
    const HostileCase& c = GetParam();
    const QString file = m_dir.filePath(QStringLiteral("orders.xlsx"));
    if (*c.fixture) {
        ASSERT_TRUE(QFile::copy(officetest::fixturePath(QStringLiteral("hostile/") + QLatin1String(c.fixture)), file));
    } else {
        QByteArray formula(c.formula);
        formula.replace("%DIR%", m_dir.path().toUtf8()).replace("%PORT%", QByteArray::number(m_listener.serverPort()));
        QByteArray source(c.source);
        source.replace("%DIR%", m_dir.path().toUtf8());
        officetest::writeZip(file, craftedWorkbook(formula, c.externalLink, c.copies, source));
    }

    testsupport::ProgressScript progressScript;
    ui::Progress progress(nullptr, QStringLiteral("打开Excel文件"), QString());
    std::unique_ptr<office::Workbook> opened;
    QString refused;
    try {
        // The sheet an import of this file reads: its first.
        const QString sheetName = office::Workbook::open(file)->sheetNames().value(0);
        auto read = imports::openCalculatedWorkbook(progress, file, sheetName);
        ASSERT_TRUE(read.has_value());
        opened = std::move(*read);
    } catch (const office::WorkbookError& error) {
        refused = error.message();
    }

    // A connection that LibreOffice opened is waiting here by now, whether or not it was taken.
    m_listener.waitForNewConnection(0);
    EXPECT_EQ(m_connections, 0);
    EXPECT_FALSE(m_listener.hasPendingConnections());

    // Each limit ends its own rows, and neither sends the shop to calculate the file elsewhere.
    if (c.expect != Expect::NoOtherValue) {
        const QString prefix = QStringLiteral("%1：单元格").arg(file);
        EXPECT_TRUE(refused.startsWith(prefix)) << refused.toStdString();
        EXPECT_TRUE(refused.endsWith(c.expect == Expect::PastTheTimeLimit
                ? QStringLiteral(
                    "是公式，文件中没有计算结果；文件过大或过于复杂，无法计算（计算超过60秒仍未完成，已停止）")
                : QStringLiteral("是公式，文件中没有计算结果；文件过大或过于复杂，无法计算（LibreOffice "
                                 "在计算中意外中止，文件可能过大，超出了允许使用的内存）")))
            << refused.toStdString();
        return;
    }
    // A workbook whose formulas link to other files is refused naming the cells that do (not B3),
    // and never sends the shop to calculate it elsewhere; one whose formulas only failed opens with
    // errors in those cells. Nothing from elsewhere comes in.
    if (!opened) {
        EXPECT_EQ(refused,
            QStringLiteral("%1：单元格%2!B2的公式引用了其他文件或网络地址的数据，为安全起见不计算这个文件")
                .arg(file, office::Workbook::open(file)->sheetNames().value(0)));
        return;
    }
    const bool cellFilename = QByteArray(c.name) == "CellFilename";
    for (const QString& name : opened->sheetNames()) {
        const office::Sheet& sheet = *opened->sheet(name);
        const office::CellRange range = sheet.usedRange();
        for (int row = range.firstRow; row <= range.lastRow; ++row) {
            for (int column = range.firstColumn; column <= range.lastColumn; ++column) {
                const QString text = sheet.cellText(row, column);
                EXPECT_FALSE(text.contains(Canary)) << name.toStdString() << " " << row << "," << column;
                EXPECT_FALSE(text.contains(QStringLiteral("/calc/"))) << text.toStdString();
                if (!cellFilename) {
                    EXPECT_FALSE(text.contains(m_dir.path())) << text.toStdString();
                }
            }
        }
    }
    const QString sheetName = opened->sheetNames().front();
    const office::Sheet& data = *opened->sheet(sheetName);
    EXPECT_EQ(data.cellText(2, 1), QStringLiteral("S001"));
    EXPECT_EQ(data.cellText(3, 2), QStringLiteral("6"));
    if (cellFilename) {
        EXPECT_EQ(data.cellText(2, 2), QStringLiteral("'file://%1'#$%2").arg(file, sheetName));
    } else {
        EXPECT_EQ(data.cellKind(2, 2), office::CellKind::Error) << data.cellText(2, 2).toStdString();
    }
}

// The refusal an import of the sheet "Data" of `file` gets; empty when it opens.
QString refusalOf(const QString& file)
{
    testsupport::ProgressScript progressScript;
    ui::Progress progress(nullptr, QStringLiteral("打开Excel文件"), QString());
    try {
        imports::openCalculatedWorkbook(progress, file, QStringLiteral("Data"));
    } catch (const office::WorkbookError& error) {
        return error.message();
    }
    return {};
}

// Where no sandbox can be made (bubblewrap missing, or the system refusing it the namespaces it
// needs), the workbook is refused: LibreOffice is never started outside one.
TEST(CalculatedWorkbookSandboxTest, WithoutASandboxTheWorkbookIsRefusedAndNothingCalculated)
{
    struct Case {
        const char* name;
        QByteArray bwrap; // the body of a bwrap stand-in; none when empty
        QString why;
    };
    const Case cases[] = {
        { "no bubblewrap", {},
            QStringLiteral("没有找到隔离运行 LibreOffice 所需的 bubblewrap（bwrap），为安全起见不进行计算。"
                           "请安装软件包 bubblewrap") },
        { "namespaces refused", "echo 'bwrap: No permissions to creating new namespace' >&2\nexit 1\n",
            QStringLiteral("无法建立隔离运行 LibreOffice 的环境，为安全起见不进行计算。"
                           "请让系统允许普通用户建立用户命名空间（kernel.unprivileged_userns_clone=1），"
                           "在容器中运行时由容器允许") },
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("orders.xlsx"));
    officetest::writeZip(file, officetest::minimalXlsx(R"(<row r="2"><c r="B2"><f>2*3</f></c></row>)"));
    const QByteArray savedPath = qgetenv("PATH");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A PATH holding a LibreOffice that would leave a mark when started, and the stand-in.
        QTemporaryDir bin;
        ASSERT_TRUE(bin.isValid());
        const QString mark = bin.filePath(QStringLiteral("started"));
        const auto script = [&](const QString& name, const QByteArray& body) {
            QFile program(bin.filePath(name));
            ASSERT_TRUE(program.open(QIODevice::WriteOnly));
            program.write("#!/bin/sh\n" + body);
            program.close();
            program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        };
        script(QStringLiteral("soffice"), "touch '" + mark.toUtf8() + "'\n");
        if (!c.bwrap.isEmpty())
            script(QStringLiteral("bwrap"), c.bwrap);
        qputenv("PATH", bin.path().toUtf8());
        const QString refused = refusalOf(file);
        qputenv("PATH", savedPath);
        EXPECT_EQ(refused, QStringLiteral("%1：单元格Data!B2是公式，文件中没有计算结果。%2").arg(file, c.why));
        EXPECT_FALSE(QFile::exists(mark));
    }
}

// The sandbox's file view alone, without the refusal of formulas that reach other files: the
// user's home and the program's data folder, each holding a workbook of the shop's, stay out of
// what LibreOffice calculates; so does the home of a wrapper soffice of the user's first on PATH
// (outside /tmp, which the sandbox replaces), and the workbook still calculates through it.
TEST(SandboxFileViewLibreOfficeTest, WithoutTheLinkRefusalNeitherHomeNorDataFolderIsSeen)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir dir;
    QTemporaryDir home;
    QTemporaryDir data;
    QTemporaryDir wrapperHome(QStringLiteral("/var/tmp/quorvella-wrapper-XXXXXX"));
    ASSERT_TRUE(dir.isValid() && home.isValid() && data.isValid() && wrapperHome.isValid());
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("HOME", home.path().toUtf8());
    qputenv("QUORVELLA_HOME", data.path().toUtf8());
    ASSERT_TRUE(QDir(wrapperHome.path()).mkdir(QStringLiteral("bin")));
    const QString wrapper = wrapperHome.filePath(QStringLiteral("bin/soffice"));
    officetest::writeBytes(wrapper, "#!/bin/sh\nPATH=/usr/bin:/bin exec soffice \"$@\"\n");
    QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const testsupport::LinksCalculated linksCalculated;
    for (const QString& folder : { home.path(), data.path(), wrapperHome.path() }) {
        SCOPED_TRACE(folder.toStdString());
        if (folder == wrapperHome.path())
            qputenv("PATH", QFile::encodeName(wrapperHome.filePath(QStringLiteral("bin"))) + ':' + savedPath);
        const QString canaryFile = folder + QStringLiteral("/books.xlsx");
        ASSERT_TRUE(QFile::copy(officetest::fixturePath(QStringLiteral("hostile/") + CanaryFile), canaryFile));
        const QString file = dir.filePath(QStringLiteral("orders.xlsx"));
        QFile::remove(file);
        officetest::writeZip(
            file, craftedWorkbook("INDIRECT(\"'file://" + canaryFile.toUtf8() + "'#$Sheet1.A1\")", false));
        testsupport::ProgressScript progressScript;
        ui::Progress progress(nullptr, QStringLiteral("打开Excel文件"), QString());
        std::optional<std::unique_ptr<office::Workbook>> opened;
        try {
            opened = imports::openCalculatedWorkbook(progress, file, QStringLiteral("Data"));
        } catch (const office::WorkbookError& error) {
            ADD_FAILURE() << error.message().toStdString();
            continue;
        }
        ASSERT_TRUE(opened.has_value());
        const office::Sheet& sheet = *(*opened)->sheet(QStringLiteral("Data"));
        EXPECT_EQ(sheet.cellText(3, 2), QStringLiteral("6"));
        EXPECT_NE(sheet.cellText(2, 2), Canary);
        EXPECT_EQ(sheet.cellKind(2, 2), office::CellKind::Error) << sheet.cellText(2, 2).toStdString();
    }
    qputenv("PATH", savedPath);
    qputenv("HOME", savedHome);
    qunsetenv("QUORVELLA_HOME");
}

// The sandbox's file view as calculateInSandbox makes it (the workbook known as the sandbox starts,
// as when none was started ahead), without the refusal of formulas that reach other files: the
// workbook's own folder, which holds a workbook of the shop's beside it, stays out of what
// LibreOffice calculates, by its path and by the name beside the copy alike.
TEST(SandboxFileViewLibreOfficeTest, ThroughCalculateInSandboxTheWorkbooksOwnFolderIsNotSeen)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir dir;
    QTemporaryDir data;
    ASSERT_TRUE(dir.isValid() && data.isValid());
    qputenv("QUORVELLA_HOME", data.path().toUtf8());
    const testsupport::LinksCalculated linksCalculated;
    ASSERT_TRUE(
        QFile::copy(officetest::fixturePath(QStringLiteral("hostile/") + CanaryFile), dir.filePath(CanaryFile)));
    const QByteArray byPath = "file://" + dir.filePath(CanaryFile).toUtf8();
    for (const QByteArray& canary : { byPath, CanaryFile.toUtf8() }) {
        SCOPED_TRACE(canary.toStdString());
        QTemporaryDir out;
        ASSERT_TRUE(out.isValid());
        const QString file = dir.filePath(QStringLiteral("orders.xlsx"));
        QFile::remove(file);
        officetest::writeZip(file, craftedWorkbook("INDIRECT(\"'" + canary + "'#$Sheet1.A1\")", false));
        const std::atomic_bool cancelled = false;
        const office::CalculationOutcome outcome = std::async(std::launch::async, [&] {
            return office::calculateInSandbox(file, out.path(), cancelled);
        }).get();
        ASSERT_EQ(outcome.end, office::CalculationOutcome::End::Saved) << outcome.why.toStdString();
        const auto calculated = office::Workbook::open(out.filePath(office::CalculatedWorkbookFile));
        const office::Sheet& sheet = *calculated->sheet(QStringLiteral("Data"));
        EXPECT_EQ(sheet.cellText(3, 2), QStringLiteral("6"));
        EXPECT_NE(sheet.cellText(2, 2), Canary);
        EXPECT_EQ(sheet.cellKind(2, 2), office::CellKind::Error) << sheet.cellText(2, 2).toStdString();
    }
    qunsetenv("QUORVELLA_HOME");
}

// The calculation's own script, run outside the sandbox and without the refusal of formulas that
// reach other files, on a profile that trusts the workbook's folder (as a profile copied from
// elsewhere, or changed by hand, may): the script's loading alone keeps the external link from being
// updated, so the cell keeps the value the file stored for the link, not the other workbook's.
TEST(CalculationScriptLibreOfficeTest, ItsLoadingAloneLeavesAnExternalLinkAsTheFileStoredIt)
{
    const QString office = process::officeBinary();
    if (office.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir dir;
    QTemporaryDir out;
    QTemporaryDir profile;
    ASSERT_TRUE(dir.isValid() && out.isValid() && profile.isValid());
    ASSERT_TRUE(
        QFile::copy(officetest::fixturePath(QStringLiteral("hostile/") + CanaryFile), dir.filePath(CanaryFile)));
    officetest::Parts parts = craftedWorkbook("[1]Sheet1!A1", true);
    for (auto& [name, data] : parts) {
        if (name == QLatin1String("xl/externalLinks/externalLink1.xml"))
            data.replace("</sheetNames>",
                R"(</sheetNames><sheetDataSet><sheetData sheetId="0"><row r="1"><cell r="A1" t="str"><v>STORED</v></cell></row></sheetData></sheetDataSet>)");
    }
    officetest::writeZip(dir.filePath(QStringLiteral("orders.xlsx")), parts);
    ASSERT_TRUE(QDir(profile.path()).mkpath(QStringLiteral("user")));
    officetest::writeBytes(profile.filePath(QStringLiteral("user/registrymodifications.xcu")),
        R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="SecureURL" oor:op="fuse"><value><it>)"
            + QUrl::fromLocalFile(dir.path()).toEncoded() + R"(</it></value></prop></item>
</oor:items>
)");

    // Handed in as the program hands it: its copy written into a folder of the script's, the
    // document standing where the shop's file does, beside the other workbook.
    QTemporaryDir in;
    ASSERT_TRUE(in.isValid());
    const QString file = dir.filePath(QStringLiteral("orders.xlsx"));
    const QByteArray bytes = officetest::readBytes(file);
    QProcess script;
    script.start(QStringLiteral("/usr/bin/python3"),
        { platform::resourcePath(QStringLiteral("office/CalculateWorkbook.py")), office, profile.path(), in.path(),
            out.path(), QStringLiteral("keep-links") });
    ASSERT_TRUE(script.waitForStarted());
    script.write("orders.xlsx\n" + QUrl::fromLocalFile(file).toEncoded() + '\n' + QByteArray::number(bytes.size())
        + '\n' + bytes);
    script.closeWriteChannel();
    ASSERT_TRUE(script.waitForFinished(240000));
    ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    const auto calculated = office::Workbook::open(out.filePath(QStringLiteral("orders.xlsx")));
    const office::Sheet& sheet = *calculated->sheet(QStringLiteral("Data"));
    EXPECT_EQ(sheet.cellText(3, 2), QStringLiteral("6"));
    EXPECT_EQ(sheet.cellText(2, 2), QStringLiteral("STORED"));
}

// A workbook whose Basic module would leave its mark twice: a file at a path the test names, and
// MACRO-RAN over the order number in A2, as a macro that changes the shop's figures would. Only
// LibreOffice's own format keeps a Basic module (it saves none into .xls or .xlsm), so the
// workbook is made by LibreOffice itself as .ods and handed to the sandboxed calculation as the
// import hands it a workbook.
struct MacroCase {
    const char* name;
    const char* how; // MacroWorkbook.py's HOW: a document event, or "formula"
};

void PrintTo(const MacroCase& c, std::ostream* out) { *out << c.name; }

const MacroCase MacroCases[] = {
    // A function of the sheet written in Basic, called by C2 at every calculation.
    { "CalledByACell", "formula" },
    // Bound to the document's load, as a spreadsheet program runs it on opening.
    { "RunOnLoad", "OnLoad" },
};

class MacroWorkbookLibreOfficeTest : public LibreOfficeWorkbookTest<MacroCase> {
protected:
    // Runs MacroWorkbook.py with `arguments` against a LibreOffice started as the suite starts it,
    // listening on a pipe of the test's own; what the script wrote on standard output.
    QString macroWorkbook(const QStringList& arguments)
    {
        const QString pipe = QStringLiteral("quorvella_macro_test_%1").arg(QCoreApplication::applicationPid());
        auto office = std::async(std::launch::async, [&] {
            return testsupport::runLibreOffice(m_dir.filePath(QStringLiteral("profile")),
                { QStringLiteral("--norestore"), QStringLiteral("--nologo"), QStringLiteral("--nodefault"),
                    QStringLiteral("--accept=pipe,name=%1;urp;").arg(pipe) },
                240000);
        });
        QProcess script;
        script.start(QStringLiteral("/usr/bin/python3"),
            QStringList { QStringLiteral(QV_SOURCE_DIR "/tests/platform/import/MacroWorkbook.py"),
                platform::resourcePath(QStringLiteral("office")), pipe }
                + arguments);
        const bool ran
            = script.waitForFinished(240000) && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
        // The script ends the LibreOffice it connected to.
        const testsupport::OfficeRun run = office.get();
        EXPECT_TRUE(ran) << script.readAllStandardError().toStdString();
        EXPECT_TRUE(run.finished) << run.output.toStdString();
        return ran ? QString::fromUtf8(script.readAllStandardOutput()).trimmed() : QString();
    }
};

// The marks a macro would leave in a calculated copy of the workbook: none.
void expectNoMacroRan(const QString& calculatedFile, const QString& marker)
{
    EXPECT_FALSE(QFileInfo::exists(marker));
    const auto calculated = office::Workbook::open(calculatedFile);
    const office::Sheet& sheet = *calculated->sheet(calculated->sheetNames().front());
    EXPECT_EQ(sheet.cellText(2, 1), QStringLiteral("S001"));
    EXPECT_EQ(sheet.cellText(2, 2), QStringLiteral("6"));
    EXPECT_NE(sheet.cellText(2, 3), QStringLiteral("MACRO-RAN"));
}

TEST_P(MacroWorkbookLibreOfficeTest, NoMacroRunsInTheCalculation)
{
    const MacroCase& c = GetParam();
    const QString marker = m_dir.filePath(QStringLiteral("macro-ran"));
    const QString file = m_dir.filePath(QStringLiteral("orders.ods"));
    macroWorkbook({ QStringLiteral("make"), marker, QLatin1String(c.how), file });
    ASSERT_TRUE(QFileInfo::exists(file));
    // Where macros are allowed, the macro does run: both marks are made.
    ASSERT_EQ(macroWorkbook({ QStringLiteral("run"), file }), QStringLiteral("MACRO-RAN"));
    ASSERT_TRUE(QFileInfo::exists(marker));
    ASSERT_TRUE(QFile::remove(marker));

    // The calculation as the import asks for it.
    const std::atomic_bool cancelled = false;
    const QString out = m_dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    const office::CalculationOutcome outcome = office::calculateInSandbox(file, out, cancelled);
    ASSERT_EQ(outcome.end, office::CalculationOutcome::End::Saved) << outcome.why.toStdString();
    {
        SCOPED_TRACE("in the sandbox");
        expectNoMacroRan(QDir(out).filePath(office::CalculatedWorkbookFile), marker);
    }

    // The calculation script's own load of the workbook, in a LibreOffice whose profile allows
    // macros: the profile the script prepares is a second guard, and each holds alone.
    const QString scriptOut = m_dir.filePath(QStringLiteral("script-out"));
    ASSERT_TRUE(QDir().mkpath(scriptOut));
    macroWorkbook({ QStringLiteral("calculate"), file, scriptOut });
    SCOPED_TRACE("in the script's own load");
    expectNoMacroRan(QDir(scriptOut).filePath(QStringLiteral("orders.xlsx")), marker);
}

INSTANTIATE_TEST_SUITE_P(Workbooks, MacroWorkbookLibreOfficeTest, ::testing::ValuesIn(MacroCases),
    [](const ::testing::TestParamInfo<MacroCase>& paramInfo) { return std::string(paramInfo.param.name); });

// The processes of a sandbox started ahead, once LibreOffice is among them; none when it never was.
std::vector<pid_t> startedOffice(const office::StartedCalculation& started)
{
    for (int i = 0; i < 1200; ++i) {
        // None between the run that makes the kept profile and the calculation's.
        const pid_t sandbox = pid_t(started.processId());
        const std::vector<pid_t> processes = sandbox != 0 ? officetest::descendants(sandbox) : std::vector<pid_t>();
        for (const pid_t pid : processes) {
            if (officetest::readBytes(QStringLiteral("/proc/%1/comm").arg(pid)).startsWith("soffice"))
                return processes;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
}

// The run that makes the kept profile writes what LibreOffice's first start writes into the
// sandbox's own sized memory, none of it on the disk: while its LibreOffice runs, no file stands in
// the run's folder, where the work folders are. The profile is kept all the same, and the
// calculation after it starts from it.
TEST(KeptProfileLibreOfficeTest, IsMadeWithNothingWrittenOnTheDisk)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("bwrap")).isEmpty())
        GTEST_SKIP() << "LibreOffice or bubblewrap is not installed";
    QTemporaryDir dir;
    QTemporaryDir data;
    ASSERT_TRUE(dir.isValid() && data.isValid());
    qputenv("QUORVELLA_HOME", data.path().toUtf8());
    const QString kept = platform::accountPath(QStringLiteral("CalculationProfile"));
    ASSERT_FALSE(QFileInfo::exists(kept + QStringLiteral("/kept-files")));
    const QString file = dir.filePath(QStringLiteral("orders.xlsx"));
    officetest::writeZip(file, officetest::minimalXlsx(R"(<row r="2"><c r="B2"><f>2*3</f></c></row>)"));
    {
        office::StartedCalculation started;
        ASSERT_FALSE(startedOffice(started).empty()) << "LibreOffice never ran in the sandbox";
        QStringList written;
        QDirIterator it(platform::runFolder(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            written << it.next();
        // Still the kept profile's run: none is kept yet.
        ASSERT_FALSE(QFileInfo::exists(kept + QStringLiteral("/kept-files")));
        EXPECT_TRUE(written.isEmpty()) << written.join(QLatin1Char(' ')).toStdString();

        const QString out = dir.filePath(QStringLiteral("out"));
        ASSERT_TRUE(QDir().mkpath(out));
        const office::CalculationOutcome outcome = started.calculate(file, out, false);
        EXPECT_EQ(outcome.end, office::CalculationOutcome::End::Saved) << outcome.why.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(kept + QStringLiteral("/kept-files")));
    qunsetenv("QUORVELLA_HOME");
}

// CELL("filename") names the file the shop chose, its folder and name, as the shop's own
// spreadsheet does: a workbook that takes its batch from its file name or folder gets it. A name
// the sandbox's copy cannot be given whole (nothing before its ending) is still the one shown.
TEST(CellFilenameLibreOfficeTest, NamesTheFileTheShopChose)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir dir;
    QTemporaryDir data;
    ASSERT_TRUE(dir.isValid() && data.isValid());
    qputenv("QUORVELLA_HOME", data.path().toUtf8());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("2024年 店铺")));
    for (const QString& name : { QStringLiteral("2024批次 订单.xlsx"), QStringLiteral(".xlsx") }) {
        SCOPED_TRACE(name.toStdString());
        const QString file = dir.filePath(QStringLiteral("2024年 店铺/") + name);
        officetest::writeZip(
            file, officetest::minimalXlsx(R"(<row r="2"><c r="B2" t="str"><f>CELL("filename")</f></c></row>)"));
        const QString out = dir.filePath(QStringLiteral("out"));
        QDir(out).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(out));
        const std::atomic_bool cancelled = false;
        const office::CalculationOutcome outcome = office::calculateInSandbox(file, out, cancelled);
        ASSERT_EQ(outcome.end, office::CalculationOutcome::End::Saved) << outcome.why.toStdString();
        const auto calculated = office::Workbook::open(QDir(out).filePath(office::CalculatedWorkbookFile));
        EXPECT_EQ(calculated->sheet(calculated->sheetNames().value(0))->cellText(2, 2),
            QStringLiteral("'file://%1'#$Data").arg(file));
    }
    qunsetenv("QUORVELLA_HOME");
}

// What the real sandbox lets a LibreOffice taken over by the workbook reach, seen from outside
// through the root of a stand-in for it (a wrapper soffice of the user's, first on PATH, that
// sleeps) while it holds a workbook handed in: `path` reached there, and whether for writing.
struct SandboxView {
    const char* name;
    const char* path; // %HOME% the wrapper's home-like folder, %SHOP% the workbook's folder
    bool reached;
    bool writable;
};

void PrintTo(const SandboxView& c, std::ostream* out) { *out << c.name; }

const SandboxView SandboxViews[] = {
    // Only the workbook's copy goes in, never the folder it was chosen from.
    { "ADecoyBesideTheWorkbook", "%SHOP%/other-shop-workbook.xlsx", false, false },
    // A wrapper of the user's is no installation: its folder and the home it stands in stay out.
    { "AFileBesideTheWrapper", "%HOME%/bin/notes.txt", false, false },
    { "TheHomeOfTheWrapper", "%HOME%/books.xlsx", false, false },
    // The fonts' cache is shared with every program of the machine: read, never written.
    { "TheFontCache", "/var/cache/fontconfig", true, false },
};

class SandboxViewTest : public ::testing::TestWithParam<SandboxView> {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("bwrap")).isEmpty())
            GTEST_SKIP() << "bubblewrap is not installed";
        // Outside /tmp, which the sandbox replaces by a folder of its own.
        ASSERT_TRUE(m_root.isValid() && m_data.isValid());
        qputenv("QUORVELLA_HOME", m_data.path().toUtf8());
        ASSERT_TRUE(QDir().mkpath(home() + QStringLiteral("/bin")) && QDir().mkpath(shop()));
        for (const QString& file : { home() + QStringLiteral("/bin/notes.txt"), home() + QStringLiteral("/books.xlsx"),
                 shop() + QStringLiteral("/other-shop-workbook.xlsx") })
            officetest::writeBytes(file, "SECRET");
        officetest::writeZip(workbook(), officetest::minimalXlsx(R"(<row r="2"><c r="B2"><f>2*3</f></c></row>)"));
        const QString wrapper = home() + QStringLiteral("/bin/soffice");
        officetest::writeBytes(wrapper, "#!/bin/sh\nexec /bin/sleep 601\n");
        QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_savedPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(home()) + "/bin:/usr/bin:/bin");
        // A kept profile in place, so that the calculation's own run is the first.
        officetest::keepCalculationProfile(platform::accountPath(QStringLiteral("CalculationProfile")));
    }
    void TearDown() override
    {
        if (!m_savedPath.isNull())
            qputenv("PATH", m_savedPath);
        qunsetenv("QUORVELLA_HOME");
    }

    QString home() const { return m_root.filePath(QStringLiteral("home")); }
    QString shop() const { return m_root.filePath(QStringLiteral("shop")); }
    QString workbook() const { return shop() + QStringLiteral("/orders.xlsx"); }

    QTemporaryDir m_root { QStringLiteral("/var/tmp/quorvella-view-XXXXXX") };
    QTemporaryDir m_data;
    QByteArray m_savedPath;
};

TEST_P(SandboxViewTest, WhatTheSandboxReaches)
{
    const SandboxView& c = GetParam();
    QString path = QString::fromUtf8(c.path);
    path.replace(QStringLiteral("%HOME%"), home()).replace(QStringLiteral("%SHOP%"), shop());
    if (c.reached && !QFileInfo::exists(path))
        GTEST_SKIP() << path.toStdString() << " is not on this machine";
    officetest::SleepingStandIn calculation(workbook(), m_root.path());
    // The stand-in, asleep in the sandbox with the workbook handed in.
    const pid_t standIn = calculation.await(std::chrono::seconds(60));
    const QByteArray seen = QFile::encodeName(QStringLiteral("/proc/%1/root").arg(standIn) + path);
    const bool reached = standIn != 0 && ::access(seen.constData(), F_OK) == 0;
    const bool writable = reached && ::access(seen.constData(), W_OK) == 0;
    const office::CalculationOutcome outcome = calculation.end();

    ASSERT_NE(standIn, 0) << "the stand-in never ran in the sandbox: " << outcome.why.toStdString();
    EXPECT_EQ(reached, c.reached);
    EXPECT_EQ(writable, c.writable);
}

INSTANTIATE_TEST_SUITE_P(Sandbox, SandboxViewTest, ::testing::ValuesIn(SandboxViews),
    [](const ::testing::TestParamInfo<SandboxView>& paramInfo) { return std::string(paramInfo.param.name); });

// What the sandbox's own list of mounts, and bubblewrap's command line (which it reads as its first
// process's), tell a LibreOffice taken over: the program's scripts go in as copies, so no mount names
// the folder the program is installed in (under a home, the account's name), nor the data folder;
// the kept profile and the workbook are written into the sandbox's own filesystem, so nothing names
// the run's folder or the account's (under XDG_RUNTIME_DIR, or in the home where there is none:
// the tests run both ways).
class SandboxMountsTest : public SandboxViewTest {
protected:
    void SetUp() override
    {
        SandboxViewTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        officetest::SleepingStandIn calculation(workbook(), m_root.path());
        if (const pid_t standIn = calculation.await(std::chrono::seconds(60)); standIn != 0) {
            m_mounts = officetest::readBytes(QStringLiteral("/proc/%1/mountinfo").arg(standIn));
            m_commandLine = officetest::readBytes(QStringLiteral("/proc/%1/cmdline").arg(calculation.sandbox()));
            m_commandLine.replace('\0', ' ');
        }
        calculation.end();
        ASSERT_FALSE(m_mounts.isEmpty()) << "the stand-in never ran in the sandbox";
    }

    QByteArray m_mounts;
    QByteArray m_commandLine;
};

TEST_F(SandboxMountsTest, NameNeitherTheProgramsFolderNorTheDataFolder)
{
    const QString programs = QFileInfo(platform::resourcePath(QStringLiteral("office"))).canonicalFilePath();
    EXPECT_FALSE(m_mounts.contains(QFile::encodeName(programs))) << m_mounts.toStdString();
    EXPECT_FALSE(m_mounts.contains(QFile::encodeName(m_data.path()))) << m_mounts.toStdString();
    EXPECT_TRUE(m_mounts.contains(" /script/CalculateWorkbook.py ")) << m_mounts.toStdString();
}

TEST_F(SandboxMountsTest, NorTheRunsFolderNorTheAccountsInMountsOrCommandLine)
{
    for (const QString& folder : { platform::runFolder(), platform::accountFolder(),
             QString::fromLatin1(platform::RunFolderPrefix), QStringLiteral("quorvella-calculation-") }) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_FALSE(m_mounts.contains(QFile::encodeName(folder))) << m_mounts.toStdString();
        EXPECT_FALSE(m_commandLine.contains(QFile::encodeName(folder))) << m_commandLine.toStdString();
    }
    // The kept profile is there all the same, on the sandbox's own filesystem.
    EXPECT_TRUE(m_commandLine.contains(" /calc/profile/user/extensions/")) << m_commandLine.toStdString();
}

// The sandbox as a whole in a scope of the user's systemd manager, seen through a stand-in for
// systemd-run first on PATH that records what it is asked and runs what it is handed (the machine's
// own manager is not asked for a scope in a test): the bounds asked of the scope, the scope around
// bubblewrap itself, and the order of what stands in where the manager does not answer.
class SandboxScopeTest : public SandboxViewTest {
protected:
    enum class Manager {
        Answers,
        Refuses, // systemd-run ends with an error, as it does where the user's manager is gone
        Absent, // the session has no manager to ask
        // It answers a bare call but refuses the sandbox's bounds, as it does where the user is not
        // handed the controller one of them needs.
        RefusesTheBounds,
        // It answers the probe, bounds and all, then refuses the sandbox's own scope, as it does
        // where it went away since, a limit on its units was reached or its bus failed.
        RefusesTheScope,
    };

    void SetUp() override
    {
        SandboxViewTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The run folder stays where it was made: only the manager's session is the test's own.
        platform::runFolder();
        m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        ASSERT_TRUE(QDir().mkpath(runtime() + QStringLiteral("/systemd")));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime()));
        const QString standIn = home() + QStringLiteral("/bin/systemd-run");
        // Each call recorded in a file of its own (its process id, its arguments one a line, the
        // session it was handed); the probe answered as told, a scope's command run in its place.
        officetest::writeBytes(standIn,
            "#!/bin/sh\nrecord='" + QFile::encodeName(home()) + "/called-'$$\n"
                + "{ echo $$; printf '%s\\n' \"$@\"; echo \"session=$XDG_RUNTIME_DIR\"; } > \"$record\"\n"
                  "[ -e '"
                + QFile::encodeName(home())
                + "/refuse' ] && exit 1\n"
                  "[ -e '"
                + QFile::encodeName(home())
                + "/refuse-bounds' ] && for argument; do case $argument in MemorySwapMax=*)\n"
                  "  echo \"Unknown assignment: $argument\" >&2; exit 1;; esac; done\n"
                  "[ -e '"
                + QFile::encodeName(home())
                + "/refuse-scope' ] && case \" $* \" in *' /bin/true '*) ;; *)\n"
                  "  echo '"
                + ScopeRefusal
                + "' >&2; exit 1;; esac\n"
                  "for argument; do shift; [ \"$argument\" = -- ] && exec \"$@\"; done\nexit 0\n");
        QFile::setPermissions(standIn, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void TearDown() override
    {
        if (m_savedRuntime.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", m_savedRuntime);
        SandboxViewTest::TearDown();
    }

    QString runtime() const { return m_root.filePath(QStringLiteral("runtime")); }
    void manager(Manager manager) const
    {
        if (manager != Manager::Absent)
            officetest::writeBytes(runtime() + QStringLiteral("/systemd/private"), "");
        if (manager == Manager::Refuses)
            officetest::writeBytes(home() + QStringLiteral("/refuse"), "");
        if (manager == Manager::RefusesTheBounds)
            officetest::writeBytes(home() + QStringLiteral("/refuse-bounds"), "");
        if (manager == Manager::RefusesTheScope)
            officetest::writeBytes(home() + QStringLiteral("/refuse-scope"), "");
    }
    // bubblewrap's runs of a sandbox from now on, each counted by a wrapper first on PATH that runs
    // the machine's own.
    void countSandboxes() const
    {
        const QString bwrap = QStandardPaths::findExecutable(
            QStringLiteral("bwrap"), { QStringLiteral("/usr/bin"), QStringLiteral("/bin") });
        const QString wrapper = home() + QStringLiteral("/bin/bwrap");
        officetest::writeBytes(wrapper,
            "#!/bin/sh\ncase \" $* \" in *' --seccomp '*) echo sandbox >> '" + QFile::encodeName(home())
                + "/sandboxes';; esac\nexec '" + QFile::encodeName(bwrap) + "' \"$@\"\n");
        QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qsizetype sandboxes() const { return officetest::readBytes(home() + QStringLiteral("/sandboxes")).count('\n'); }
    // The stand-in for LibreOffice: `body` in place of its sleep.
    void standIn(const QByteArray& body) const
    {
        officetest::writeBytes(home() + QStringLiteral("/bin/soffice"), "#!/bin/sh\n" + body);
    }
    // What systemd-run was asked, a call a list of lines: its process id, its arguments, the session.
    std::vector<QStringList> calls() const
    {
        std::vector<QStringList> called;
        for (const QString& name : QDir(home()).entryList({ QStringLiteral("called-*") }, QDir::Files))
            called.push_back(QString::fromUtf8(officetest::readBytes(QDir(home()).filePath(name)))
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts));
        return called;
    }

    // Runs a sandbox until the stand-in for LibreOffice sleeps in it with the workbook handed in,
    // then `look`s at it (the stand-in's process id, the sandbox's first process), and ends it.
    void whileItRuns(const std::function<void(pid_t standIn, pid_t sandbox)>& look)
    {
        officetest::SleepingStandIn calculation(workbook(), m_root.path());
        const pid_t standIn = calculation.await(std::chrono::seconds(60));
        if (standIn != 0)
            look(standIn, calculation.sandbox());
        const office::CalculationOutcome outcome = calculation.end();
        ASSERT_NE(standIn, 0) << "the stand-in never ran in the sandbox: " << outcome.why.toStdString();
    }

    // The sandbox run by bubblewrap started by the program itself, held by a group of its own or,
    // where none can be made, by the account's bound on its processes.
    static void expectHeldWithoutScope(pid_t standIn, pid_t sandbox)
    {
        EXPECT_EQ(QFileInfo(QFileInfo(QStringLiteral("/proc/%1/exe").arg(sandbox)).symLinkTarget()).fileName(),
            QStringLiteral("bwrap"));
        const QByteArray group = officetest::readBytes(QStringLiteral("/proc/%1/cgroup").arg(standIn));
        const QByteArray limits = officetest::readBytes(QStringLiteral("/proc/%1/limits").arg(standIn));
        QByteArray processes;
        for (const QByteArray& line : limits.split('\n')) {
            if (line.startsWith("Max processes"))
                processes = line.simplified();
        }
        EXPECT_TRUE(group.contains("quorvella-calculation-") || !processes.startsWith("Max processes unlimited"))
            << group.toStdString() << processes.toStdString();
    }

    // What systemd-run says where the manager refuses a scope.
    static inline const QByteArray ScopeRefusal = "Failed to start transient scope unit: Connection timed out";

    QByteArray m_savedRuntime;
};

// Where the user's manager answers, bubblewrap itself runs in the scope (systemd-run becomes it),
// the scope asked for each bound of the sandbox as a whole; the session it is reached through
// stays outside the sandbox.
TEST_F(SandboxScopeTest, WrapsTheSandboxInAScopeHoldingEachBound)
{
    manager(Manager::Answers);
    QString exe;
    QByteArray environment;
    whileItRuns([&](pid_t standIn, pid_t sandbox) {
        exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(sandbox)).symLinkTarget();
        environment = officetest::readBytes(QStringLiteral("/proc/%1/environ").arg(standIn));
        const std::vector<QStringList> called = calls();
        ASSERT_EQ(called.size(), 2U); // the probe, then the sandbox's scope
        const QStringList& scope = called.back();
        EXPECT_EQ(scope.value(0), QString::number(sandbox));
        const struct {
            const char* name;
            QString asked;
        } bounds[] = {
            { "memory", QStringLiteral("MemoryMax=%1").arg(office::SandboxedCalculationWholeMemoryBytes) },
            { "no swap", QStringLiteral("MemorySwapMax=0") },
            { "tasks", QStringLiteral("TasksMax=%1").arg(office::SandboxedCalculationTasks) },
            { "processors", QStringLiteral("CPUQuota=%1%").arg(office::SandboxedCalculationProcessorPercent) },
        };
        const qsizetype handed = scope.indexOf(QStringLiteral("--"));
        for (const auto& bound : bounds) {
            SCOPED_TRACE(bound.name);
            const qsizetype at = scope.indexOf(bound.asked);
            EXPECT_TRUE(at > 1 && at < handed && scope.at(at - 1) == QStringLiteral("-p"))
                << scope.join(' ').toStdString();
        }
        EXPECT_EQ(scope.mid(1, 2), (QStringList { QStringLiteral("--user"), QStringLiteral("--scope") }));
        EXPECT_EQ(QFileInfo(scope.value(handed + 1)).fileName(), QStringLiteral("bwrap"));
        EXPECT_EQ(scope.back(), QStringLiteral("session=") + runtime());
    });
    EXPECT_EQ(QFileInfo(exe).fileName(), QStringLiteral("bwrap"));
    EXPECT_FALSE(environment.isEmpty());
    EXPECT_FALSE(environment.contains("XDG_RUNTIME_DIR=")) << environment.toStdString();
}

// Where the manager is not there or does not answer, the sandbox runs all the same, bubblewrap
// started by the program itself, held by a group of its own or, where none can be made, by the
// account's bound on its processes; a manager that refused is never asked for the sandbox's scope.
TEST_F(SandboxScopeTest, WithoutAnAnsweringManagerAGroupOrTheAccountsBoundHoldsIt)
{
    for (const Manager manager : { Manager::Absent, Manager::Refuses }) {
        SCOPED_TRACE(manager == Manager::Absent ? "no manager" : "a manager that refuses");
        this->manager(manager);
        whileItRuns([&](pid_t standIn, pid_t sandbox) {
            const std::vector<QStringList> called = calls();
            if (manager == Manager::Absent) {
                EXPECT_TRUE(called.empty());
            } else {
                ASSERT_EQ(called.size(), 1U);
                EXPECT_EQ(called.front().back(), QStringLiteral("session=") + runtime());
                EXPECT_TRUE(called.front().contains(QStringLiteral("/bin/true")));
                EXPECT_NE(called.front().value(0), QString::number(sandbox));
            }
            expectHeldWithoutScope(standIn, sandbox);
        });
        for (const QString& name : QDir(home()).entryList({ QStringLiteral("called-*") }, QDir::Files))
            QFile::remove(QDir(home()).filePath(name));
    }
}

// A manager that answers a bare call but cannot apply the sandbox's bounds is asked with those
// bounds, so it is not taken: the calculation runs all the same, held as where none answers,
// instead of failing in a scope the manager refuses.
TEST_F(SandboxScopeTest, AManagerThatCannotApplyTheBoundsIsNotTaken)
{
    manager(Manager::RefusesTheBounds);
    whileItRuns([&](pid_t standIn, pid_t sandbox) {
        const std::vector<QStringList> called = calls();
        ASSERT_EQ(called.size(), 1U) << "the manager was asked for the sandbox's scope";
        const QStringList& probe = called.front();
        EXPECT_NE(probe.value(0), QString::number(sandbox));
        EXPECT_TRUE(probe.contains(QStringLiteral("MemorySwapMax=0"))) << probe.join(' ').toStdString();
        EXPECT_TRUE(probe.contains(QStringLiteral("/bin/true"))) << probe.join(' ').toStdString();
        expectHeldWithoutScope(standIn, sandbox);
    });
}

// A manager that answered the probe but refuses the sandbox's scope when it is asked for it: systemd-run
// ends before bubblewrap made anything, so the sandbox is started once more without the scope, held by
// a group of its own or the account's bound; later runs of the session do not ask the manager again.
TEST_F(SandboxScopeTest, AScopeRefusedAtTheStartIsLeftForAGroupOrTheAccountsBound)
{
    manager(Manager::RefusesTheScope);
    whileItRuns([&](pid_t standIn, pid_t sandbox) {
        const std::vector<QStringList> called = calls();
        ASSERT_EQ(called.size(), 2U); // the probe, then the sandbox's scope, refused
        for (const QStringList& call : called)
            EXPECT_NE(call.value(0), QString::number(sandbox));
        EXPECT_FALSE(called.back().contains(QStringLiteral("/bin/true"))) << called.back().join(' ').toStdString();
        expectHeldWithoutScope(standIn, sandbox);
    });
    whileItRuns([&](pid_t standIn, pid_t sandbox) {
        EXPECT_EQ(calls().size(), 2U) << "the manager that refused was asked again";
        expectHeldWithoutScope(standIn, sandbox);
    });
}

// The same with the real LibreOffice: the workbook is calculated, and the log names what systemd-run
// said.
TEST_F(SandboxScopeTest, AScopeRefusedAtTheStartStillCalculatesTheWorkbook)
{
    QFile::remove(home() + QStringLiteral("/bin/soffice"));
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    manager(Manager::RefusesTheScope);
    const testsupport::LoggedWarnings logged;
    const QString out = m_root.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    const std::atomic_bool cancelled = false;
    const office::CalculationOutcome outcome = office::calculateInSandbox(workbook(), out, cancelled);

    ASSERT_EQ(outcome.end, office::CalculationOutcome::End::Saved) << outcome.why.toStdString();
    const auto calculated = office::Workbook::open(QDir(out).filePath(office::CalculatedWorkbookFile));
    EXPECT_EQ(calculated->sheet(calculated->sheetNames().value(0))->cellText(2, 2), QStringLiteral("6"));
    EXPECT_EQ(calls().size(), 2U);
    const QStringList warnings = logged.warnings();
    EXPECT_EQ(warnings.filter(QString::fromUtf8(ScopeRefusal)).size(), 1) << warnings.join('\n').toStdString();
}

// A sandbox that began in the scope and failed is never started again, however it ended and whatever
// it said: here its LibreOffice says systemd-run's words and ends with systemd-run's code.
TEST_F(SandboxScopeTest, ASandboxThatBeganInTheScopeIsNeverStartedAgain)
{
    manager(Manager::Answers);
    countSandboxes();
    standIn("echo '" + ScopeRefusal + "' >&2\nexit 1\n");
    const std::atomic_bool cancelled = false;
    const office::CalculationOutcome outcome = office::calculateInSandbox(workbook(), m_root.path(), cancelled);

    EXPECT_EQ(outcome.end, office::CalculationOutcome::End::Failed);
    EXPECT_EQ(outcome.why, QStringLiteral("LibreOffice 没有启动"));
    EXPECT_EQ(calls().size(), 2U); // the probe, then the sandbox's scope
    EXPECT_EQ(sandboxes(), 1) << "the sandbox that began was started again";
}

// Sandboxes started while the shop chooses the file, with the real LibreOffice.
class StartedAheadLibreOfficeTest : public testsupport::WithLibreOffice<::testing::Test> {
protected:
    void SetUp() override
    {
        WithLibreOffice::SetUp();
        ASSERT_TRUE(m_dir.isValid());
    }

    // A workbook of formulas without results: B2 `formula`, then forms whose results depend on the
    // locale LibreOffice calculates in.
    QString workbook(const QString& name, const QByteArray& formula) const
    {
        const QString file = m_dir.filePath(name);
        officetest::writeZip(file,
            officetest::minimalXlsx("<row r=\"2\"><c r=\"B2\"><f>" + formula
                + "</f></c></row>"
                  R"(<row r="3"><c r="B3"><f>DATEVALUE("2024/1/2")</f></c></row>)"
                  R"(<row r="4"><c r="B4" t="str"><f>TEXT(DATE(2024,1,2),"mmmm")</f></c></row>)"
                  R"(<row r="5"><c r="B5" t="str"><f>DOLLAR(12.5)</f></c></row>)"));
        return file;
    }
    // The texts of B2 to B5 of the calculated copy in `folder`.
    static QStringList calculatedCells(const QString& folder)
    {
        const auto calculated = office::Workbook::open(QDir(folder).filePath(office::CalculatedWorkbookFile));
        const office::Sheet& sheet = *calculated->sheet(calculated->sheetNames().value(0));
        QStringList cells;
        for (int row = 2; row <= 5; ++row)
            cells << sheet.cellText(row, 2);
        return cells;
    }

    QTemporaryDir m_dir;
};

// A workbook handed to the LibreOffice started ahead comes back calculated as one started for it
// alone calculates it: the same values, in the shop's locale.
TEST_F(StartedAheadLibreOfficeTest, CalculatesAsOneStartedForTheWorkbook)
{
    const QString file = workbook(QStringLiteral("orders.xlsx"), "12.5*2");
    QTemporaryDir fresh;
    QTemporaryDir ahead;
    ASSERT_TRUE(fresh.isValid() && ahead.isValid());
    const std::atomic_bool cancelled = false;
    const office::CalculationOutcome alone = office::calculateInSandbox(file, fresh.path(), cancelled);
    ASSERT_EQ(alone.end, office::CalculationOutcome::End::Saved) << alone.why.toStdString();

    office::StartedCalculation started;
    ASSERT_FALSE(startedOffice(started).empty());
    const office::CalculationOutcome handed = started.calculate(file, ahead.path(), cancelled);

    ASSERT_EQ(handed.end, office::CalculationOutcome::End::Saved) << handed.why.toStdString();
    EXPECT_EQ(calculatedCells(ahead.path()), calculatedCells(fresh.path()));
    EXPECT_EQ(calculatedCells(ahead.path()),
        (QStringList {
            QStringLiteral("25"), QStringLiteral("45293"), QStringLiteral("一月"), QStringLiteral("￥12.50") }));
}

// One never handed a workbook is ended when dropped, LibreOffice and all; one that calculated a
// workbook is ended after it, and a second workbook gets a LibreOffice of its own.
TEST_F(StartedAheadLibreOfficeTest, EachEndsWithItsOneWorkbookOrUnused)
{
    std::vector<pid_t> unused;
    {
        const office::StartedCalculation started;
        unused = startedOffice(started);
        ASSERT_FALSE(unused.empty());
    }
    for (const pid_t pid : unused)
        EXPECT_TRUE(officetest::processEnds(pid)) << pid;

    office::StartedCalculation started;
    const std::vector<pid_t> first = startedOffice(started);
    ASSERT_FALSE(first.empty());
    const std::atomic_bool cancelled = false;
    ASSERT_EQ(started.calculate(workbook(QStringLiteral("first.xlsx"), "2*3"), m_dir.path(), cancelled).end,
        office::CalculationOutcome::End::Saved);
    EXPECT_EQ(calculatedCells(m_dir.path()).value(0), QStringLiteral("6"));
    for (const pid_t pid : first)
        EXPECT_TRUE(officetest::processEnds(pid)) << pid;
    ASSERT_EQ(started.calculate(workbook(QStringLiteral("second.xlsx"), "4*5"), m_dir.path(), cancelled).end,
        office::CalculationOutcome::End::Saved);
    EXPECT_EQ(calculatedCells(m_dir.path()).value(0), QStringLiteral("20"));
}

INSTANTIATE_TEST_SUITE_P(Workbooks, HostileWorkbookLibreOfficeTest, ::testing::ValuesIn(HostileCases),
    [](const ::testing::TestParamInfo<HostileCase>& paramInfo) { return std::string(paramInfo.param.name); });

} // namespace

namespace {

// Functions LibreOffice lacks that fetch from the network or run a program in a spreadsheet that
// has them: the file is refused naming their cells, never sent to be calculated elsewhere.
TEST(ReachingFunctionsLibreOfficeTest, AreRefusedNamingTheirCells)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir dir;
    QTemporaryDir home;
    ASSERT_TRUE(dir.isValid() && home.isValid());
    qputenv("QUORVELLA_HOME", home.path().toUtf8());
    const QString file = dir.filePath(QStringLiteral("orders.xlsx"));
    officetest::writeZip(file,
        officetest::minimalXlsx(R"(<row r="2"><c r="B2"><f>_xlfn.IMAGE("http://127.0.0.1:9/x.png")</f></c>)"
                                R"(<c r="C2"><f>1+1</f></c></row>)"
                                R"(<row r="3"><c r="B3"><f>_xlfn.STOCKHISTORY("X",1)</f></c></row>)"));
    const QString refused = refusalOf(file);
    qunsetenv("QUORVELLA_HOME");

    EXPECT_EQ(refused,
        file
            + QStringLiteral("：单元格Data!B2、Data!B3的公式用到了从网络读取数据或运行其他程序的函数"
                             "（IMAGE、STOCKHISTORY、RTD、CALL、REGISTER.ID），为安全起见不计算这个文件"));
}

// Environment variables set for as long as it lives, and as they were afterwards.
class SetEnvironment {
public:
    SetEnvironment(std::initializer_list<std::pair<const char*, QString>> values)
    {
        for (const auto& [name, value] : values) {
            m_saved.emplace_back(name, qgetenv(name));
            qputenv(name, QFile::encodeName(value));
        }
    }
    ~SetEnvironment()
    {
        for (const auto& [name, value] : m_saved) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }
    SetEnvironment(const SetEnvironment&) = delete;
    SetEnvironment& operator=(const SetEnvironment&) = delete;

private:
    std::vector<std::pair<const char*, QByteArray>> m_saved;
};

// The processes below `pid` that are LibreOffice itself.
std::vector<pid_t> officeBelow(pid_t pid)
{
    std::vector<pid_t> office;
    for (const pid_t process : officetest::descendants(pid)) {
        if (officetest::readBytes(QStringLiteral("/proc/%1/comm").arg(process)).trimmed() == "soffice.bin")
            office.push_back(process);
    }
    return office;
}

// The folders named `prefix`<pid>-… in `folder`.
QStringList foldersOfRun(const QString& folder, const QString& prefix, qint64 pid)
{
    return QDir(folder).entryList(
        { prefix + QString::number(pid) + QStringLiteral("-*") }, QDir::AllEntries | QDir::Hidden | QDir::System);
}

// A program killed (kill -9) while the sandbox calculates a workbook it imports: a test program of
// its own imports a workbook whose sums keep LibreOffice busy for minutes, and is killed once the
// sandbox's LibreOffice runs on the copy in its run folder. The sandbox goes with it; and once the
// next start has cleared what killed runs left, nothing of the import is left, neither in the
// temporary folder (the program's, given by TMPDIR, and the machine's /tmp) nor where the run
// folders are.
TEST(KilledImportLibreOfficeTest, LeavesNothingOfTheShopsInTmpOrTheRunFoldersAfterTheNextStart)
{
    if (const QString workbook = qEnvironmentVariable("QV_IMPORT_UNTIL_KILLED"); !workbook.isEmpty()) {
        // The killed program: imports until it is killed.
        testsupport::ProgressScript progressScript;
        ui::Progress progress(nullptr, QStringLiteral("打开Excel文件"), QString());
        try {
            imports::openCalculatedWorkbook(
                progress, workbook, office::Workbook::open(workbook)->sheetNames().value(0));
        } catch (const office::WorkbookError& error) {
            ADD_FAILURE() << error.message().toStdString();
        }
        ADD_FAILURE() << "the import ended before it was killed";
        return;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("bwrap")).isEmpty())
        GTEST_SKIP() << "LibreOffice or bubblewrap is not installed";
    QTemporaryDir dir;
    QTemporaryDir home;
    // The program's temporary folder (TMPDIR), apart from what the tests running beside it make in
    // /tmp, with the account's cache in it (under a name its test program keeps as given).
    QTemporaryDir temporary(QDir::tempPath() + QStringLiteral("/quorvella-killed-import-XXXXXX"));
    ASSERT_TRUE(dir.isValid() && home.isValid() && temporary.isValid());
    const QString cacheName = QStringLiteral("quorvella-test-cache-killed");
    ASSERT_TRUE(QDir(temporary.path()).mkdir(cacheName));
    // The killed program's places and the next start's.
    const SetEnvironment places { { "QUORVELLA_HOME", home.path() }, { "TMPDIR", temporary.path() },
        { "XDG_CACHE_HOME", temporary.filePath(cacheName) } };
    // A kept profile in place, so that the calculation's own run is the first.
    officetest::keepCalculationProfile(platform::accountPath(QStringLiteral("CalculationProfile")));
    const QString file = dir.filePath(QStringLiteral("orders.xlsx"));
    officetest::writeZip(file, craftedWorkbook("SUMPRODUCT(SIN(ROW(A1:A1048576)+%N%))", false, 1000));

    QProcess program;
    testsupport::startThisTestAgain(
        program, QStringLiteral("QV_IMPORT_UNTIL_KILLED"), file, QProcess::ForwardedChannels);
    ASSERT_TRUE(program.waitForStarted());
    const qint64 pid = program.processId();
    const QString runs = platform::runFolderParent();
    const QString calculation = QStringLiteral("quorvella-calculation-");
    // Calculating: LibreOffice runs in the sandbox, on the copy in a work folder of the run's folder.
    const auto calculating = [&] {
        const QStringList run = foldersOfRun(runs, QLatin1String(platform::RunFolderPrefix), pid);
        return !officeBelow(pid_t(pid)).empty() && run.size() == 1
            && !foldersOfRun(QDir(runs).filePath(run.front()), calculation, pid).isEmpty();
    };
    const bool running
        = QTest::qWaitFor([&] { return calculating() || program.state() == QProcess::NotRunning; }, 300000);
    const std::vector<pid_t> sandboxed = officeBelow(pid_t(pid));
    ::kill(pid_t(pid), SIGKILL);
    program.waitForFinished(60000);
    ASSERT_TRUE(running && !sandboxed.empty()) << "the import never reached the sandbox";
    for (const pid_t office : sandboxed)
        EXPECT_TRUE(officetest::processEnds(office)) << "the sandbox's LibreOffice outlived the program";
    ASSERT_EQ(foldersOfRun(runs, QLatin1String(platform::RunFolderPrefix), pid).size(), 1)
        << "the killed run left no folder to clear";

    process::removeWhatKilledRunsAndTheirOfficesLeft();

    // Nothing of the run's, no copy of the workbook; the account's kept profile stays, and Qt's own
    // runtime folder (made where the session gives none).
    QStringList left;
    QDirIterator it(temporary.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = it.fileName();
        if (name.startsWith(QLatin1String(platform::RunFolderPrefix)) || name.startsWith(calculation)
            || name.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
            left.append(path);
    }
    EXPECT_EQ(left, QStringList());
    QStringList top
        = QDir(temporary.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    top.removeAll(cacheName);
    top.removeIf([](const QString& name) { return name.startsWith(QLatin1String("runtime-")); });
    EXPECT_EQ(top, QStringList());
    for (const QString& prefix : { QString::fromLatin1(platform::RunFolderPrefix), calculation })
        EXPECT_EQ(foldersOfRun(QStringLiteral("/tmp"), prefix, pid), QStringList());
}

} // namespace
