// A legacy .xls whose formulas want calculating is handed to LibreOffice as the program read it,
// its formulas turned from their tokens into text, wherever every formula of it is turned in full;
// a workbook holding one the program does not turn is handed as the file, as before.
#include "platform/import/OpenedForImport.h"
#include "platform/libreoffice/SandboxedCalculation.h"
#include "platform/office/OfficeTestFiles.h"
#include "platform/office/XlsTestFiles.h"
#include "support/CalculationScript.h"
#include "support/LibreOfficeFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>
#include <variant>

namespace {

using office::CellKind;
using namespace officetest::biff;

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int value : values)
        out += char(value);
    return out;
}

// Tokens of a formula: a reference (relative or not), a shared formula's reference counted from
// its cell, a 3D reference through EXTERNSHEET entry `sheets`, texts, numbers and functions.
QByteArray ref(int row, int column, bool relative = true)
{
    return bytes({ 0x44 }) + u16(quint16(row)) + u16(quint16(column | (relative ? 0xC000 : 0)));
}
QByteArray refN(int rowOffset, int columnOffset)
{
    return bytes({ 0x4C }) + u16(quint16(rowOffset)) + u16(quint16((columnOffset & 0xFF) | 0xC000));
}
QByteArray ref3d(int sheets, int row, int column)
{
    return bytes({ 0x5A }) + u16(quint16(sheets)) + u16(quint16(row)) + u16(quint16(column | 0xC000));
}
QByteArray str(const QString& text) { return bytes({ 0x17, int(text.size()), 1 }) + wide(text); }
QByteArray integer(int value) { return bytes({ 0x1E }) + u16(quint16(value)); }
QByteArray func(int id) { return bytes({ 0x41 }) + u16(quint16(id)); }
QByteArray funcVar(int count, int id) { return bytes({ 0x42, count }) + u16(quint16(id)); }
QByteArray attr(int kind, int data) { return bytes({ 0x19, kind }) + u16(quint16(data)); }
// IF(condition, then, otherwise) with the jumps a spreadsheet writes.
QByteArray ifTokens(const QByteArray& condition, const QByteArray& then, const QByteArray& otherwise)
{
    return condition + attr(0x02, then.size() + 4) + then + attr(0x08, otherwise.size() + 4 + 3) + otherwise
        + attr(0x08, 3) + funcVar(3, 1);
}

// A formula cell as xlwt writes it: an empty result in place of one, then its tokens (and the
// array constants after them); `flags` 8 marks one of a shared formula.
QByteArray formula(int row, int column, const QByteArray& tokens, const QByteArray& constants = {}, quint16 flags = 0)
{
    const QByteArray emptyResult = QByteArray(1, '\3') + QByteArray(5, '\0') + "\xFF\xFF";
    return record(0x0006,
        cellHead(row, column) + emptyResult + u16(flags) + u32(0) + u16(quint16(tokens.size())) + tokens + constants);
}
QByteArray truth(int row, int column, bool value)
{
    return record(0x0205, cellHead(row, column) + QByteArray(1, char(value)) + '\0');
}
QByteArray error(int row, int column, quint8 code) { return record(0x0205, cellHead(row, column) + char(code) + '\1'); }

// The workbook's own sheets (SUPBOOK) and EXTERNSHEET entry 0 naming the second sheet; with
// `link`, entry 1 names a sheet of another workbook.
QByteArray references(bool link)
{
    if (!link)
        return record(0x01AE, u16(2) + u16(0x0401)) + record(0x0017, u16(1) + u16(0) + u16(1) + u16(1));
    return record(0x01AE, u16(2) + u16(0x0401))
        + record(0x01AE, u16(1) + u16(5) + QByteArray("\0a.xls", 6) + u16(2) + QByteArray("\0S1", 3))
        + record(0x0017, u16(2) + u16(0) + u16(1) + u16(1) + u16(1) + u16(0) + u16(0));
}

