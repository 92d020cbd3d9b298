// Print offsets: millimetres typed become twips, what is refused, both boxes.
#include "waybill/PrintOffsets.h"

#include <gtest/gtest.h>

using namespace waybill;

// Millimetres typed into an offset box become twips at 48 to the millimetre, the nearest whole
// twip, a half going to the even neighbour.
TEST(PrintOffsets, MillimetresToTwips)
{
    struct Case {
        const char* text;
        int twips;
    };
    const Case cases[] = {
        { "2", 96 },
        { "-1.5", -72 },
        { "0.01", 0 }, // 0.48
        { "0.21875", 10 }, // 10.5, a half: to the even 10
        { "0.23958333", 11 }, // 11.49999...
        { "0.5", 24 },
        { "-3", -144 },
        { "0.4", 19 }, // 19.2
        { "0", 0 },
        { "-0", 0 },
        { " 3 ", 144 },
        { "+1", 48 },
        { ".5", 24 },
        { "5.", 240 },
        { "682", 32736 },
        { "-682.66", -32768 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(offsetTwips(QString::fromUtf8(c.text), OffsetAxis::Vertical), c.twips) << c.text;
}

// What is not a plain number of millimetres, or lands outside the 16-bit range, is refused by
// name; it is never read as 0.
TEST(PrintOffsets, RefusedTexts)
{
    struct Case {
        const char* text;
        OffsetAxis axis;
        const char* description;
    };
    const Case cases[] = {
        { "", OffsetAxis::Vertical, "上下调整的值“”不是毫米数，请输入数字。" },
        { "-", OffsetAxis::Horizontal, "左右调整的值“-”不是毫米数，请输入数字。" },
        { "abc", OffsetAxis::Vertical, "上下调整的值“abc”不是毫米数，请输入数字。" },
        { "2,5", OffsetAxis::Vertical, "上下调整的值“2,5”不是毫米数，请输入数字。" },
        { "1e3", OffsetAxis::Vertical, "上下调整的值“1e3”不是毫米数，请输入数字。" },
        { "nan", OffsetAxis::Vertical, "上下调整的值“nan”不是毫米数，请输入数字。" },
        { "inf", OffsetAxis::Horizontal, "左右调整的值“inf”不是毫米数，请输入数字。" },
        { "1 2", OffsetAxis::Vertical, "上下调整的值“1 2”不是毫米数，请输入数字。" },
        { "683", OffsetAxis::Horizontal, "左右调整的值“683”超出打印范围（约 ±682 毫米）。" },
        { "-682.7", OffsetAxis::Vertical, "上下调整的值“-682.7”超出打印范围（约 ±682 毫米）。" },
    };
    for (const Case& c : cases) {
        try {
            offsetTwips(QString::fromUtf8(c.text), c.axis);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const OffsetRefused& refused) {
            EXPECT_EQ(refused.axis(), c.axis) << c.text;
            EXPECT_EQ(refused.text(), QString::fromUtf8(c.text)) << c.text;
            EXPECT_EQ(refused.description(), QString::fromUtf8(c.description)) << c.text;
        }
    }
}

TEST(PrintOffsets, BothBoxes)
{
    const PrintOffsets offsets = printOffsets(QStringLiteral("2"), QStringLiteral("-1.5"));
    EXPECT_EQ(offsets.downTwips, 96);
    EXPECT_EQ(offsets.rightTwips, -72);
    // The vertical box is read first and names itself when both are wrong.
    try {
        printOffsets(QStringLiteral("x"), QStringLiteral("y"));
        ADD_FAILURE() << "accepted";
    } catch (const OffsetRefused& refused) {
        EXPECT_EQ(refused.axis(), OffsetAxis::Vertical);
    }
}
