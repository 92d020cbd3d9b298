// The direct print's layout: GBK byte classes, wrapped positions, boxes plus offsets, overflow refused.
#include "waybill/DirectPrintLayout.h"
#include "waybill/carriers/Carriers.h"

#include <gtest/gtest.h>

using namespace waybill;

namespace {

struct Point {
    int index; // 0-based character of the text
    int dx; // from x0
    int dy; // from Y
};

void expectPoints(
    const std::vector<Glyph>& glyphs, int x0, int y0, std::initializer_list<Point> points, const char* name)
{
    for (const Point& p : points) {
        ASSERT_LT(size_t(p.index), glyphs.size()) << name;
        EXPECT_EQ(glyphs[size_t(p.index)].x, x0 + p.dx) << name << " character " << p.index + 1;
        EXPECT_EQ(glyphs[size_t(p.index)].y, y0 + p.dy) << name << " character " << p.index + 1;
    }
}

} // namespace

// Two bytes in GBK: Chinese characters, full-width letters and punctuation. The euro sign is one byte in
// the code page, and a character it cannot hold (an emoji) counts as one.
TEST(DirectPrintLayout, ByteClasses)
{
    struct Case {
        char32_t character;
        bool doubleByte;
    };
    const Case cases[] = {
        { U'A', false }, { U' ', false }, { U'中', true }, { U'，', true }, { U'Ａ', true }, { U'€', false },
        { U'😀', false }, { U'é', true }, // the pinyin letters are in the code page
    };
    for (const Case& c : cases)
        EXPECT_EQ(isDoubleByte(c.character), c.doubleByte) << std::hex << uint32_t(c.character);
}

// The running position moves 198 twips for a double-byte character and 99 for any other; it wraps
// 300 twips lower after passing 3900 and again after 7800, carrying the overshoot, and the third
// line runs on.
TEST(DirectPrintLayout, WrappedPositions)
{
    const int x0 = 1200;
    const int y0 = 2400;
    const std::vector<Glyph> doubleBytes = layoutText(x0, y0, 10, QStringLiteral("中").repeated(61));
    ASSERT_EQ(doubleBytes.size(), 61u);
    expectPoints(doubleBytes, x0, y0,
        { { 0, 0, 0 }, { 1, 198, 0 }, { 19, 3762, 0 }, { 20, 60, 300 }, { 39, 3822, 300 }, { 40, 120, 600 },
            { 60, 4080, 600 } },
        "double-byte");

    const std::vector<Glyph> singleBytes = layoutText(x0, y0, 10, QStringLiteral("a").repeated(80));
    expectPoints(singleBytes, x0, y0,
        { { 1, 99, 0 }, { 39, 3861, 0 }, { 40, 60, 300 }, { 78, 3822, 300 }, { 79, 21, 600 } }, "single-byte");

    const std::vector<Glyph> mixed = layoutText(x0, y0, 10, QStringLiteral("中abc，€😀d"));
    ASSERT_EQ(mixed.size(), 8u);
    expectPoints(mixed, x0, y0,
        { { 0, 0, 0 }, { 1, 198, 0 }, { 2, 297, 0 }, { 3, 396, 0 }, { 4, 495, 0 }, { 5, 693, 0 }, { 6, 792, 0 },
            { 7, 891, 0 } },
        "mixed");
    EXPECT_EQ(mixed[6].text, QStringLiteral("😀"));

    // The wrap comes where the running position first passes x0 + 3900: 19 double-byte
    // characters reach 3762, then single-byte ones 3861, 3960 -> the second line at 60.
    const std::vector<Glyph> crossing
        = layoutText(x0, y0, 10, QStringLiteral("中").repeated(19) + QStringLiteral("ab"));
    expectPoints(crossing, x0, y0, { { 19, 3762, 0 }, { 20, 3861, 0 } }, "crossing");
    const std::vector<Glyph> crossing2
        = layoutText(x0, y0, 10, QStringLiteral("中").repeated(19) + QStringLiteral("abc"));
    expectPoints(crossing2, x0, y0, { { 21, 60, 300 } }, "crossing past");
}

TEST(DirectPrintLayout, BlanksAndEmptyTexts)
{
    const std::vector<Glyph> glyphs = layoutText(100, 200, 10, QStringLiteral("  a b  "));
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_EQ(glyphs[0].text, QStringLiteral("a"));
    EXPECT_EQ(glyphs[0].x, 100);
    EXPECT_EQ(glyphs[1].text, QStringLiteral(" "));
    EXPECT_EQ(glyphs[2].x, 298);
    // Only ASCII blanks are dropped: a full-width blank or a tab is drawn.
    EXPECT_EQ(layoutText(0, 0, 10, QStringLiteral("\u3000a\t")).size(), 3u);
    EXPECT_TRUE(layoutText(0, 0, 10, QString()).empty());
    EXPECT_TRUE(layoutText(0, 0, 10, QStringLiteral("    ")).empty());
    // Nothing to draw needs no position worked out, so none can fail.
    EXPECT_TRUE(layoutText(32767, 32767, 10, QStringLiteral("  ")).empty());
}

