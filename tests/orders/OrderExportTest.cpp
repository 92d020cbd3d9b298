// Exporting the listed orders into a workbook: dates and amounts as numbers, fresh copies, failures reported.
#include "orders/OrderExport.h"

#include "OfficeTestFiles.h"
#include "orders/Frm_ChaXdata.h"
#include "orders/OrderExportTemplate.h"
#include "orders/OrderQueryTestData.h"
#include "platform/DataFolder.h"
#include "platform/RunFolder.h"
#include "platform/office/DocumentLock.h"
#include "platform/office/Workbook.h"
#include "report/FlexGrid.h"
#include "report/FlexGridModel.h"
#include "support/AppFixture.h"
#include "support/DesktopScript.h"
#include "support/LibreOfficeRun.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

using orderstest::insertOrder;
using orderstest::order;

namespace {

class OrderExportTest : public testsupport::AppFixture {
protected:
    void TearDown() override
    {
        held.reset();
        window.reset();
        AppFixture::TearDown();
    }

    // The files handed to the desktop's default program so far.
    QStringList shown() const
    {
        QStringList paths;
        for (const testsupport::DesktopRequest& request : desktop.requests) {
            if (request.action == testsupport::DesktopAction::OpenUrl)
                paths << request.target;
        }
        return paths;
    }

    // Lists every stored order in a fresh query window.
    orders::Frm_ChaXdata& listAll()
    {
        window = std::make_unique<orders::Frm_ChaXdata>(session());
        window->XPRadioButton1[int(orders::QueryPeriod::All)]->click();
        window->Comd_ChaX->click();
        return *window;
    }

    // Sheet rows `first` to `last`, columns A to L, as our reader shows them.
    static std::vector<QStringList> sheetRows(const QString& path, int first, int last)
    {
        const auto workbook = office::Workbook::open(path);
        const office::Sheet* sheet = workbook->sheet(orders::OrderExportSheetName);
        EXPECT_NE(sheet, nullptr);
        std::vector<QStringList> rows;
        for (int row = first; sheet && row <= last; ++row) {
            QStringList cells;
            for (int col = 1; col <= 12; ++col)
                cells << sheet->cellText(row, col);
            rows.push_back(cells);
        }
        return rows;
    }

    static QString lockPath() { return platform::accountPath(QStringLiteral(".~lock.temp.xlsx#")); }
    static QByteArray thisHost() { return QSysInfo::machineHostName().toUtf8(); }
    // A lock as LibreOffice writes it: user name, system user, host, time, profile.
    static QByteArray lockLine(const QByteArray& host)
    {
        return ",operator," + host + ",12.12.2026 14:13,file:///home/operator/.config/libreoffice/4;";
    }
    // What LibreOffice showing the working copy leaves to see: its lock beside the workbook, and
    // the workbook held open (here by the test itself).
    void openInSpreadsheetProgram(const QByteArray& host)
    {
        if (!QFile::exists(platform::accountPath("temp.xlsx")))
            officetest::writeBytes(platform::accountPath("temp.xlsx"), "a workbook");
        officetest::writeBytes(lockPath(), lockLine(host));
        held = std::make_unique<QFile>(platform::accountPath("temp.xlsx"));
        ASSERT_TRUE(held->open(QIODevice::ReadOnly));
    }

