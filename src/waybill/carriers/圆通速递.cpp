#include "waybill/carriers/Carriers.h"

namespace waybill::carriers {

namespace {

    std::vector<WaybillField> fields()
    {
        const auto combo = BoxKind::Combo;
        const auto multi = BoxKind::MultiLineText;
        std::vector<WaybillField> list = {
            waybillField("jjbeizhu1", "Text_jjbeizhu1", { 3480, 240, 5055, 270 }),
            waybillField("jjbeizhu2", "Text_jjbeizhu2", { 2040, 720, 1455, 270 }),
            waybillField("jjbeizhu3", "Text_jjbeizhu3", { 2040, 960, 1455, 270 }),
            waybillField("jjbeizhu4", "Text_jjbeizhu4", { 6960, 1200, 3135, 270 }),
            waybillField("JJname", "Combo_JJname", { 1800, 1320, 1095, 300 }, combo, ComboItems::SenderNames),
            waybillField("JJshifaDi", "Combo_JJshifaDi", { 3960, 1320, 1335, 270 }),
            waybillField("sjname", "Text_sjname", { 6960, 1560, 855, 270 }),
            waybillField("sjshi2", "Combo_sjshi2", { 8880, 1560, 1215, 270 }),
            waybillField("JJDanwei", "Text_JJDanwei", { 1800, 1680, 2055, 270 }),
            waybillField("JJShen", "Combo_JJShen", { 1800, 2160, 945, 300 }, combo, ComboItems::Provinces),
            waybillField("JJShi", "Combo_JJShi", { 3000, 2160, 855, 270 }),
            waybillField("jjqu", "Text_jjqu", { 4320, 2160, 735, 270 }),
            waybillField("sjdanwei", "Text_sjdanwei", { 6720, 1920, 2895, 300 }, combo, ComboItems::Unfilled),
            waybillField("sjshen", "Combo_sjshen", { 7320, 2280, 945, 300 }, combo, ComboItems::Provinces),
            waybillField("sjshi1", "Combo_sjshi1", { 8400, 2280, 855, 270 }),
            waybillField("sjqu", "Text_sjqu", { 9720, 2280, 735, 270 }),
            waybillField("JJDizhi", "Text_JJDizhi", { 840, 2640, 4695, 495 }, multi),
            waybillField("sjdizhi", "Text_sjdizhi", { 6600, 2760, 3855, 360 }, multi),
            waybillField("JJTel1", "Text_JJTel1", { 2280, 3120, 1215, 270 }),
            waybillField("JJTel2", "Text_JJTel2", { 4320, 3120, 1215, 270 }),
            waybillField("sjtel1", "Text_sjtel1", { 7320, 3120, 1455, 270 }),
            waybillField("sjtel2", "Text_sjtel2", { 9720, 3120, 1215, 270 }),
            waybillField("JJwuName", "Text_JJwuName", { 1440, 4080, 1815, 270 }),
            waybillField("JJnum", "Text_JJnum", { 4320, 4080, 495, 270 }),
            waybillField("jjqianname", "Text_jjqianname", { 2040, 5160, 855, 270 }),
            waybillField("jjnian", "Text_jjnian", { 840, 5520, 495, 270 }),
            waybillField("jjyue", "Text_jjyue", { 1680, 5520, 255, 270 }),
            waybillField("jjre", "Text_jjre", { 2160, 5520, 255, 270 }),
        };
        // The receiver and goods boxes empty after a recorded print, ready for the next waybill.
        for (WaybillField& f : list) {
            static const QStringList cleared = { QStringLiteral("sjname"), QStringLiteral("sjshi2"),
                QStringLiteral("sjdanwei"), QStringLiteral("sjdizhi"), QStringLiteral("sjtel1"),
                QStringLiteral("JJwuName"), QStringLiteral("JJnum") };
            f.cleared = cleared.contains(f.name);
            if (f.name == QStringLiteral("JJnum"))
                f.initialText = QStringLiteral("1");
        }
        return list;
    }

    std::vector<Placeholder> placeholders()
    {
        const auto whole = wholePlaceholder;
        std::vector<Placeholder> list = {
            whole("#备注1#", "jjbeizhu1"),
            whole("#备注2#", "jjbeizhu2"),
            whole("#备注3#", "jjbeizhu3"),
            whole("#备注4#", "jjbeizhu4"),
            whole("#寄件人姓名#", "JJname"),
            whole("#始发地#", "JJshifaDi"),
            whole("#寄件单位#", "JJDanwei"),
            whole("#寄件省#", "JJShen"),
            whole("#寄件市县#", "JJShi"),
            whole("#寄件区镇#", "jjqu"),
        };
        const auto add = [&list](std::vector<Placeholder> more) { list.insert(list.end(), more.begin(), more.end()); };
        add(addressPlaceholders(QStringLiteral("#寄件地址"), QStringLiteral("JJDizhi")));
        add({
            whole("#寄件人电话1#", "JJTel1"),
            whole("#寄件人电话2#", "JJTel2"),
            whole("#内件物品#", "JJwuName"),
            whole("#数量#", "JJnum"),
            whole("#寄件人签名#", "jjqianname"),
            whole("#年#", "jjnian"),
            whole("#月#", "jjyue"),
            whole("#日#", "jjre"),
            whole("#收件人姓名#", "sjname"),
            whole("#目的地#", "sjshi2"),
            whole("#收件单位#", "sjdanwei"),
            whole("#收件省#", "sjshen"),
            whole("#收件市县#", "sjshi1"),
            whole("#收件区镇#", "sjqu"),
        });
        add(addressPlaceholders(QStringLiteral("#收件地址"), QStringLiteral("sjdizhi")));
        add({ whole("#收件人电话1#", "sjtel1"), whole("#收件人电话2#", "sjtel2") });
        return list;
    }

