// A failed assertion on Qt's strings shows the texts as UTF-8 in quotes, escapes and all; on a
// cell kind or any other enum of ours, the enumerator's name; on an image, the image's size,
// format and pixels' digest.
#include "platform/libreoffice/SandboxedCalculation.h"
#include "platform/office/Workbook.h"
#include "platform/ui/Dialogs.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringView>

TEST(QtPrinters, AFailedComparisonShowsBothTextsReadably)
{
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(QStringLiteral("收货人"), QStringLiteral("发货人")), "\"发货人\"");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(QStringView(u"甲"), QStringView(u"乙")), "\"乙\"");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(QByteArray("\xE6\xB1"), QByteArray("ok")), "\"\\xE6\\xB1\"");
}

TEST(QtPrinters, QuotesControlCharactersAndNullAreSpelledOut)
{
    EXPECT_EQ(testing::PrintToString(QStringLiteral("地址\"甲\"\n第2行\t\\")), "\"地址\\\"甲\\\"\\n第2行\\t\\\\\"");
    EXPECT_EQ(testing::PrintToString(QString()), "QString()");
    EXPECT_EQ(testing::PrintToString(QStringLiteral("")), "\"\"");
    EXPECT_EQ(testing::PrintToString(QStringView(u"\x01")), "\"\\x01\"");
    EXPECT_EQ(testing::PrintToString(QByteArray("a\x7F")), "\"a\\x7F\"");
}

TEST(QtPrinters, CellKindsAreNamed)
{
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(office::CellKind::Number, office::CellKind::Text), "Text");
    EXPECT_EQ(testing::PrintToString(office::CellKind::Empty), "Empty");
    EXPECT_EQ(testing::PrintToString(office::CellKind::Boolean), "Boolean");
    EXPECT_EQ(testing::PrintToString(office::CellKind::Error), "Error");
}

TEST(QtPrinters, ImagesShowTheirSizeFormatAndPixels)
{
    QImage white(3, 2, QImage::Format_RGB32);
    white.fill(Qt::white);
    QImage black = white;
    black.setPixel(2, 1, qRgb(0, 0, 0));
    const std::string shown = testing::PrintToString(white);
    EXPECT_EQ(shown.rfind("QImage(3x2 Format_RGB32, pixels ", 0), 0u) << shown;
    // One pixel apart: another digest.
    EXPECT_NE(testing::PrintToString(black), shown);
    EXPECT_EQ(testing::PrintToString(QImage()), "QImage()");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(white, black), "QImage(3x2 Format_RGB32");
}

// gtest shows an enum it has no printer for as its bytes ("4-byte object <02-00 00-00>").
TEST(QtPrinters, EnumsOfOursShowTheirEnumerator)
{
    using End = office::CalculationOutcome::End;
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(End::Cancelled, End::Saved), "office::CalculationOutcome::End::Saved");
    EXPECT_EQ(testing::PrintToString(End::Cancelled), "office::CalculationOutcome::End::Cancelled");
    EXPECT_EQ(testing::PrintToString(ui::Icon::Information), "platform::MessageIcon::Information");
    // A value no enumerator has: its type and number.
    EXPECT_EQ(testing::PrintToString(static_cast<End>(9)), "(office::CalculationOutcome::End)9");
    EXPECT_EQ(testing::PrintToString(static_cast<End>(-40)), "(office::CalculationOutcome::End)-40");
}
