// Workbooks whose formulas have no results in the file: told apart when read, calculated by a
// LibreOffice sealed off for the calculation, refused by name where that cannot be done.
#include "platform/import/CalculatedWorkbook.h"
#include "platform/office/OfficeTestFiles.h"
#include "platform/office/SandboxedCalculation.h"
#include "platform/ui/Progress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

using office::UncalculatedFormulas;

// The cells of an order sheet: price, quantity and the amount as a formula.
QByteArray orderRow(int row, const QByteArray& amountCell)
{
    const QByteArray r = QByteArray::number(row);
    return "<row r=\"" + r + "\"><c r=\"C" + r + "\"><v>12.5</v></c><c r=\"D" + r + "\"><v>2</v></c>" + amountCell
        + "</row>";
}

class CalculatedWorkbookTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

// What the reader counts as a formula without a result it can show.
TEST_F(CalculatedWorkbookTest, FormulasWithoutStoredResultsAreCountedAndTheFirstNamed)
{
    const QByteArray CalculateOnLoad = R"(<calcPr calcId="124519" fullCalcOnLoad="1"/>)";
    struct Case {
        const char* name;
        QByteArray amountCell; // E2
        QByteArray workbookPr;
        qsizetype count;
    };
    const Case cases[] = {
        { "no value at all", "<c r=\"E2\"><f>C2*D2</f></c>", {}, 1 },
        // As python3-openpyxl writes every formula.
        { "an empty value", "<c r=\"E2\"><f>C2*D2</f><v></v></c>", {}, 1 },
        { "a stored result", "<c r=\"E2\"><f>C2*D2</f><v>25</v></c>", {}, 0 },
        // A formula whose result is the empty text: a result all the same.
        { "an empty text result", "<c r=\"E2\" t=\"str\"><f>\"\"</f><v></v></c>", {}, 0 },
        { "a shared formula's stored result", "<c r=\"E2\"><f t=\"shared\" si=\"0\"/><v>25</v></c>", {}, 0 },
        // As python3-xlsxwriter writes them: a 0 in place of each result, and the request to
        // calculate on opening.
        { "a placeholder 0 in a workbook calculated on opening", "<c r=\"E2\"><f>C2*D2</f><v>0</v></c>",
            CalculateOnLoad, 1 },
        { "no formula in a workbook calculated on opening", "<c r=\"E2\"><v>25</v></c>", CalculateOnLoad, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("one.xlsx"));
        officetest::writeZip(file, officetest::minimalXlsx(orderRow(2, c.amountCell), {}, {}, c.workbookPr));
        const auto workbook = office::Workbook::open(file);
        const UncalculatedFormulas formulas = workbook->uncalculatedFormulas();
        EXPECT_EQ(formulas.count, c.count);
        EXPECT_EQ(formulas.cells, c.count ? QStringList { QStringLiteral("Data!E2") } : QStringList());
    }

    QByteArray rows;
    for (int row = 2; row <= 13; ++row)
        rows += orderRow(row, "<c r=\"E" + QByteArray::number(row) + "\"><f>C1*D1</f></c>");
    officetest::writeZip(path(QStringLiteral("many.xlsx")), officetest::minimalXlsx(rows));
    const UncalculatedFormulas many = office::Workbook::open(path(QStringLiteral("many.xlsx")))->uncalculatedFormulas();
    EXPECT_EQ(many.count, 12);
    ASSERT_EQ(many.cells.size(), UncalculatedFormulas::MostNamed);
    EXPECT_EQ(many.cells.front(), QStringLiteral("Data!E2"));
    EXPECT_EQ(many.cells.back(), QStringLiteral("Data!E11"));
}

// A formula's text result is read whole however long, up to what a cell holds; past that the
// file is refused, naming the cell.
TEST_F(CalculatedWorkbookTest, ALongFormulaTextResultIsReadWholeOrRefused)
{
    for (const int length : { 8193, 9000 * 3, 32767 }) {
        const QString text = QString(length, QChar(0x957F));
        const QString file = path(QStringLiteral("long.xlsx"));
        officetest::writeZip(file,
            officetest::minimalXlsx(R"(<row r="1"><c r="A1" t="str"><f>REPT("长",)" + QByteArray::number(length)
                + ")</f><v>" + text.toUtf8() + "</v></c></row>"));
        const auto workbook = office::Workbook::open(file);
        const office::Sheet& sheet = *workbook->sheet(QStringLiteral("Data"));
        EXPECT_EQ(sheet.cellText(1, 1), text) << length;
        EXPECT_EQ(sheet.cellKind(1, 1), office::CellKind::Text) << length;
        EXPECT_TRUE(workbook->uncalculatedFormulas().isEmpty()) << length;
    }
    const QString file = path(QStringLiteral("longer.xlsx"));
    officetest::writeZip(file,
        officetest::minimalXlsx(
            R"(<row r="1"><c r="A1" t="str"><f>REPT("x",32768)</f><v>)" + QByteArray(32768, 'x') + "</v></c></row>"));
    const QString message = officetest::refusal(file);
    EXPECT_TRUE(message.startsWith(QStringLiteral("文件已损坏，无法读取：") + file)) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("工作表“Data”（xl/worksheets/sheet1.xml） 单元格A1")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("文字超过32767个字符"))) << message.toStdString();
}

