// Every carrier's definition against its row: captions, sizes, boxes, print order, placeholders, what sets it apart.
#include "waybill/CarrierRows.h"

#include <QImage>

using namespace carriertest;

namespace {

class CarrierLayoutTableTest : public CarrierCase { };
class CarrierDefinitionRowsTest : public CarrierRowCase { };

} // namespace

// Each definition as its carrier's waybill is: caption and tab, window and picture size, its boxes
// in layout order and which are stored, the receiver's, what a print empties, the combo boxes and
// their proxies, the print order, the template's placeholders (one for every box), the date
// formats and the boxes a chosen sender name signs.
TEST_P(CarrierDefinitionRowsTest, TheDefinitionHoldsItsCarriersWaybill)
{
    const CarrierRow& row = GetParam();
    const CarrierDefinition& d = carrier();
    const DefinitionRow& defined = definitionRow(d);
    const auto names = [&d](auto keep) {
        QStringList list;
        for (const WaybillField& f : d.fields) {
            if (keep(f))
                list << f.name;
        }
        return list;
    };
    EXPECT_EQ(carriers::findCarrier(d.name), &d);
    EXPECT_EQ(d.caption, row.title);
    EXPECT_EQ(d.waybillTabCaption(), row.tab);
    EXPECT_EQ(d.clientTwips, defined.client);
    EXPECT_EQ(d.picturePixels, defined.picture);
    EXPECT_EQ(QImage(QStringLiteral(QV_SOURCE_DIR "/resources/") + d.pictureFileName()).size(), defined.picture);
    EXPECT_EQ(names([](const WaybillField&) { return true; }), defined.fields);
    EXPECT_EQ(d.allupPosition(), int(d.fields.size()) + 1);
    EXPECT_EQ(d.allleftPosition(), int(d.fields.size()) + 3);
    EXPECT_EQ(names([](const WaybillField& f) { return !f.stored; }), defined.notStored);
    EXPECT_EQ(names([](const WaybillField& f) { return sideOf(f.name) == Side::Receiver; }), defined.receivers);
    EXPECT_EQ(d.clearedFields(), defined.cleared);
    QStringList combos;
    for (const WaybillField& f : d.fields) {
        if (f.kind == BoxKind::Combo)
            combos << f.box;
    }
    EXPECT_EQ(combos, defined.combos);
    EXPECT_EQ(d.field(QStringLiteral("JJDizhi"))->kind, BoxKind::MultiLineText);
    EXPECT_EQ(d.field(QStringLiteral("sjdizhi"))->kind, BoxKind::MultiLineText);
    // The layout skips the heights at the combo boxes' positions.
    EXPECT_EQ(
        std::pair(d.position(QStringLiteral("JJname")), d.position(QStringLiteral("sjdanwei"))), defined.positions);
    std::vector<std::tuple<QString, int, int>> proxies;
    for (const ComboProxy& proxy : d.proxies)
        proxies.emplace_back(proxy.field, proxy.index, proxy.design.height);
    EXPECT_EQ(proxies, defined.proxies);
    EXPECT_EQ(d.proxyFor(QStringLiteral("sjdanwei"))->index, 0);
    EXPECT_EQ(d.proxyFor(QStringLiteral("JJname"))->index, 1);
    EXPECT_EQ(d.printOrder, defined.printOrder.isEmpty() ? carriers::layoutOrder(d.fields) : defined.printOrder);
    QStringList placeholders;
    for (const Placeholder& p : d.placeholders)
        placeholders << p.text;
    EXPECT_EQ(placeholders, defined.placeholders);
    for (const WaybillField& f : d.fields) {
        EXPECT_TRUE(std::any_of(d.placeholders.begin(), d.placeholders.end(), [&](const Placeholder& p) {
            return p.field == f.name;
        })) << f.name.toStdString();
    }
    QStringList formats;
    for (const DateBox& date : d.dateBoxes)
        formats << date.format;
    QStringList rowFormats;
    for (const auto& [field, format] : row.dates)
        rowFormats << format;
    EXPECT_EQ(formats, rowFormats);
    EXPECT_EQ(d.senderName.targets, row.signatures);
}

INSTANTIATE_TEST_SUITE_P(EveryCarrier, CarrierDefinitionRowsTest, ::testing::ValuesIn(CarrierRows), carrierRowName);

