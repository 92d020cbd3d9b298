// A failed assertion on Qt's strings shows the texts as UTF-8 in quotes, escapes and all.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QByteArray>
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