// Where LibreOffice cannot calculate, the workbook is refused naming its cells; a workbook whose
// results are all in the file never reaches LibreOffice.
TEST_F(CalculatedWorkbookTest, WhereTheFormulasCannotBeCalculatedTheWorkbookIsRefusedNamingThem)
{
    ui::ProgressScript progressScript;
    QObject context;
    struct Case {
        const char* name;
        QByteArray rows;
        bool reachesOffice;
        const char* cells; // as the refusal names them; none when the workbook opens
    };
    QByteArray many;
    for (int row = 2; row <= 12; ++row)
        many += orderRow(row, "<c r=\"E" + QByteArray::number(row) + "\"><f>C1*D1</f></c>");
    const Case cases[] = {
        { "results stored", orderRow(2, "<c r=\"E2\"><f>C2*D2</f><v>25</v></c>"), false, "" },
        { "one without a result", orderRow(2, "<c r=\"E2\"><f>C2*D2</f><v></v></c>"), true, "Data!E2" },
        { "eleven without", many, true,
            "Data!E2、Data!E3、Data!E4、Data!E5、Data!E6、Data!E7、Data!E8、Data!E9、Data!E10、Data!E11等11个单元格" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        office::CalculationScript calculation;
        const QString file = path(QStringLiteral("orders.xlsx"));
        officetest::writeZip(file, officetest::minimalXlsx(c.rows));
        QString refused;
        try {
            ui::Progress progress(nullptr, QStringLiteral("打开Excel文件"), QString());
            const auto opened = imports::openCalculatedWorkbook(progress, file, &context);
            ASSERT_TRUE(opened.has_value());
            EXPECT_EQ((*opened)->sheet(QStringLiteral("Data"))->cellText(2, 5), QStringLiteral("25"));
        } catch (const office::WorkbookError& error) {
            refused = error.message();
        }
        ASSERT_EQ(calculation.requests.size(), c.reachesOffice ? 1u : 0u);
        if (!c.reachesOffice) {
            EXPECT_TRUE(refused.isEmpty()) << refused.toStdString();
            continue;
        }
        EXPECT_EQ(calculation.requests.front().workbook, file);
        EXPECT_EQ(refused,
            QStringLiteral("%1：单元格%2是公式，文件中没有计算结果，无法用 LibreOffice 计算（scripted failure）。"
                           "请在电子表格程序中打开并保存这个文件后再读取")
                .arg(file, QString::fromUtf8(c.cells)));
    }
}

// Order sheets as other programs write them, read as LibreOffice shows them: the oracle is
// LibreOffice's own csv export of the same file, with recalculation on load, in a profile of the
// test's own. python3-openpyxl stores no results; python3-xlsxwriter stores 0 and asks to be
// calculated on opening; LibreOffice stores its results.
struct FormulaWriter {
    const char* name;
    const char* script; // writes sys.argv[1]; empty: LibreOffice saves the openpyxl workbook
};

void PrintTo(const FormulaWriter& writer, std::ostream* out) { *out << writer.name; }

// An order sheet: amounts as products, a text put together, a sum, and a text result of 27 KB.
const char* const OpenpyxlScript = R"py(
import sys, openpyxl
wb = openpyxl.Workbook(); ws = wb.active; ws.title = "订单"
ws.append(["订单号", "名称", "单价", "数量", "金额", "说明"])
ws.append(["S1", "螺丝", 12.5, 2, "=C2*D2", "=A2&\"-\"&B2"])
ws.append(["S2", "垫片", 0.1, 3, "=C3*D3", "=REPT(\"长\",9000)"])
ws.append(["合计", None, None, "=SUM(D2:D3)", "=SUM(E2:E3)", None])
wb.save(sys.argv[1])
)py";

const char* const XlsxwriterScript = R"py(
import sys, xlsxwriter
wb = xlsxwriter.Workbook(sys.argv[1]); ws = wb.add_worksheet("订单")
ws.write_row(0, 0, ["订单号", "名称", "单价", "数量", "金额", "说明"])
ws.write_row(1, 0, ["S1", "螺丝", 12.5, 2]); ws.write_formula(1, 4, "=C2*D2"); ws.write_formula(1, 5, "=A2&\"-\"&B2")
ws.write_row(2, 0, ["S2", "垫片", 0.1, 3]); ws.write_formula(2, 4, "=C3*D3"); ws.write_formula(2, 5, "=REPT(\"长\",9000)")
ws.write(3, 0, "合计"); ws.write_formula(3, 3, "=SUM(D2:D3)"); ws.write_formula(3, 4, "=SUM(E2:E3)")
wb.close()
)py";