    std::unique_ptr<orders::Frm_ChaXdata> window;
    std::unique_ptr<QFile> held;
};

TEST_F(OrderExportTest, ListedOrdersFillRowsFromNineOnWithoutTheKey)
{
    insertOrder(db(), order("2026-12-01 08:00:00", "张三", "100.50", "交易成功", "10"));
    insertOrder(db(), order("2026-12-02 09:30:00", "李四", "20.25", "交易关闭", ""));
    insertOrder(db(), order("2026-12-03 10:45:00", "王五", "0012", "等待买家付款", "5"));
    orders::Frm_ChaXdata& w = listAll();
    ASSERT_EQ(w.MSFGrid1->rows(), 4);
    w.XPButton1->click();

    EXPECT_TRUE(dialogs.messages.empty());
    const QString path = platform::accountPath("temp.xlsx");
    EXPECT_EQ(shown(), QStringList { path });
    const auto rows = sheetRows(path, 8, 12);
    EXPECT_EQ(rows[0].mid(0, 11), orders::orderExportHeadings()); // the template's row 8 stays
    // Amount and postage as the numbers a spreadsheet shows for them; the rest as the grid shows it.
    const QStringList numbers[] = { { "100.5", "10" }, { "20.25", "" }, { "12", "5" } };
    for (int i = 1; i <= 3; ++i) {
        QStringList expected;
        for (int col = 1; col <= 11; ++col)
            expected << w.MSFGrid1->textMatrix(i, col);
        expected[2] = numbers[i - 1][0];
        expected[4] = numbers[i - 1][1];
        expected << QString(); // column L: the key is not exported
        EXPECT_EQ(rows[size_t(i)], expected) << i;
    }
    EXPECT_EQ(rows[1].at(0), "2026-12-01 08:00:00");
    EXPECT_EQ(rows[3].at(8), "010-1234567"); // texts stay texts
    EXPECT_EQ(rows[4], QStringList(12, QString()));
}

TEST_F(OrderExportTest, TimesAreDatesAndAmountsAreNumbers)
{
    // The grid as the query fills it: the hidden key, then the eleven exported columns.
    report::FlexGridModel grid;
    grid.setCols(12);
    grid.setRows(4);
    grid.setRowTexts(1,
        { "1", "2026-12-01 08:00:00", "张三", "100.50", "交易成功", "10", "宝贝", "buyer", "pay@example.com",
            "010-1234567", "13800138000", "北京市" });
    grid.setRowTexts(2, { "2", "2026-02-30 10:45:00", "李四", "abc", "交易关闭", "" });
    grid.setRowTexts(3, { "3", "", "王五", "-3", "", "1e2" });
    orders::exportOrderGrid(grid);

    const auto workbook = office::Workbook::open(platform::accountPath("temp.xlsx"));
    const office::Sheet* sheet = workbook->sheet(orders::OrderExportSheetName);
    ASSERT_NE(sheet, nullptr);
    using office::CellKind;
    officetest::expectCells(*sheet,
        {
            { 9, 1, "2026-12-01 08:00:00", CellKind::Date },
            { 9, 2, "张三", CellKind::Text },
            { 9, 3, "100.5", CellKind::Number },
            { 9, 5, "10", CellKind::Number },
            { 9, 9, "010-1234567", CellKind::Text },
            { 9, 10, "13800138000", CellKind::Text }, // a mobile number is no amount
            { 10, 1, "2026-02-30 10:45:00", CellKind::Text }, // no such day: the text as it was
            { 10, 3, "abc", CellKind::Text }, // no number: the text as it was
            { 10, 5, "", CellKind::Empty },
            { 11, 1, "", CellKind::Empty },
            { 11, 3, "-3", CellKind::Number },
            { 11, 5, "100", CellKind::Number },
        });
}

// Amounts in every form the program reads as a number go in as that number, plain ones and the
// rest alike: blanks, signs, digit groups, a lone point, places beyond the fourth (rounded half to
// even), fourteen digits.
TEST_F(OrderExportTest, AmountsInEveryReadableFormAreTheirNumbers)
{
    const struct {
        const char* text;
        const char* number;
    } cases[] = {
        { "10.5", "10.5" },
        { "-0.5", "-0.5" },
        { "1,234.5", "1234.5" },
        { " 7.25 ", "7.25" },
        { "+8", "8" },
        { ".5", "0.5" },
        { "5.", "5" },
        { "12.34565", "12.3456" },
        { "99999999999999", "99999999999999" },
        { "0.0001", "0.0001" },
    };
    report::FlexGridModel grid;
    grid.setCols(12);
    grid.setRows(int(std::size(cases)) + 1);
    for (int i = 0; i < int(std::size(cases)); ++i)
        grid.setRowTexts(i + 1, { QString::number(i), "", "", QString::fromUtf8(cases[i].text) });
    orders::exportOrderGrid(grid);

    const auto workbook = office::Workbook::open(platform::accountPath("temp.xlsx"));
    const office::Sheet* sheet = workbook->sheet(orders::OrderExportSheetName);
    ASSERT_NE(sheet, nullptr);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        EXPECT_EQ(sheet->cellKind(9 + i, 3), office::CellKind::Number) << cases[i].text;
        EXPECT_EQ(sheet->cellText(9 + i, 3), QString::fromUtf8(cases[i].number)) << cases[i].text;
    }
}

