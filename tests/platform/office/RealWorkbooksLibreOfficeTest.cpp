// Every workbook on this machine that another program wrote, read by the program and by
// LibreOffice, cell by cell: the test fixtures written by spreadsheet programs and libraries, the
// real files kept beside the checkout (shared/real-files) and the spreadsheets installed Debian
// packages ship as examples. LibreOffice reads them all in one run, saving each as an .xlsx, which
// the program's own .xlsx reader reads back: every value it shows must be the value the program
// read from the file itself, but for the few kinds of difference in the table below, each of them
// the program right and LibreOffice not, or the program leaving the cell to be calculated. The
// counts, agreeing and differing by kind, are printed for the record.

#include "OfficeTestFiles.h"
#include "platform/office/Workbook.h"
#include "support/LibreOfficeFixture.h"
#include "support/LibreOfficeRun.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <vector>

using office::CellKind;
using office::Workbook;
using office::WorkbookError;

namespace {

// The kinds of difference between the program's reading and LibreOffice's that are explained,
// each the program showing what the file holds and a spreadsheet program shows.
enum class Difference {
    EarlyDate,
    Recalculated,
    Uncalculated,
    TruthValue,
    EmptyText,
    CodePage,
    LastDigit,
    XmlWorkbook,
};

const char* reason(Difference difference)
{
    switch (difference) {
    case Difference::EarlyDate:
        return "a day of January or February 1900, which Excel counts from a 1900-01-00 and over a 1900-02-29 "
               "that never was, LibreOffice from 1899-12-30";
    case Difference::Recalculated:
        return "a formula's result as the file stores it, which LibreOffice calculates again on opening";
    case Difference::Uncalculated:
        return "a formula without a stored result, which the import has LibreOffice calculate";
    case Difference::TruthValue:
        return "a truth value, which LibreOffice keeps as the number 1 or 0 under a format showing TRUE or FALSE";
    case Difference::EmptyText:
        return "an empty text, which LibreOffice saves as an empty cell";
    case Difference::CodePage:
        return "an Excel 95 text in its code page (GBK), which LibreOffice reads in another";
    case Difference::LastDigit:
        return "a number LibreOffice reads from the file's decimals a little off, in the last of 15 digits";
    case Difference::XmlWorkbook:
        return "a cell of an XML workbook (2003), whose truth values and errors LibreOffice drops and whose "
               "styles' number formats it takes for dates and times";
    }
    return "";
}

// The cells of each sheet of LibreOffice's .xlsx that hold a formula, in the order of its sheets.
std::vector<QSet<QString>> formulaCells(const QString& xlsx)
{
    std::vector<QSet<QString>> sheets;
    for (int n = 1;; ++n) {
        const QByteArray part = officetest::zipEntry(xlsx, QStringLiteral("xl/worksheets/sheet%1.xml").arg(n));
        if (part.isEmpty())
            return sheets;
        QSet<QString>& cells = sheets.emplace_back();
        QXmlStreamReader xml(part);
        QString cell;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("c"))
                cell = xml.attributes().value(QLatin1String("r")).toString();
            else if (xml.name() == QLatin1String("f"))
                cells.insert(cell);
        }
    }
}