// Every position is a 16-bit whole number; one beyond it makes the text undrawable.
TEST(DirectPrintLayout, SixteenBitOverflow)
{
    struct Case {
        const char* name;
        int x;
        int y;
        QString text;
        bool fails;
    };
    const Case cases[] = {
        { "line end beyond the range", 28868, 0, QStringLiteral("a"), true }, // 28868 + 3900 = 32768
        { "line end just inside", 28867, 0, QStringLiteral("a"), false },
        { "third line's limit beyond the range", 24968, 0, QStringLiteral("中").repeated(21), true },
        { "second line below the range", 0, 32468, QStringLiteral("中").repeated(21), true },
        { "second line just inside", 0, 32467, QStringLiteral("中").repeated(21), false },
        { "third line running on past the range", 0, 0, QStringLiteral("中").repeated(166), true },
        { "third line running on to the edge", 0, 0, QStringLiteral("中").repeated(165), false },
        { "negative start", -32768, -32768, QStringLiteral("中").repeated(61), false },
        { "start outside the range", 40000, 0, QStringLiteral("a"), true },
    };
    for (const Case& c : cases) {
        if (c.fails)
            EXPECT_THROW(layoutText(c.x, c.y, 10, c.text), WaybillDrawError) << c.name;
        else
            EXPECT_NO_THROW(layoutText(c.x, c.y, 10, c.text)) << c.name;
    }
}

namespace {

// Every printed field holding one double-byte character.
WaybillBoxes oneCharacterEach(const CarrierDefinition& carrier)
{
    WaybillBoxes boxes;
    for (const WaybillField& field : carrier.fields)
        boxes.insert(field.name, { field.design.left, field.design.top, QStringLiteral("中") });
    return boxes;
}

} // namespace

// The fields come in print order, each at its box's Left and Top moved by the offsets:
// 2 mm down and -1.5 mm across are 96 twips down and 72 to the left.
TEST(DirectPrintLayout, WaybillInPrintOrderAtBoxPlusOffsets)
{
    const CarrierDefinition& carrier = carriers::圆通速递();
    const WaybillBoxes boxes = oneCharacterEach(carrier);
    const PrintOffsets none;
    const PrintOffsets moved = printOffsets(QStringLiteral("2"), QStringLiteral("-1.5"));
    for (const PrintOffsets& offsets : { none, moved }) {
        const std::vector<Glyph> glyphs = layoutWaybill(carrier, boxes, offsets);
        ASSERT_EQ(glyphs.size(), size_t(carrier.printOrder.size()));
        for (qsizetype i = 0; i < carrier.printOrder.size(); ++i) {
            const BoxGeometry& box = carrier.field(carrier.printOrder[i])->design;
            EXPECT_EQ(glyphs[size_t(i)].x, int(box.left) + offsets.rightTwips) << carrier.printOrder[i].toStdString();
            EXPECT_EQ(glyphs[size_t(i)].y, int(box.top) + offsets.downTwips) << carrier.printOrder[i].toStdString();
        }
    }
}

TEST(DirectPrintLayout, WaybillPointsAndFailures)
{
    const CarrierDefinition& carrier = carriers::圆通速递();
    // Every box empty: nothing to draw, and nothing fails.
    EXPECT_TRUE(layoutWaybill(carrier, {}, {}).empty());

    // A box's place is single precision; the sum with the offset is rounded half to even.
    WaybillBoxes boxes;
    boxes.insert(QStringLiteral("sjname"), { 100.5, 201.5, QStringLiteral("张三") });
    std::vector<Glyph> glyphs = layoutWaybill(carrier, boxes, {});
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[0].x, 100);
    EXPECT_EQ(glyphs[0].y, 202);
    EXPECT_EQ(glyphs[1].x, 298);

    // The offset counts before the range is checked: a box beyond it can be brought back.
    boxes.insert(QStringLiteral("sjname"), { 32800, 100, QString() });
    EXPECT_THROW(layoutWaybill(carrier, boxes, {}), WaybillDrawError);
    EXPECT_NO_THROW(layoutWaybill(carrier, boxes, { 0, -72 }));

    // The first field that cannot be drawn names itself; an empty box at an impossible place
    // fails too, since its place is worked out all the same.
    struct Case {
        const char* name;
        QString field;
        FieldBox box;
        PrintOffsets offsets;
        bool textTooLong;
    };
    const Case cases[] = {
        { "a box beyond the range", QStringLiteral("JJTel1"), { 32700, 100, QStringLiteral("1") }, { 0, 96 }, false },
        { "an empty box beyond the range", QStringLiteral("jjre"), { 100, 32700, QString() }, { 96, 0 }, false },
        // Its second line would stand below the range: the box's place is at fault.
        { "a text running past the range", QStringLiteral("sjdizhi"), { 0, 32600, QStringLiteral("中").repeated(30) },
            {}, false },
        // The third line runs on to the right until the range ends: the text is too long.
        { "a text too long for its lines", QStringLiteral("sjdizhi"), { 0, 100, QStringLiteral("中").repeated(170) },
            {}, true },
    };
    for (const Case& c : cases) {
        WaybillBoxes one = oneCharacterEach(carrier);
        one.insert(c.field, c.box);
        try {
            layoutWaybill(carrier, one, c.offsets);
            ADD_FAILURE() << c.name << ": drawn";
        } catch (const WaybillDrawError& error) {
            EXPECT_EQ(error.field(), c.field) << c.name;
            EXPECT_EQ(error.textTooLong(), c.textTooLong) << c.name;
            EXPECT_EQ(error.description(), QStringLiteral("打印机未准备好或有故障!")) << c.name;
            EXPECT_EQ(WaybillDrawError::messageTitle(), QStringLiteral("错误"));
        }
    }
}
