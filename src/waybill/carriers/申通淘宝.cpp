/*
 * Defines the 申通淘宝 waybill, whose date has month and day boxes but no year. The boxes are written
 * directly in build(), with a second list that keeps the remarks out of the records, and
 * placeholders() supplies the template tokens. Both use the same box names, as do the date, sender
 * and goods settings, so these have to change together. The public function builds the definition
 * on first use and returns that one object.
 */
#include "waybill/carriers/CarrierBuilding.h"
#include "waybill/carriers/Carriers.h"

namespace waybill::carriers {

namespace {

    // The template's placeholders: the remarks, the sender's side with its address before its
    // name, then the receiver's side the same way; one telephone a side, so no number on it.
    std::vector<Placeholder> placeholders()
    {
        // Starts with the four remarks; the calls below add to this list in turn, so their order
        // in the code is the order of the tokens.
        std::vector<Placeholder> list = { wholeBox("#备注1#", "jjbeizhu1"), wholeBox("#备注2#", "jjbeizhu2"),
            wholeBox("#备注3#", "jjbeizhu3"), wholeBox("#备注4#", "jjbeizhu4") };
        append(list, addressPlaceholders(QStringLiteral("#寄件地址"), QStringLiteral("JJDizhi")));
        // There is a token for the month and one for the day but none for the year, since the form
        // has no jjnian box.
        append(list,
            { wholeBox("#寄件人姓名#", "JJname"), wholeBox("#始发地#", "JJshifaDi"), wholeBox("#寄件单位#", "JJDanwei"),
                wholeBox("#寄件人电话#", "JJTel1"), wholeBox("#内件物品#", "JJwuName"),
                wholeBox("#寄件人签名#", "jjqianname"), wholeBox("#月#", "jjyue"), wholeBox("#日#", "jjre") });
        append(list, addressPlaceholders(QStringLiteral("#收件地址"), QStringLiteral("sjdizhi")));
        append(list,
            { wholeBox("#收件人姓名#", "sjname"), wholeBox("#目的地#", "sjshi2"), wholeBox("#收件单位#", "sjdanwei"),
                wholeBox("#收件人电话#", "sjtel1") });
        return list;
    }

    CarrierDefinition build()
    {
        CarrierDefinition c;
        c.name = QStringLiteral("申通淘宝");
        // The title bar stays empty until a print writes its status into it.
        c.caption = QString();
        // The remarks are printed but not recorded.
        c.fields = fieldsFromTable(
            {
                { "jjbeizhu1", "Text_jjbeizhu1", { 2760, 840, 5055, 270 } },
                { "jjbeizhu2", "Text_jjbeizhu2", { 1680, 1200, 1455, 270 } },
                { "jjbeizhu3", "Text_jjbeizhu3", { 1680, 1440, 1455, 270 } },
                { "jjbeizhu4", "Text_jjbeizhu4", { 6120, 1800, 3135, 270 } },
                { "JJname", "Combo_JJname", { 2040, 3240, 1095, 300 } },
                { "JJshifaDi", "Combo_JJshifaDi", { 9960, 2040, 855, 270 } },
                { "sjname", "Text_sjname", { 6120, 3240, 1215, 270 } },
                { "sjshi2", "Combo_sjshi2", { 9960, 2640, 855, 270 } },
                { "JJDanwei", "Text_JJDanwei", { 2040, 2880, 2655, 270 } },
                { "sjdanwei", "Text_sjdanwei", { 6120, 2760, 2775, 300 } },
                { "JJDizhi", "Text_JJDizhi", { 1680, 2160, 3015, 615 } },
                { "sjdizhi", "Text_sjdizhi", { 5760, 2160, 3135, 615 } },
                { "JJTel1", "Text_JJTel1", { 2040, 3720, 2655, 270 } },
                { "sjtel1", "Text_sjtel1", { 6120, 3720, 2775, 270 } },
                { "JJwuName", "Text_JJwuName", { 6720, 4320, 1815, 270 } },
                { "jjqianname", "Text_jjqianname", { 1920, 5160, 735, 270 } },
                { "jjyue", "Text_jjyue", { 3360, 5160, 255, 270 } },
                { "jjre", "Text_jjre", { 3720, 5160, 255, 270 } },
            },
            { QStringLiteral("jjbeizhu1"), QStringLiteral("jjbeizhu2"), QStringLiteral("jjbeizhu3"),
                QStringLiteral("jjbeizhu4") });
        // Works from the 18 boxes just assigned and therefore has to come after them.
        c.printOrder = layoutOrder(c.fields);
        // This carrier sets its own client size. At 15 twips to the pixel it is 883 by 534 pixels,
        // and the picture box below is 879 by 464, which leaves 70 pixels of height beyond the
        // picture box.
        c.clientTwips = QSize(13245, 8010);
        c.picturePixels = QSize(774, 454);
        c.pictureBoxTwips = QSize(13185, 6960);
        c.dateBoxes
            = { { QStringLiteral("jjyue"), QStringLiteral("MM") }, { QStringLiteral("jjre"), QStringLiteral("dd") } };
        c.senderDefaults = senderDefaults(4, { { QStringLiteral("市"), QStringLiteral("JJshifaDi") } });
        c.proxies = comboProxies({ 6120, 2760, 2415, 375 }, { 2040, 3240, 1575, 375 });
        c.senderName = { QStringLiteral("JJname"), { QStringLiteral("jjqianname") } };
        // Goods go in by name alone. There is no quantity box, and no contentsText hook is set to
        // add the quantity to the name.
        c.contentsPicker = goodsPicker({ { QStringLiteral("物品名称"), QStringLiteral("JJwuName") } });
        c.receiverPicker = orderReceiverPicker();
        c.companyLookup = companyLookUp(QStringLiteral("sjtel1"), false);
        c.placeholders = placeholders();
        c.menuTile = {
            .position = 5, .area = { 240, 4620, 1035, 615 }, .caption = { 420, 5160, 795, 255 }, .iconRgb = 0xD25A28
        };
        // Matches the missing JJnum box; a layout with a quantity column would ask for a value
        // this form does not have.
        c.records = recordsWithoutQuantity(7);
        return c;
    }

} // namespace

const CarrierDefinition& 申通淘宝()
{
    // Changes to the layout code show up after a restart, because the object is built once per
    // run.
    static const CarrierDefinition definition = build();
    return definition;
}

} // namespace waybill::carriers