// LibreOffice reads the working copy as a spreadsheet program would show it, and a sum over the
// amounts adds them up.
TEST_F(OrderExportTest, TheWorkingCopyOpensInLibreOfficeAndItsAmountsAddUp)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    insertOrder(db(), order("2026-12-01 08:00:00", "张三", "100.50", "交易成功", "10"));
    insertOrder(db(), order("2026-12-02 09:30:00", "李四", "20.25", "交易关闭", ""));
    orders::Frm_ChaXdata& w = listAll();
    w.XPButton1->click();
    ASSERT_TRUE(dialogs.messages.empty());

    // The working copy with sums under the amounts and the postage, as a user would type them.
    auto parts = officetest::readZip(platform::accountPath("temp.xlsx"));
    for (auto& [name, bytes] : parts) {
        if (name == QLatin1String("xl/worksheets/sheet1.xml"))
            bytes.replace("</sheetData>",
                R"(<row r="12"><c r="C12"><f>SUM(C9:C10)</f></c><c r="E12"><f>SUM(E9:E10)</f></c></row></sheetData>)");
    }
    officetest::writeZip(home() + QStringLiteral("/summed.xlsx"), parts);

    // A profile of its own, so the conversion neither needs nor touches the user's LibreOffice.
    const QString outDir = home() + QStringLiteral("/converted");
    const testsupport::OfficeRun convert = testsupport::runLibreOffice(home() + QStringLiteral("/lo-profile"),
        { QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"),
            QStringLiteral("--outdir"), outDir, home() + QStringLiteral("/summed.xlsx") },
        180000);
    ASSERT_TRUE(convert.finished);
    ASSERT_EQ(convert.exitCode, 0) << convert.output.toStdString();
    QFile csv(outDir + QStringLiteral("/summed.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << convert.output.toStdString();
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(QStringLiteral("\n"));
    ASSERT_GE(lines.size(), 12);
    auto cells = [&lines](int sheetRow) {
        QStringList fields = lines.at(sheetRow - 1).trimmed().split(QLatin1Char(','));
        for (QString& field : fields)
            field.remove(QLatin1Char('"'));
        return fields.mid(0, 11);
    };
    EXPECT_EQ(cells(8), orders::orderExportHeadings());
    const QStringList numbers[] = { { "100.5", "10" }, { "20.25", "" } };
    for (int i = 1; i <= 2; ++i) {
        QStringList expected;
        for (int col = 1; col <= 11; ++col)
            expected << w.MSFGrid1->textMatrix(i, col);
        expected[2] = numbers[i - 1][0];
        expected[4] = numbers[i - 1][1];
        EXPECT_EQ(cells(8 + i), expected) << i;
    }
    EXPECT_EQ(cells(12).mid(2, 3), (QStringList { "120.75", "", "10" }));
}

TEST_F(OrderExportTest, EachExportStartsFromAFreshCopyOfTheTemplate)
{
    for (int i = 0; i < 3; ++i)
        insertOrder(db(), order(QStringLiteral("2026-12-0%1 08:00:00").arg(i + 1), QStringLiteral("r%1").arg(i)));
    listAll().XPButton1->click();
    db::exec(db(), "DELETE FROM Basic_Khgl WHERE 收货人姓名 <> 'r0'");
    window->Comd_ChaX->click();
    window->XPButton1->click();

    const auto rows = sheetRows(platform::accountPath("temp.xlsx"), 9, 10);
    EXPECT_EQ(rows[0].at(1), "r0");
    EXPECT_EQ(rows[1], QStringList(12, QString()));
    EXPECT_EQ(shown().size(), 2);
}

TEST_F(OrderExportTest, AnEmptyGridExportsNothing)
{
    orders::Frm_ChaXdata& w = listAll();
    ASSERT_EQ(w.MSFGrid1->rows(), 1);
    w.XPButton1->click();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_FALSE(QFile::exists(platform::accountPath("temp.xlsx")));
}

TEST_F(OrderExportTest, FailuresAreReportedAsSourceAndDescription)
{
    insertOrder(db(), order("2026-12-01 08:00:00", "张三"));
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool showerAnswer;
        const char* expectedStart;
    };
    const Case cases[] = {
        { "the template is no workbook",
            [] {
                QFile file(platform::dataPath(orders::OrderExportTemplateName));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("not a workbook");
            },
            true, "Excel" },
        { "the working copy is open in a spreadsheet program", [this] { openInSpreadsheetProgram(thisHost()); }, true,
            "Excel“temp.xlsx”正在电子表格程序中打开，请先关闭它再导出" },
        { "no spreadsheet program opens it", [] {}, false, "Excel没有能打开" },
    };
    orders::Frm_ChaXdata& w = listAll();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(platform::dataPath(orders::OrderExportTemplateName));
        QFile::remove(lockPath());
        held.reset();
        dialogs.messages.clear();
        c.arrange();
        desktop.answers.clear();
        desktop.answer(c.showerAnswer);
        w.XPButton1->click();
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_TRUE(dialogs.messages[0].text.startsWith(QString::fromUtf8(c.expectedStart)))
            << dialogs.messages[0].text.toStdString();
        EXPECT_EQ(dialogs.messages[0].title, "提示");
        EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Exclamation);
        EXPECT_EQ(dialogs.messages[0].buttons, ui::Buttons::Ok);
    }
}