// An order in 订单: T001 paid (D2 TRUE), 12 at 128.5; T002 not paid, 3 at 10, its note #N/A
// (F3); 备注 表!B1 says 加急. Column H reads them, I2:I3 is one shared formula; `more` adds cells,
// `link` a reference to another workbook for them, `globals` records to the workbook's globals.
QByteArray orderWorkbook(const QByteArray& more = {}, bool link = false, const QByteArray& globals = {})
{
    const QByteArray cells = label(0, 0, QStringLiteral("单号")) + label(0, 3, QStringLiteral("已付"))
        + label(1, 0, QStringLiteral("T001")) + number(1, 2, 12) + truth(1, 3, true) + number(1, 4, 128.5)
        + formula(1, 7, ref(1, 3))
        // I2:I3: =IF(D2,C2*E2,0), counted from each cell.
        + formula(1, 8, bytes({ 0x01 }) + u16(1) + u16(8), {}, 8)
        + record(
            0x04BC,
            u16(1) + u16(2) + bytes({ 8, 8, 0, 2 }) +
                [] {
                    const QByteArray tokens
                        = ifTokens(refN(0, -5), refN(0, -6) + refN(0, -4) + bytes({ 0x05 }), integer(0));
                    return u16(quint16(tokens.size())) + tokens;
                }())
        + label(2, 0, QStringLiteral("T002")) + number(2, 2, 3) + truth(2, 3, false) + number(2, 4, 10)
        + error(2, 5, 0x2A)
        + formula(2, 7, ifTokens(ref(1, 3), str(QStringLiteral("已付")), str(QStringLiteral("未付"))))
        + formula(2, 8, bytes({ 0x01 }) + u16(1) + u16(8), {}, 8)
        + formula(3, 7, ifTokens(ref(2, 5) + func(2), str(QStringLiteral("缺")), ref(2, 5)))
        + formula(4, 7, ref3d(0, 0, 1)) + more;
    return compoundFile(workbookStream(references(link) + globals,
        { { QStringLiteral("订单"), 0, cells },
            { QStringLiteral("备注 表"), 0, label(0, 1, QStringLiteral("加急")) } }));
}

// What the spreadsheet program shows for the formulas: its results of the same formulas typed into
// an order of these values (a truth value read as itself, an IF on it taking its branch, ISNA of
// #N/A true, the shared formula counted from each of its cells, another sheet's text).
const officetest::ExpectedCell ExcelResults[] = {
    { 2, 8, "TRUE", CellKind::Boolean }, // LibreOffice reading the file: 1
    { 3, 8, "已付", CellKind::Text },
    { 4, 8, "缺", CellKind::Text },
    { 5, 8, "加急", CellKind::Text },
    { 2, 9, "1542", CellKind::Number },
    { 3, 9, "0", CellKind::Number },
};

class CalculatedXlsFormulasTest : public ::testing::Test {
protected:
    QString write(const QByteArray& file)
    {
        const QString name = m_dir.filePath(QStringLiteral("订单.xls"));
        officetest::writeBytes(name, file);
        return name;
    }
    QTemporaryDir m_dir;
};

struct HandedCase {
    const char* name;
    QByteArray more; // a cell in J2
    bool asRead; // handed as the program read it
    bool link = false; // the workbook names another workbook's sheet
    QByteArray globals = {}; // more records of the globals
};

void PrintTo(const HandedCase& c, std::ostream* out) { *out << c.name; }

// Cell format 1, whose number format is `code`.
QByteArray numberFormat(const QString& code) { return format(164, code) + cellFormat(0) + cellFormat(164); }

// SUM({1,2,3}): an array constant, its values after the tokens.
const QByteArray ArraySum = bytes({ 0x60 }) + QByteArray(7, '\0') + attr(0x10, 0);
const QByteArray ArrayValues
    = bytes({ 2, 0, 0 }) + bytes({ 1 }) + f64(1) + bytes({ 1 }) + f64(2) + bytes({ 1 }) + f64(3);

const HandedCase HandedCases[] = {
    { "EveryFormulaTurned", formula(1, 9, integer(1) + ref(1, 2) + bytes({ 0x03 })), true },
    { "ArrayConstant", formula(1, 9, ArraySum, ArrayValues), false },
    { "Name", formula(1, 9, bytes({ 0x43, 1, 0, 0, 0 })), false },
    { "ArrayFormula",
        formula(1, 9, bytes({ 0x01 }) + u16(1) + u16(9))
            + record(0x0221, u16(1) + u16(1) + bytes({ 9, 9 }) + u16(0) + u32(0) + u16(3) + integer(1)),
        false },
    { "OtherWorkbook", formula(1, 9, ref3d(1, 0, 0)), false, true },
    { "UnknownFunction", formula(1, 9, func(54)), false },
    // A clock read as the text it shows, not as its value: the file holds the value.
    { "DateAndTime", number(1, 9, 45000.5, 1), true, false, numberFormat(QStringLiteral("yyyy-mm-dd hh:mm:ss")) },
    { "TimeOfDay", number(1, 9, 0.5, 1), true, false, numberFormat(QStringLiteral("hh:mm:ss")) },
    { "TimeOfDayOfADate", number(1, 9, 45000.5, 1), false, false, numberFormat(QStringLiteral("hh:mm:ss")) },
    { "TwelveHourClock", number(1, 9, 0.5, 1), false, false, numberFormat(QStringLiteral("h:mm AM/PM")) },
    { "Duration", number(1, 9, 1.5, 1), false, false, numberFormat(QStringLiteral("[h]:mm:ss")) },
};

class XlsHandedWorkbookTest : public CalculatedXlsFormulasTest, public ::testing::WithParamInterface<HandedCase> { };

