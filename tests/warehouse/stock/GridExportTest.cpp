// Exporting a grid to a GBK csv: byte for byte, quoting, the file's name and folder.
#include "warehouse/stock/GridExport.h"
#include "platform/DataFolder.h"
#include "platform/GbkText.h"
#include "support/AppFixture.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using warehouse::gridCsvBytes;

// The export path lies in the data folder, so these tests run on the application fixture although
// they touch no database rows.
class GridExportTest : public testsupport::AppFixture { };

TEST_F(GridExportTest, TwoByTwoGridIsWrittenByteForByte)
{
    // The expected bytes are put together in pieces because the caption has to be in GBK while the
    // rest is plain ASCII.
    QByteArray expected("\r\r\r,,,,X");
    expected += platform::encodeGbk(QStringLiteral("明细数据"));
    expected += "\r\n\n\nA,B\r\n1,2\r\n\r\n";
    EXPECT_EQ(gridCsvBytes(QStringLiteral("X"), 4, { { "A", "B" }, { "1", "2" } }), expected);
    // Pins the encoder to known bytes. Without this, an error in encodeGbk would appear on both
    // sides of the comparison above and go unnoticed.
    EXPECT_EQ(platform::encodeGbk(QStringLiteral("明细数据")), QByteArray("\xC3\xF7\xCF\xB8\xCA\xFD\xBE\xDD"));
}

TEST_F(GridExportTest, CellsWithACommaOrLineBreakAreQuotedOthersStayAsTheyAre)
{
    struct Case {
        const char* cell;
        const char* written;
    };
    // Quoting wraps the cell in quotes and doubles those inside. Spaces at the ends are no reason
    // to quote and are kept.
    const Case cases[] = {
        { "a,b", "\"a,b\"" },
        { "two\nlines", "\"two\nlines\"" },
        { "say \"hi\", then", "\"say \"\"hi\"\", then\"" },
        // A quote alone makes a cell quoted too, or the reader takes it for the cell's own quotes.
        { "\"特价\"螺丝", "\"\"\"特价\"\"螺丝\"" },
        { " spaced ", " spaced " },
        { "", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(warehouse::csvCell(QString::fromUtf8(c.cell)), QString::fromUtf8(c.written)) << c.cell;
    const QByteArray bytes = gridCsvBytes(QString(), 4, { { "名称", "规格" }, { "螺丝,刀", "" } });
    // The empty last cell still leaves its comma, so the row keeps two columns, and a blank line
    // ends the data.
    EXPECT_TRUE(bytes.endsWith(platform::encodeGbk(QStringLiteral("\"螺丝,刀\",\r\n\r\n"))));
}

TEST_F(GridExportTest, FileNameCarriesTheTitleAndDateAndStaysInsideOutPut)
{
    const QDate day(2026, 12, 12);
    const QString folder = platform::dataPath(QStringLiteral("OutPut"));
    EXPECT_EQ(
        warehouse::exportFilePath(QStringLiteral("一号库"), day), folder + QStringLiteral("/一号库报表20261212.csv"));
    EXPECT_EQ(warehouse::exportFilePath(QString(), day), folder + QStringLiteral("/报表20261212.csv"));
    // A slash in the title would name a subfolder, so it becomes an underscore. In the next case
    // the dots stay, but "../x" turns into the plain file name ".._x…" and the path no longer
    // climbs out of the folder.
    EXPECT_EQ(warehouse::exportFilePath(QStringLiteral("a/b"), day), folder + QStringLiteral("/a_b报表20261212.csv"));
    EXPECT_EQ(warehouse::exportFilePath(QStringLiteral("../x"), day), folder + QStringLiteral("/.._x报表20261212.csv"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(GridExportTest, CharactersOutsideGbkBecomeQuestionMarks)
{
    // The emoji takes two UTF-16 units in a QString but must give one question mark, not two.
    EXPECT_EQ(platform::encodeGbk(QStringLiteral("a😀b")), QByteArray("a?b"));
    EXPECT_EQ(platform::decodeGbk(platform::encodeGbk(QStringLiteral("库存明细"))), QStringLiteral("库存明细"));
}

} // namespace