TEST_F(OrderExportTest, AnOpenWorkingCopyIsLeftAsItWas)
{
    insertOrder(db(), order("2026-12-01 08:00:00", "first"));
    listAll().XPButton1->click();
    openInSpreadsheetProgram(thisHost());
    insertOrder(db(), order("2026-12-02 08:00:00", "second"));
    window->Comd_ChaX->click();
    window->XPButton1->click();

    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The stand-in for the spreadsheet program lets go first: a file this process holds open is
    // one the readers refuse, as they refuse the database's.
    held.reset();
    const auto rows = sheetRows(platform::accountPath("temp.xlsx"), 9, 10);
    EXPECT_EQ(rows[0].at(1), "first");
    EXPECT_EQ(rows[1].at(1), "");
    EXPECT_TRUE(QFile::exists(lockPath()));
}

// A lock that LibreOffice left behind when it ended without closing the workbook must not refuse
// every later export: it names this machine, and no program here holds the workbook any more.
TEST_F(OrderExportTest, ALockLeftBehindIsRemovedAndTheExportGoesOn)
{
    insertOrder(db(), order("2026-12-01 08:00:00", "first"));
    listAll();
    const struct {
        const char* name;
        QByteArray lock;
        bool workbookHeld;
        bool refused;
    } cases[] = {
        { "left behind on this machine", lockLine(thisHost()), false, false },
        { "left behind without a line", "", false, false },
        { "held on this machine", lockLine(thisHost()), true, true },
        { "on another machine", lockLine("elsewhere"), false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        desktop.requests.clear();
        held.reset();
        QFile::remove(platform::accountPath("temp.xlsx"));
        officetest::writeBytes(platform::accountPath("temp.xlsx"), "the older copy");
        officetest::writeBytes(lockPath(), c.lock);
        if (c.workbookHeld) {
            held = std::make_unique<QFile>(platform::accountPath("temp.xlsx"));
            ASSERT_TRUE(held->open(QIODevice::ReadOnly));
        }
        window->XPButton1->click();

        EXPECT_EQ(dialogs.messages.size(), c.refused ? 1u : 0u);
        EXPECT_EQ(QFile::exists(lockPath()), c.refused);
        EXPECT_EQ(shown().size(), c.refused ? 0 : 1);
        EXPECT_EQ(officetest::readBytes(platform::accountPath("temp.xlsx")) == "the older copy", c.refused);
    }
}

// The real thing: LibreOffice showing the working copy keeps the export out until it ends; when it
// ends without closing (killed), its lock stays behind and the next export removes it.
TEST_F(OrderExportTest, ARunningLibreOfficeKeepsTheExportOutUntilItEnds)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    const QString program
        = QFileInfo(QFileInfo(soffice).canonicalFilePath()).absolutePath() + QStringLiteral("/soffice.bin");
    insertOrder(db(), order("2026-12-01 08:00:00", "first"));
    listAll().XPButton1->click();
    ASSERT_TRUE(dialogs.messages.empty());

    // LibreOffice itself, not its launcher, so that killing it is a crash. On a fresh profile it
    // first sets the profile up and ends asking to be started again (exit code 81); the run's warm
    // profile spares that where it could be made.
    testsupport::copyWarmOfficeProfile(home() + QStringLiteral("/lo-profile"));
    QProcess libreOffice;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SAL_ENABLE_FILE_LOCKING"), QStringLiteral("1"));
    libreOffice.setProcessEnvironment(environment);
    const QStringList arguments { QStringLiteral("-env:UserInstallation=")
            + QUrl::fromLocalFile(home() + QStringLiteral("/lo-profile")).toString(),
        QStringLiteral("--headless"), QStringLiteral("--norestore"), platform::accountPath("temp.xlsx") };
    QElapsedTimer waited;
    waited.start();
    for (int start = 0; start < 2 && !QFile::exists(lockPath()); ++start) {
        testsupport::startInOwnGroup(libreOffice, program, arguments);
        ASSERT_TRUE(libreOffice.waitForStarted());
        bool ended = false;
        while (!(QFile::exists(lockPath()) && office::isFileOpenByAnyProcess(platform::accountPath("temp.xlsx")))
            && waited.elapsed() < 120000 && !ended)
            ended = libreOffice.waitForFinished(200);
        if (!ended)
            break;
    }
    ASSERT_TRUE(QFile::exists(lockPath())) << "LibreOffice did not open the working copy";

    insertOrder(db(), order("2026-12-02 08:00:00", "second"));
    window->Comd_ChaX->click();
    window->XPButton1->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Excel“temp.xlsx”正在电子表格程序中打开，请先关闭它再导出");
    EXPECT_EQ(sheetRows(platform::accountPath("temp.xlsx"), 10, 10)[0].at(1), "");

    // The helpers LibreOffice starts (its signature check's) hold the file too: all of them go.
    testsupport::endProcessGroup(libreOffice);
    QElapsedTimer released;
    released.start();
    while (office::isFileOpenByAnyProcess(platform::accountPath("temp.xlsx")) && released.elapsed() < 30000)
        QThread::msleep(50);
    ASSERT_FALSE(office::isFileOpenByAnyProcess(platform::accountPath("temp.xlsx")));
    ASSERT_TRUE(QFile::exists(lockPath())); // left behind
    dialogs.messages.clear();
    window->XPButton1->click();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_FALSE(QFile::exists(lockPath()));
    EXPECT_EQ(sheetRows(platform::accountPath("temp.xlsx"), 10, 10)[0].at(1), "second");
}

} // namespace
