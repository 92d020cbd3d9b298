#include "waybill/carriers/CarrierBuilding.h"
#include "waybill/carriers/Carriers.h"
#include "waybill/carriers/WaybillBoxes.h"

namespace waybill::carriers {

namespace {

    // Each telephone is an area code (Tel1) and a number (Tel2); the goods have a quantity. There
    // is no fourth remark and no year.
    std::vector<Placeholder> placeholders()
    {
        std::vector<Placeholder> list = { wholeBox("#备注1#", "jjbeizhu1"), wholeBox("#备注2#", "jjbeizhu2"),
            wholeBox("#备注3#", "jjbeizhu3"), wholeBox("#寄件人姓名#", "JJname"), wholeBox("#始发地#", "JJshifaDi"),
            wholeBox("#寄件单位#", "JJDanwei") };
        append(list, addressPlaceholders(QStringLiteral("#寄件地址"), QStringLiteral("JJDizhi")));
        append(list,
            { wholeBox("#寄件人电话1#", "JJTel1"), wholeBox("#寄件人电话2#", "JJTel2"),
                wholeBox("#内件物品#", "JJwuName"), wholeBox("#数量#", "JJnum"), wholeBox("#寄件人签名#", "jjqianname"),
                wholeBox("#月#", "jjyue"), wholeBox("#日#", "jjre"), wholeBox("#收件人姓名#", "sjname"),
                wholeBox("#目的地#", "sjshi2"), wholeBox("#收件单位#", "sjdanwei") });
        append(list, addressPlaceholders(QStringLiteral("#收件地址"), QStringLiteral("sjdizhi")));
        append(list, { wholeBox("#收件人电话1#", "sjtel1"), wholeBox("#收件人电话2#", "sjtel2") });
        return list;
    }

    // The waybill needs both area codes: a direct print without one is refused, the box named.
    // A code of blanks passes; the template print makes no such test.
    void requireAreaCodes(const WaybillBoxes& boxes)
    {
        const QString title = QStringLiteral("提示");
        if (boxes.value(QStringLiteral("JJTel1")).text.isEmpty())
            throw BoxRefusal(QStringLiteral("JJTel1"), QStringLiteral("寄件人电话的区号，请您填写！"), title);
        if (boxes.value(QStringLiteral("sjtel1")).text.isEmpty())
            throw BoxRefusal(QStringLiteral("sjtel1"), QStringLiteral("收件人电话的区号，请您填写！"), title);
    }

    CarrierDefinition build()
    {
        CarrierDefinition c;
        c.name = QStringLiteral("顺丰速运");
        c.caption = c.name;
        c.fields = fieldsFromTable({
            { "jjbeizhu1", "Text_jjbeizhu1", { 3000, 960, 5055, 270 } },
            { "jjbeizhu2", "Text_jjbeizhu2", { 2040, 1320, 1455, 270 } },
            { "jjbeizhu3", "Text_jjbeizhu3", { 2040, 1560, 1455, 270 } },
            { "JJname", "Combo_JJname", { 4080, 2160, 1095, 300 } },
            { "JJshifaDi", "Combo_JJshifaDi", { 8040, 1080, 855, 270 } },
            { "sjname", "Text_sjname", { 4200, 4320, 975, 270 } },
            { "sjshi2", "Combo_sjshi2", { 9000, 1080, 855, 270 } },
            { "JJDanwei", "Text_JJDanwei", { 1560, 2160, 2055, 270 } },
            { "sjdanwei", "Text_sjdanwei", { 1440, 4320, 2175, 300 } },
            { "JJDizhi", "Text_JJDizhi", { 1560, 2520, 3375, 735 } },
            { "sjdizhi", "Text_sjdizhi", { 1440, 4680, 3495, 735 } },
            { "JJTel1", "Text_JJTel1", { 1200, 3360, 615, 270 } },
            { "JJTel2", "Text_JJTel2", { 2400, 3360, 1935, 270 } },
            { "jjqianname", "Text_jjqianname", { 9480, 4440, 1095, 270 } },
            { "jjyue", "Text_jjyue", { 8520, 5040, 255, 270 } },
            { "jjre", "Text_jjre", { 9120, 5040, 255, 270 } },
            { "sjtel1", "Text_sjtel1", { 1200, 5400, 615, 270 } },
            { "sjtel2", "Text_sjtel2", { 2520, 5400, 2055, 270 } },
            { "JJwuName", "Text_JJwuName", { 1680, 6360, 1815, 270 } },
            { "JJnum", "Text_JJnum", { 4560, 6360, 495, 270 } },
        });
        c.printOrder = layoutOrder(c.fields);
        c.clientTwips = QSize(13170, 8685);
        c.picturePixels = QSize(774, 512);
        c.pictureBoxTwips = QSize(13110, 7635);
        c.dateBoxes
            = { { QStringLiteral("jjyue"), QStringLiteral("MM") }, { QStringLiteral("jjre"), QStringLiteral("dd") } };
        // The sender's whole telephone goes into the area-code box; the number box starts empty.
        c.senderDefaults = senderDefaults(3, { { QStringLiteral("市"), QStringLiteral("JJshifaDi") } });
        c.proxies = comboProxies({ 1440, 4320, 2415, 375 }, { 4080, 2160, 1335, 375 });
        c.senderName = { QStringLiteral("JJname"), { QStringLiteral("jjqianname") } };
        c.contentsPicker = goodsPicker({ { QStringLiteral("物品名称"), QStringLiteral("JJwuName") },
            { QStringLiteral("物品数量"), QStringLiteral("JJnum") } });
        // The picker's mobile number goes into the receiver's area-code box, the look-up's
        // telephone into the number box; neither touches the other box.
        c.receiverPicker = orderReceiverPicker();
        c.companyLookup = companyLookUp(QStringLiteral("sjtel2"), false);
        c.placeholders = placeholders();
        c.hooks.beforeDirectPrint = requireAreaCodes;
        c.menuTile = {
            .position = 2, .area = { 180, 1920, 1095, 615 }, .caption = { 360, 2460, 795, 255 }, .iconRgb = 0x282828
        };
        c.records = fullRecords(3);
        return c;
    }

} // namespace

const CarrierDefinition& 顺丰速运()
{
    static const CarrierDefinition definition = build();
    return definition;
}

} // namespace waybill::carriers