TEST_P(XlsHandedWorkbookTest, IsTheProgramsReadingWhereEveryFormulaIsTurned)
{
    const HandedCase& c = GetParam();
    const QString file = write(orderWorkbook(c.more, c.link, c.globals));
    testsupport::CalculationScript calculation;
    QByteArray handedSheet;
    calculation.answer
        = [&handedSheet, &c](const testsupport::CalculationScript::Request& request, const std::atomic_bool&) {
              if (c.asRead)
                  handedSheet = officetest::zipEntry(request.handedIn, QStringLiteral("xl/worksheets/sheet1.xml"));
              return office::CalculationOutcome { office::CalculationOutcome::End::Failed, {} };
          };
    importtest::openForImport(file, QStringLiteral("订单"));
    ASSERT_EQ(calculation.requests.size(), 1u);
    const QString handed = calculation.requests.front().workbook;
    EXPECT_EQ(QFileInfo(handed).dir().dirName(), QLatin1String(c.asRead ? "reading" : "file")) << handed.toStdString();
    if (c.asRead) {
        for (const char* cell :
            { R"(<c r="D2" t="b"><v>1</v></c>)", R"(<c r="H2"><f>D2</f></c>)", R"(<c r="I2"><f>IF(D2,C2*E2,0)</f></c>)",
                R"(<c r="I3"><f>IF(D3,C3*E3,0)</f></c>)", R"(<c r="H5"><f>'备注 表'!B1</f></c>)" })
            EXPECT_TRUE(handedSheet.contains(cell)) << cell << "\n" << handedSheet.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Formulas, XlsHandedWorkbookTest, ::testing::ValuesIn(HandedCases),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// The same workbooks through the real LibreOffice, in a data folder of the test's own.
class CalculatedXlsFormulasLibreOfficeTest : public testsupport::WithLibreOffice<CalculatedXlsFormulasTest> { };

// The order's formulas give what the spreadsheet program gives.
TEST_F(CalculatedXlsFormulasLibreOfficeTest, FormulasReadTheCellsAsTheSpreadsheetShowsThem)
{
    const QString file = write(orderWorkbook());
    const auto opened = importtest::openForImport(file, QStringLiteral("订单"));
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<office::Workbook>>(opened))
        << std::get<QString>(opened).toStdString();
    const office::Sheet& sheet = *std::get<std::unique_ptr<office::Workbook>>(opened)->sheet(QStringLiteral("订单"));
    for (const officetest::ExpectedCell& cell : ExcelResults) {
        SCOPED_TRACE(cell.text);
        EXPECT_EQ(sheet.cellText(cell.row, cell.column), QString::fromUtf8(cell.text));
        EXPECT_EQ(sheet.cellKind(cell.row, cell.column), cell.kind);
    }
}

// A workbook holding a formula the program does not turn (an array constant) is calculated from
// the file, as LibreOffice reads it: the formula's result is LibreOffice's.
TEST_F(CalculatedXlsFormulasLibreOfficeTest, AFormulaNotTurnedIsCalculatedFromTheFile)
{
    const QString file = write(orderWorkbook(formula(1, 9, ArraySum, ArrayValues)));
    const auto opened = importtest::openForImport(file, QStringLiteral("订单"));
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<office::Workbook>>(opened))
        << std::get<QString>(opened).toStdString();
    const office::Sheet& sheet = *std::get<std::unique_ptr<office::Workbook>>(opened)->sheet(QStringLiteral("订单"));
    EXPECT_EQ(sheet.cellText(2, 10), QStringLiteral("6"));
    EXPECT_EQ(sheet.cellText(3, 8), QStringLiteral("已付"));
}

// A workbook counting its dates from 1904: a date's number is its day in that count (1904-01-02 is
// 1, as the spreadsheet program gives it), and a date result its day.
TEST_F(CalculatedXlsFormulasLibreOfficeTest, A1904WorkbooksResultsAreItsDays)
{
    // A1 a date; B1 =A1*1; C1 =A1+1, shown as a date.
    const QByteArray plusOne = ref(0, 0) + integer(1) + bytes({ 0x03 });
    const QByteArray cells = number(0, 0, 1, 1) + formula(0, 1, ref(0, 0) + integer(1) + bytes({ 0x05 }))
        + record(0x0006,
            cellHead(0, 2, 1) + QByteArray(1, '\3') + QByteArray(5, '\0') + "\xFF\xFF" + u16(0) + u32(0)
                + u16(quint16(plusOne.size())) + plusOne);
    const QString file
        = write(compoundFile(workbookStream(record(0x0022, u16(1)) + numberFormat(QStringLiteral("yyyy-mm-dd")),
            { { QStringLiteral("订单"), 0, cells } })));
    const auto opened = importtest::openForImport(file, QStringLiteral("订单"));
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<office::Workbook>>(opened))
        << std::get<QString>(opened).toStdString();
    officetest::expectCells(*std::get<std::unique_ptr<office::Workbook>>(opened)->sheet(QStringLiteral("订单")),
        { { 1, 1, "1904-01-02", CellKind::Date }, { 1, 2, "1", CellKind::Number },
            { 1, 3, "1904-01-03", CellKind::Date } });
}

} // namespace