    CarrierDefinition build()
    {
        CarrierDefinition c;
        c.name = QStringLiteral("圆通速递");
        c.caption = c.name;
        c.fields = fields();
        // The direct print draws the receiver company before the sender's province, city and
        // district, unlike the layout order.
        c.printOrder = QStringList { QStringLiteral("jjbeizhu1"), QStringLiteral("jjbeizhu2"),
            QStringLiteral("jjbeizhu3"), QStringLiteral("jjbeizhu4"), QStringLiteral("JJname"),
            QStringLiteral("JJshifaDi"), QStringLiteral("sjname"), QStringLiteral("sjshi2"), QStringLiteral("JJDanwei"),
            QStringLiteral("sjdanwei"), QStringLiteral("JJShen"), QStringLiteral("JJShi"), QStringLiteral("jjqu"),
            QStringLiteral("sjshen"), QStringLiteral("sjshi1"), QStringLiteral("sjqu"), QStringLiteral("JJDizhi"),
            QStringLiteral("sjdizhi"), QStringLiteral("JJTel1"), QStringLiteral("JJTel2"), QStringLiteral("sjtel1"),
            QStringLiteral("sjtel2"), QStringLiteral("JJwuName"), QStringLiteral("JJnum"), QStringLiteral("jjqianname"),
            QStringLiteral("jjnian"), QStringLiteral("jjyue"), QStringLiteral("jjre") };
        c.picturePixels = QSize(824, 450);
        c.pictureBoxTwips = QSize(13215, 6795);
        c.dateBoxes = { { QStringLiteral("jjnian"), QStringLiteral("yyyy") },
            { QStringLiteral("jjyue"), QStringLiteral("MM") }, { QStringLiteral("jjre"), QStringLiteral("dd") } };
        c.senderDefaults = {
            { QStringLiteral("jjbeizhu1"), QStringLiteral("jjbeizhu1") },
            { QStringLiteral("jjbeizhu2"), QStringLiteral("jjbeizhu2") },
            { QStringLiteral("jjbeizhu3"), QStringLiteral("jjbeizhu3") },
            { QStringLiteral("jjbeizhu4"), QStringLiteral("jjbeizhu4") },
            { QStringLiteral("寄件人姓名"), QStringLiteral("JJname") },
            { QStringLiteral("寄件人姓名"), QStringLiteral("jjqianname") },
            { QStringLiteral("寄件人电话"), QStringLiteral("JJTel1") },
            { QStringLiteral("手机"), QStringLiteral("JJTel2") },
            { QStringLiteral("市"), QStringLiteral("JJshifaDi") },
            { QStringLiteral("省徵"), QStringLiteral("JJShen") },
            { QStringLiteral("市"), QStringLiteral("JJShi") },
            { QStringLiteral("区镇"), QStringLiteral("jjqu") },
            { QStringLiteral("单位地址"), QStringLiteral("JJDizhi") },
            { QStringLiteral("单位名称"), QStringLiteral("JJDanwei") },
        };
        c.proxies = {
            { 0, QStringLiteral("sjdanwei"), QStringLiteral("代单位名称框移动,关闭微调时还原"),
                { 6720, 1920, 2895, 270 } },
            { 1, QStringLiteral("JJname"), QStringLiteral("代寄件人姓名框移动,关闭微调时还原"),
                { 1800, 1320, 1215, 270 } },
            { 2, QStringLiteral("sjshen"), QStringLiteral("代省框移动,关闭微调时还原"), { 7320, 2400, 975, 270 } },
            { 3, QStringLiteral("JJShen"), QStringLiteral("代省框移动,关闭微调时还原"), { 1800, 2280, 975, 270 } },
        };
        c.senderName = { QStringLiteral("JJname"), { QStringLiteral("jjqianname") } };
        c.contentsPicker = contentsPicker();
        c.receiverPicker = receiverPicker();
        c.companyLookup = companyLookUp({ QStringLiteral("用户姓名1"), QStringLiteral("联系电话1"),
                                            QStringLiteral("联系电话2"), QStringLiteral("省徵"), QStringLiteral("市"),
                                            QStringLiteral("区镇"), QStringLiteral("单位地址") },
            { { QStringLiteral("用户姓名1"), QStringLiteral("sjname") },
                { QStringLiteral("单位地址"), QStringLiteral("sjdizhi") },
                { QStringLiteral("联系电话1"), QStringLiteral("sjtel1") },
                { QStringLiteral("联系电话2"), QStringLiteral("sjtel2") },
                { QStringLiteral("省徵"), QStringLiteral("sjshen") },
                { QStringLiteral("市"), QStringLiteral("sjshi2") },
                { QStringLiteral("市"), QStringLiteral("sjshi1") },
                { QStringLiteral("区镇"), QStringLiteral("sjqu") } });
        c.placeholders = placeholders();
        return c;
    }

} // namespace

const CarrierDefinition& 圆通速递()
{
    static const CarrierDefinition definition = build();
    return definition;
}

} // namespace waybill::carriers
