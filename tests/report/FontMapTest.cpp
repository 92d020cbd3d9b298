// Windows Chinese font names mapped to the faces installed here.
#include "platform/FontMap.h"

#include <QFontInfo>
#include <gtest/gtest.h>

// Several Windows names share one face, and each must map without regard to the others.
TEST(FontMap, WindowsChineseFontsMapToInstalledFaces)
{
    const struct {
        const char* name;
        const char* family;
    } cases[] = {
        { "宋体", "Noto Serif CJK SC" },
        { "新宋体", "Noto Serif CJK SC" },
        { "SimSun", "Noto Serif CJK SC" },
        { "黑体", "Noto Sans CJK SC" },
        { "微软雅黑", "Noto Sans CJK SC" },
        { "楷体", "AR PL UKai CN" },
        { "楷体_GB2312", "AR PL UKai CN" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::mapFontFamily(QString::fromUtf8(c.name)), QString::fromUtf8(c.family)) << c.name;
        const QFont font = platform::mappedFont(QString::fromUtf8(c.name), 10.5, true);
        // QFontInfo tells which face Qt really picked, so this fails on a machine that lacks the
        // font even when the mapping is right.
        EXPECT_EQ(QFontInfo(font).family(), QString::fromUtf8(c.family)) << c.name << " is not installed";
        EXPECT_DOUBLE_EQ(font.pointSizeF(), 10.5);
        EXPECT_TRUE(font.bold());
    }
    // A name without a mapping comes back unchanged.
    EXPECT_EQ(platform::mapFontFamily(QStringLiteral("Courier New")), QStringLiteral("Courier New"));
}
