#include "waybill/carriers/CarrierBuilding.h"
#include "waybill/carriers/Carriers.h"

namespace waybill::carriers {

namespace {

    // One telephone a side, and each side's postcode after it.
    std::vector<Placeholder> placeholders()
    {
        std::vector<Placeholder> list = { wholeBox("#备注1#", "jjbeizhu1"), wholeBox("#备注2#", "jjbeizhu2"),
            wholeBox("#备注3#", "jjbeizhu3"), wholeBox("#备注4#", "jjbeizhu4"), wholeBox("#寄件人姓名#", "JJname"),
            wholeBox("#始发地#", "JJshifaDi"), wholeBox("#寄件单位#", "JJDanwei") };
        append(list, addressPlaceholders(QStringLiteral("#寄件地址"), QStringLiteral("JJDizhi")));
        append(list,
            { wholeBox("#寄件人电话#", "JJTel1"), wholeBox("#寄件邮编#", "jjyoubian"),
                wholeBox("#内件物品#", "JJwuName"), wholeBox("#寄件人签名#", "jjqianname"), wholeBox("#年#", "jjnian"),
                wholeBox("#月#", "jjyue"), wholeBox("#日#", "jjre"), wholeBox("#收件人姓名#", "sjname"),
                wholeBox("#目的地#", "sjshi2"), wholeBox("#收件单位#", "sjdanwei") });
        append(list, addressPlaceholders(QStringLiteral("#收件地址"), QStringLiteral("sjdizhi")));
        append(list, { wholeBox("#收件人电话#", "sjtel1"), wholeBox("#收件邮编#", "sjyoubian") });
        return list;
    }

    CarrierDefinition build()
    {
        CarrierDefinition c;
        c.name = QStringLiteral("韵达快运");
        c.caption = c.name;
        // The two postcodes are printed but not recorded.
        c.fields = fieldsFromTable(
            {
                { "jjbeizhu1", "Text_jjbeizhu1", { 3000, 480, 5055, 270 } },
                { "jjbeizhu2", "Text_jjbeizhu2", { 1920, 720, 1455, 270 } },
                { "jjbeizhu3", "Text_jjbeizhu3", { 1920, 960, 1455, 270 } },
                { "jjbeizhu4", "Text_jjbeizhu4", { 6600, 960, 3135, 270 } },
                { "JJname", "Combo_JJname", { 1920, 1320, 1095, 300 } },
                { "JJshifaDi", "Combo_JJshifaDi", { 3840, 1320, 1455, 270 } },
                { "sjname", "Text_sjname", { 6600, 3360, 1215, 270 } },
                { "sjshi2", "Combo_sjshi2", { 6600, 1320, 1215, 270 } },
                { "JJDanwei", "Text_JJDanwei", { 1920, 1680, 2055, 270 } },
                { "sjdanwei", "Text_sjdanwei", { 6600, 1680, 3015, 300 } },
                { "JJDizhi", "Text_JJDizhi", { 1920, 2160, 3255, 855 } },
                { "sjdizhi", "Text_sjdizhi", { 6600, 2160, 3495, 855 } },
                { "JJTel1", "Text_JJTel1", { 2040, 3360, 1335, 270 } },
                { "jjyoubian", "Text_jjyoubian", { 4200, 3360, 975, 270 } },
                { "sjtel1", "Text_sjtel1", { 9120, 1320, 1335, 270 } },
                { "sjyoubian", "Text_sjyoubian", { 9240, 3360, 975, 270 } },
                { "JJwuName", "Text_JJwuName", { 1080, 4560, 855, 270 } },
                { "jjqianname", "Text_jjqianname", { 1080, 5160, 735, 270 } },
                { "jjnian", "Text_jjnian", { 960, 5400, 495, 270 } },
                { "jjyue", "Text_jjyue", { 1680, 5400, 255, 270 } },
                { "jjre", "Text_jjre", { 2040, 5400, 255, 270 } },
            },
            { QStringLiteral("jjyoubian"), QStringLiteral("sjyoubian") });
        // The direct print draws the receiver's telephone before the sender's postcode.
        c.printOrder = layoutOrder(c.fields);
        c.printOrder.move(
            c.printOrder.indexOf(QStringLiteral("sjtel1")), c.printOrder.indexOf(QStringLiteral("jjyoubian")));
        c.clientTwips = QSize(13275, 7770);
        c.picturePixels = QSize(774, 451);
        c.pictureBoxTwips = QSize(13215, 6720);
        c.dateBoxes = { { QStringLiteral("jjnian"), QStringLiteral("yyyy") },
            { QStringLiteral("jjyue"), QStringLiteral("MM") }, { QStringLiteral("jjre"), QStringLiteral("dd") } };
        c.senderDefaults = senderDefaults(4,
            { { QStringLiteral("市"), QStringLiteral("JJshifaDi") },
                { QStringLiteral("邮编"), QStringLiteral("jjyoubian") } });
        // The proxies' design place is their combo box's; only their height is their own.
        c.proxies = comboProxies({ 6600, 1680, 3015, 375 }, { 1920, 1320, 1095, 375 });
        c.senderName = { QStringLiteral("JJname"), { QStringLiteral("jjqianname") } };
        c.contentsPicker = goodsPicker({ { QStringLiteral("物品名称"), QStringLiteral("JJwuName") } });
        c.receiverPicker = orderReceiverPicker();
        c.companyLookup = companyLookUp(QStringLiteral("sjtel1"), true);
        c.placeholders = placeholders();
        c.menuTile = {
            .position = 4, .area = { 240, 3720, 1035, 615 }, .caption = { 420, 4260, 795, 255 }, .iconRgb = 0x3C8C3C
        };
        c.records = recordsWithoutQuantity(5);
        return c;
    }

} // namespace

const CarrierDefinition& 韵达快运()
{
    static const CarrierDefinition definition = build();
    return definition;
}

} // namespace waybill::carriers