class FormulasCalculatedByLibreOfficeTest : public CalculatedWorkbookTest,
                                            public ::testing::WithParamInterface<FormulaWriter> {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
            GTEST_SKIP() << "LibreOffice is not installed";
        ASSERT_TRUE(m_home.isValid());
        qputenv("QUORVELLA_HOME", m_home.path().toUtf8());
    }
    void TearDown() override { qunsetenv("QUORVELLA_HOME"); }

    static bool runPython(const QString& script, const QString& file)
    {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), { QStringLiteral("-c"), script, file });
        if (!python.waitForFinished(60000) || python.exitCode() != 0) {
            ADD_FAILURE() << "python3 failed: " << python.readAllStandardError().toStdString();
            return false;
        }
        return true;
    }

    // Runs soffice on `input` in `profile` with the given arguments.
    static bool soffice(const QString& profile, const QStringList& arguments)
    {
        QProcess process;
        process.start(QStandardPaths::findExecutable(QStringLiteral("soffice")),
            QStringList { QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                QStringLiteral("--headless") }
                + arguments);
        if (!process.waitForFinished(240000) || process.exitCode() != 0) {
            ADD_FAILURE() << "soffice failed: " << process.readAll().toStdString();
            return false;
        }
        return true;
    }

    // LibreOffice's reading of `file`: a profile that recalculates every workbook it loads, and its
    // csv export, read by Python's csv module.
    QList<QStringList> oracleRows(const QString& file)
    {
        const QString profile = path(QStringLiteral("oracle-profile"));
        const QString settings = profile + QStringLiteral("/user/registrymodifications.xcu");
        QDir().mkpath(profile + QStringLiteral("/user"));
        QFile xcu(settings);
        if (!xcu.open(QIODevice::WriteOnly)) {
            ADD_FAILURE() << "cannot write " << settings.toStdString();
            return {};
        }
        xcu.write(
            R"(<?xml version="1.0" encoding="UTF-8"?>)"
            R"(<oor:items xmlns:oor="http://openoffice.org/2001/registry" )"
            R"(xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)"
            R"(<item oor:path="/org.openoffice.Office.Calc/Formula/Load">)"
            R"(<prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>)"
            R"(</oor:items>)");
        xcu.close();
        const QString out = path(QStringLiteral("oracle"));
        if (!soffice(profile,
                { QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                    QStringLiteral("--outdir"), out, file }))
            return {};
        return officetest::csvRowsByPython(QDir(out).entryInfoList(QDir::Files).value(0).filePath());
    }

    QTemporaryDir m_home;
};

TEST_P(FormulasCalculatedByLibreOfficeTest, ReadsTheValuesLibreOfficeShows)
{
    const FormulaWriter& writer = GetParam();
    const QString file = path(QStringLiteral("订单.xlsx"));
    if (*writer.script) {
        ASSERT_TRUE(runPython(QString::fromUtf8(writer.script), file));
    } else {
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("written")));
        const QString written = path(QStringLiteral("written/订单.xlsx"));
        ASSERT_TRUE(runPython(QString::fromUtf8(OpenpyxlScript), written));
        ASSERT_TRUE(soffice(path(QStringLiteral("writer-profile")),
            { QStringLiteral("--convert-to"), QStringLiteral("xlsx"), QStringLiteral("--outdir"), m_dir.path(),
                written }));
    }
    const UncalculatedFormulas asWritten = office::Workbook::open(file)->uncalculatedFormulas();
    // LibreOffice's own file holds its results; the others hold none worth reading.
    EXPECT_EQ(asWritten.count, *writer.script ? 6 : 0);

    ui::ProgressScript progressScript;
    QObject context;
    ui::Progress progress(nullptr, QStringLiteral("打开Excel文件"), QString());
    const auto opened = imports::openCalculatedWorkbook(progress, file, &context);
    ASSERT_TRUE(opened.has_value());
    const office::Sheet& sheet = *(*opened)->sheet(QStringLiteral("订单"));

    const QList<QStringList> expected = oracleRows(file);
    ASSERT_EQ(expected.size(), 4);
    // The amounts, as a check on the oracle itself.
    EXPECT_EQ(expected[1].value(4), QStringLiteral("25"));
    EXPECT_EQ(expected[3].value(4), QStringLiteral("25.3"));
    EXPECT_EQ(expected[2].value(5), QString(9000, QChar(0x957F)));
    QStringList differences;
    for (int row = 1; row <= int(expected.size()); ++row) {
        for (int column = 1; column <= int(expected[row - 1].size()); ++column) {
            const QString want = expected[row - 1].value(column - 1);
            const QString got = sheet.cellText(row, column);
            if (got != want)
                differences << QStringLiteral("%1%2: \"%3\" instead of \"%4\"")
                                   .arg(office::columnLetters(column))
                                   .arg(row)
                                   .arg(got.left(40), want.left(40));
        }
    }
    EXPECT_TRUE(differences.isEmpty()) << differences.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Writers, FormulasCalculatedByLibreOfficeTest,
    ::testing::Values(FormulaWriter { "Openpyxl", OpenpyxlScript }, FormulaWriter { "Xlsxwriter", XlsxwriterScript },
        FormulaWriter { "LibreOffice", "" }),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
