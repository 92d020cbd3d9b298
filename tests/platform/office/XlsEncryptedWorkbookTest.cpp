// Legacy .xls workbooks encrypted with RC4, from fixtures/xls/encrypted (make-encrypted-workbooks.py says
// how each was made): those encrypted with the default password a spreadsheet program uses for a
// file protected only against changes read as the same workbook unencrypted reads, as they open
// in a spreadsheet program without a question; those with any other password are refused.

#include "OfficeTestFiles.h"
#include "platform/office/Workbook.h"
#include "support/LibreOfficeRun.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

using office::Workbook;

namespace {

// Each file encrypted with the default password, and the same workbook unencrypted.
struct DefaultPasswordFile {
    const char* encrypted;
    const char* plain;
};

void PrintTo(const DefaultPasswordFile& file, std::ostream* out) { *out << file.encrypted; }

const DefaultPasswordFile DefaultPasswordFiles[] = {
    // LibreOffice Calc: RC4 with MD5 (version 1.1), beside Calc's own unencrypted copy.
    { "calc_default_password.xls", "calc_no_password.xls" },
    // RC4 CryptoAPI with SHA-1 (version 4.2), made from calc97_orders.xls.
    { "cryptoapi_default_password.xls", "../calc97_orders.xls" },
};

QString xlsFixture(const char* name)
{
    return officetest::fixturePath(QStringLiteral("xls/encrypted/") + QLatin1String(name));
}

// Every cell of every sheet, as "sheet!row,column kind text".
QStringList everyCell(const QString& file)
{
    QStringList out;
    const auto workbook = Workbook::open(file);
    for (const QString& name : workbook->sheetNames()) {
        const office::Sheet* sheet = workbook->sheet(name);
        const office::CellRange range = sheet->usedRange();
        for (int row = range.firstRow; row <= range.lastRow; ++row) {
            for (int column = range.firstColumn; column <= range.lastColumn; ++column) {
                out += QStringLiteral("%1!%2,%3 %4 %5")
                           .arg(name)
                           .arg(row)
                           .arg(column)
                           .arg(int(sheet->cellKind(row, column)))
                           .arg(sheet->cellText(row, column));
            }
        }
    }
    return out;
}

class XlsDefaultPasswordTest : public ::testing::TestWithParam<DefaultPasswordFile> { };

TEST_P(XlsDefaultPasswordTest, ReadsAsTheWorkbookUnencrypted)
{
    const QStringList plain = everyCell(xlsFixture(GetParam().plain));
    ASSERT_GT(plain.size(), 300);
    EXPECT_EQ(everyCell(xlsFixture(GetParam().encrypted)), plain);
}

INSTANTIATE_TEST_SUITE_P(Encrypted, XlsDefaultPasswordTest, ::testing::ValuesIn(DefaultPasswordFiles));

TEST(XlsOtherPassword, IsRefusedAsProtected)
{
    for (const char* name : { "calc_other_password.xls", "cryptoapi_other_password.xls" }) {
        SCOPED_TRACE(name);
        const QString file = xlsFixture(name);
        EXPECT_EQ(officetest::refusal(file), QStringLiteral("工作簿有密码保护，无法读取：") + file);
    }
}

// The oracle for the files above: LibreOffice opens each default-password file without a
// password and shows in it what it shows in the unencrypted workbook, and refuses those with
// another password (it would ask for it).
TEST(XlsDefaultPasswordLibreOffice, OpensThemAsTheWorkbookUnencrypted)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList files { xlsFixture("../calc97_orders.xls"), xlsFixture("calc_other_password.xls"),
        xlsFixture("cryptoapi_other_password.xls") };
    for (const DefaultPasswordFile& file : DefaultPasswordFiles)
        files += xlsFixture(file.encrypted);
    const QString out = dir.filePath(QStringLiteral("csv"));
    const testsupport::OfficeRun run = testsupport::runLibreOffice(dir.filePath(QStringLiteral("profile")),
        QStringList { QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
            QStringLiteral("--outdir"), out }
            + files,
        240000);
    ASSERT_TRUE(run.finished) << run.output.toStdString();
    const auto csvOf = [&out](const QString& file) {
        return QDir(out).filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".csv"));
    };
    const QList<QStringList> plain = officetest::csvRowsByPython(csvOf(files[0]));
    ASSERT_GT(plain.size(), 30);
    EXPECT_FALSE(QFileInfo::exists(csvOf(files[1])));
    EXPECT_FALSE(QFileInfo::exists(csvOf(files[2])));
    for (const DefaultPasswordFile& file : DefaultPasswordFiles) {
        SCOPED_TRACE(file.encrypted);
        EXPECT_EQ(officetest::csvRowsByPython(csvOf(xlsFixture(file.encrypted))), plain);
    }
}

} // namespace