// What sets single carriers apart beside their rows: 韵达快运 lays its receiver telephone out after
// the sender's postcode, 申通快递 splits a long sender company over two placeholders, and only
// 汇通快运 shows its company and address boxes in 宋体 10.5.
TEST(CarrierDefinitionsApart, LayoutPositionsCompanyPiecesAndFonts)
{
    EXPECT_EQ(carriers::韵达快运().position(QStringLiteral("jjyoubian")), 14);
    EXPECT_EQ(carriers::韵达快运().position(QStringLiteral("sjtel1")), 15);

    const std::vector<Placeholder>& express = carriers::申通快递().placeholders;
    EXPECT_EQ(express[6].text, QStringLiteral("#寄件单位1#"));
    EXPECT_EQ(placeholderValue(express[6], QStringLiteral("一二三四五六七八九十一二三四五六七八")),
        QStringLiteral("一二三四五六七八九十一二三四五六"));
    EXPECT_EQ(
        placeholderValue(express[7], QStringLiteral("一二三四五六七八九十一二三四五六七八")), QStringLiteral("七八"));
    EXPECT_EQ(placeholderValue(express[7], QStringLiteral("一二三四五六七八九十一二三四五六")), QString());

    for (const CarrierDefinition* carrier : carriers::allCarriers()) {
        for (const WaybillField& f : carrier->fields) {
            const bool larger = carrier == &carriers::汇通快运()
                && (f.name == QStringLiteral("JJDanwei") || f.name == QStringLiteral("JJDizhi")
                    || f.name == QStringLiteral("sjdizhi"));
            EXPECT_EQ(f.fontPoints, larger ? 10.5 : 0.0) << carrier->name.toStdString() << ' ' << f.name.toStdString();
        }
    }
}

TEST(CarrierRowsTest, EveryCarrierHasItsRow)
{
    QStringList rows;
    for (const CarrierRow& row : CarrierRows)
        rows << row.carrier().name;
    QStringList defined;
    for (const CarrierDefinition* carrier : carriers::allCarriers())
        defined << carrier->name;
    QStringList definitionRows;
    for (const DefinitionRow& row : DefinitionRows)
        definitionRows << row.carrier().name;
    rows.sort();
    definitionRows.sort();
    defined.sort();
    EXPECT_EQ(rows, defined);
    EXPECT_EQ(definitionRows, defined);
}

// Each carrier's layout table has its fields at positions 1 to n, allup at n + 1 and allleft at
// n + 3, and starts with the design geometry, a combo box's height being its proxy's.
TEST_F(CarrierLayoutTableTest, LayoutTablesFollowTheFieldOrder)
{
    for (const CarrierDefinition* c : { &carriers::申通淘宝(), &carriers::顺丰速运(), &carriers::韵达快运() }) {
        SCOPED_TRACE(c->name.toStdString());
        useCarrier(*c);
        QStringList columns;
        db::Statement info
            = database().prepare(QStringLiteral("PRAGMA table_info(%1)").arg(quotedIdentifier(c->layoutTable())));
        while (info.step())
            columns << info.columnText(1);
        QStringList expected = { QStringLiteral("XY") };
        expected << carriers::layoutOrder(c->fields) << QStringLiteral("allup") << QStringLiteral("id")
                 << QStringLiteral("allleft");
        EXPECT_EQ(columns, expected);
        EXPECT_EQ(columns.indexOf(QStringLiteral("allup")), c->allupPosition());
        EXPECT_EQ(columns.indexOf(QStringLiteral("allleft")), c->allleftPosition());
        const auto cell = [&](const char* letter, const QString& field) {
            return db::scalar(database(),
                QStringLiteral("SELECT %1 FROM %2 WHERE XY = ?")
                    .arg(quotedIdentifier(field), quotedIdentifier(c->layoutTable())),
                { QString::fromUtf8(letter) })
                ->toDouble();
        };
        for (const WaybillField& f : c->fields) {
            EXPECT_EQ(cell("X", f.name), f.design.left) << f.name.toStdString();
            EXPECT_EQ(cell("Y", f.name), f.design.top) << f.name.toStdString();
            EXPECT_EQ(cell("W", f.name), f.design.width) << f.name.toStdString();
            EXPECT_EQ(cell("H", f.name), f.kind == BoxKind::Combo ? 375 : f.design.height) << f.name.toStdString();
        }
    }
}