// The kind of an unlike pair of cells that is explained, if it is: `formula` when LibreOffice's
// copy holds a formula there, `uncalculated` when the program found the cell's formula without a
// result, `gbk` for the Excel 95 fixture whose code page record names GBK, `xmlWorkbook` for an
// XML workbook of the 2003 kind.
std::optional<Difference> explained(const QString& ours, CellKind kind, const QString& theirs, CellKind theirKind,
    bool formula, bool uncalculated, bool gbk, bool xmlWorkbook)
{
    if (uncalculated)
        return Difference::Uncalculated;
    if (kind == CellKind::Text && ours.isEmpty() && theirKind == CellKind::Empty)
        return Difference::EmptyText;
    const auto truth = [](const QString& a, const QString& b) {
        return (a == QLatin1String("TRUE") && b == QLatin1String("1"))
            || (a == QLatin1String("FALSE") && b == QLatin1String("0"));
    };
    if ((kind == CellKind::Boolean && theirKind == CellKind::Number && truth(ours, theirs))
        || (kind == CellKind::Number && theirKind == CellKind::Boolean && truth(theirs, ours)))
        return Difference::TruthValue;
    const auto early = [](const QString& day) {
        return day.startsWith(QLatin1String("1900-01")) || day.startsWith(QLatin1String("1900-02"))
            || day.startsWith(QLatin1String("1899-12"));
    };
    if (kind == CellKind::Date && theirKind == CellKind::Date && early(ours) && early(theirs))
        return Difference::EarlyDate;
    if (gbk && kind == CellKind::Text && theirKind == CellKind::Text)
        return Difference::CodePage;
    if (formula)
        return Difference::Recalculated;
    if (kind == CellKind::Number && theirKind == CellKind::Number) {
        bool read = false, theirRead = false;
        const double value = ours.toDouble(&read), theirValue = theirs.toDouble(&theirRead);
        if (read && theirRead
            && std::abs(value - theirValue) <= 1e-14 * std::max(std::abs(value), std::abs(theirValue)))
            return Difference::LastDigit;
    }
    if (xmlWorkbook
        && ((kind == CellKind::Number && theirKind == CellKind::Date)
            || ((kind == CellKind::Boolean || kind == CellKind::Error) && theirKind == CellKind::Empty)))
        return Difference::XmlWorkbook;
    return std::nullopt;
}

// The folder beside the checkout that the project's checkouts share, empty where there is none.
QString sharedRealFiles()
{
    for (QDir dir(QStringLiteral(QV_SOURCE_DIR)); dir.cdUp();) {
        if (dir.exists(QStringLiteral("shared/real-files")))
            return dir.filePath(QStringLiteral("shared/real-files"));
    }
    return {};
}

bool isWorkbookName(const QString& name)
{
    static const QStringList Suffixes { QStringLiteral("xls"), QStringLiteral("xlsx"), QStringLiteral("xlsm") };
    return Suffixes.contains(QFileInfo(name).suffix(), Qt::CaseInsensitive);
}

// Every workbook file under `folder` but those under `skipped`, each once whatever its name.
void addWorkbooks(const QString& folder, const QString& skipped, QStringList& files, QSet<QByteArray>& seen)
{
    if (folder.isEmpty())
        return;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (!isWorkbookName(file) || (!skipped.isEmpty() && file.startsWith(skipped)))
            continue;
        const QByteArray hash = QCryptographicHash::hash(officetest::readBytes(file), QCryptographicHash::Sha256);
        if (!seen.contains(hash)) {
            seen.insert(hash);
            files << file;
        }
    }
}

class RealWorkbooksLibreOfficeTest : public testsupport::WithLibreOffice<::testing::Test> {
protected:
    QTemporaryDir m_dir;
};

TEST_F(RealWorkbooksLibreOfficeTest, EveryCellAgreesButForTheExplainedDifferences)
{
    ASSERT_TRUE(m_dir.isValid());
    QStringList files;
    QSet<QByteArray> seen;
    const QString fixtures = QStringLiteral(QV_SOURCE_DIR "/tests/platform/fixtures");
    // The hostile samples are made to hurt a reader, not written as workbooks.
    addWorkbooks(fixtures, fixtures + QStringLiteral("/hostile/"), files, seen);
    addWorkbooks(sharedRealFiles(), {}, files, seen);
    addWorkbooks(QStringLiteral("/usr/share"), {}, files, seen);
    addWorkbooks(QStringLiteral("/usr/lib"), {}, files, seen);
    ASSERT_FALSE(files.isEmpty());

    // Each under a name of its own, for one LibreOffice run to save them all side by side.
    const QString inputs = m_dir.filePath(QStringLiteral("in"));
    const QString outputs = m_dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(inputs) && QDir().mkpath(outputs));
    QStringList arguments { QStringLiteral("--convert-to"), QStringLiteral("xlsx"), QStringLiteral("--outdir"),
        outputs };
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString input = QDir(inputs).filePath(
            QStringLiteral("%1.%2").arg(i, 3, 10, QLatin1Char('0')).arg(QFileInfo(files[i]).suffix()));
        ASSERT_TRUE(QFile::copy(files[i], input));
        arguments << input;
    }
    const testsupport::OfficeRun run
        = testsupport::runLibreOffice(m_dir.filePath(QStringLiteral("profile")), arguments, 240000);
    ASSERT_TRUE(run.finished) << run.output.toStdString();

    qsizetype agreeing = 0;
    std::map<Difference, qsizetype> differences;
    qsizetype bothRefuse = 0;
    for (qsizetype i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].toStdString());
        const QString converted = QDir(outputs).filePath(QStringLiteral("%1.xlsx").arg(i, 3, 10, QLatin1Char('0')));
        std::unique_ptr<Workbook> ours;
        QString refusal;
        try {
            ours = Workbook::open(files[i]);
        } catch (const WorkbookError& error) {
            refusal = error.message();
        }
        if (!QFileInfo::exists(converted)) {
            // Encrypted with a password of its owner's: neither opens it.
            EXPECT_TRUE(refusal.startsWith(QStringLiteral("工作簿有密码保护"))) << refusal.toStdString();
            ++bothRefuse;
            continue;
        }
        if (!ours) {
            ADD_FAILURE() << "refused what LibreOffice reads: " << refusal.toStdString();
            continue;
        }
        const auto theirs = Workbook::open(converted);
        const std::vector<QSet<QString>> formulas = formulaCells(converted);
        // LibreOffice keeps chart sheets among the others: the sheets go by their places among all
        // the workbook lists.
        const QStringList listed = ours->listedSheetNames();
        const QStringList theirNames = theirs->sheetNames();
        if (listed.size() != theirNames.size() || formulas.size() != size_t(theirNames.size())) {
            ADD_FAILURE() << "sheets " << listed.join(u',').toStdString() << " as against "
                          << theirNames.join(u',').toStdString();
            continue;
        }
        const bool gbk = QFileInfo(files[i]).fileName() == QLatin1String("excel95_gbk.xls");
        const bool xmlWorkbook
            = officetest::readBytes(files[i]).contains("urn:schemas-microsoft-com:office:spreadsheet");
        for (const QString& name : ours->sheetNames()) {
            const qsizetype place = listed.indexOf(name);
            const office::Sheet& sheet = *ours->sheet(name);
            const office::Sheet& their = *theirs->sheet(theirNames[place]);
            const office::UncalculatedFormulas& uncalculated = ours->uncalculatedFormulas(name);
            const office::CellRange a = sheet.usedRange(), b = their.usedRange();
            for (int row = std::min(a.firstRow, b.firstRow); row <= std::max(a.lastRow, b.lastRow); ++row) {
                for (int column = std::min(a.firstColumn, b.firstColumn);
                     column <= std::max(a.lastColumn, b.lastColumn); ++column) {
                    const QString text = sheet.cellText(row, column), theirText = their.cellText(row, column);
                    const CellKind kind = sheet.cellKind(row, column), theirKind = their.cellKind(row, column);
                    if (text == theirText && kind == theirKind) {
                        agreeing += kind != CellKind::Empty;
                        continue;
                    }
                    const QString cell = office::columnLetters(column) + QString::number(row);
                    const std::optional<Difference> difference
                        = explained(text, kind, theirText, theirKind, formulas[size_t(place)].contains(cell),
                            std::binary_search(uncalculated.places.begin(), uncalculated.places.end(),
                                office::UncalculatedFormulas::Place { row, column }),
                            gbk, xmlWorkbook);
                    if (difference)
                        ++differences[*difference];
                    else
                        ADD_FAILURE() << name.toStdString() << "!" << cell.toStdString() << ": \"" << text.toStdString()
                                      << "\" as against LibreOffice's \"" << theirText.toStdString() << "\"";
                }
            }
        }
    }
    std::cout << files.size() << " files (" << bothRefuse << " that neither opens), " << agreeing
              << " cells agreeing\n";
    for (const auto& [difference, count] : differences)
        std::cout << count << " differing: " << reason(difference) << "\n";
}

} // namespace
