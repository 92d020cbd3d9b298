#include "waybill/carriers/Carriers.h"

namespace waybill::carriers {

namespace {

    std::vector<WaybillField> fields()
    {
        const auto combo = BoxKind::Combo;
        const auto multi = BoxKind::MultiLineText;
        std::vector<WaybillField> list = {
            waybillField("jjbeizhu1", "Text_jjbeizhu1", { 3360, 240, 5055, 270 }),
            waybillField("jjbeizhu2", "Text_jjbeizhu2", { 2160, 720, 1455, 270 }),
            waybillField("jjbeizhu3", "Text_jjbeizhu3", { 2160, 960, 1455, 270 }),
            waybillField("jjbeizhu4", "Text_jjbeizhu4", { 7080, 1440, 3135, 270 }),
            waybillField("JJname", "Combo_JJname", { 2160, 1800, 1095, 300 }, combo, ComboItems::SenderNames),
            waybillField("JJTel1", "Text_JJTel1", { 4080, 1800, 1575, 270 }),
            waybillField("sjname", "Text_sjname", { 6960, 1800, 1215, 270 }),
            waybillField("sjtel1", "Text_sjtel1", { 9240, 1800, 1695, 270 }),
            waybillField("JJDanwei", "Text_JJDanwei", { 2160, 2280, 2895, 270 }),
            waybillField("sjdanwei", "Text_sjdanwei", { 6960, 2160, 3015, 300 }, combo, ComboItems::Unfilled),
            waybillField("JJDizhi", "Text_JJDizhi", { 2040, 2640, 3615, 855 }, multi),
            waybillField("sjdizhi", "Text_sjdizhi", { 6960, 2520, 3255, 975 }, multi),
            waybillField("jjyonghucode", "Text_jjyonghucode", { 1920, 3480, 1095, 270 }),
            waybillField("jjyoubian", "Text_jjyoubian", { 4560, 3480, 975, 270 }),
            waybillField("sjshi2", "Combo_sjshi2", { 6720, 3480, 975, 270 }),
            waybillField("sjyoubian", "Text_sjyoubian", { 9600, 3480, 975, 270 }),
            waybillField("JJwuName", "Text_JJwuName", { 1680, 4560, 1815, 270 }),
            waybillField("JJnum", "Text_JJnum", { 4680, 4560, 495, 270 }),
            waybillField("jjqianname", "Text_jjqianname", { 2760, 5640, 1095, 270 }),
        };
        // The receiver postcode stays for the next waybill with the sender's boxes.
        setClearedFields(list,
            { QStringLiteral("sjname"), QStringLiteral("sjdanwei"), QStringLiteral("sjdizhi"), QStringLiteral("sjtel1"),
                QStringLiteral("JJwuName"), QStringLiteral("JJnum"), QStringLiteral("sjshi2") });
        for (WaybillField& f : list) {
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
            whole("#寄件人电话#", "JJTel1"),
            whole("#寄件单位#", "JJDanwei"),
        };
        const auto add = [&list](std::vector<Placeholder> more) { list.insert(list.end(), more.begin(), more.end()); };
        add(addressPlaceholders(QStringLiteral("#寄件地址"), QStringLiteral("JJDizhi")));
        add({
            whole("#用户代码#", "jjyonghucode"),
            whole("#寄件邮编#", "jjyoubian"),
            whole("#内件物品#", "JJwuName"),
            whole("#数量#", "JJnum"),
            whole("#寄件人签名#", "jjqianname"),
            whole("#收件人姓名#", "sjname"),
            whole("#收件人电话#", "sjtel1"),
            whole("#收件单位#", "sjdanwei"),
        });
        add(addressPlaceholders(QStringLiteral("#收件地址"), QStringLiteral("sjdizhi")));
        add({ whole("#目的地#", "sjshi2"), whole("#收件邮编#", "sjyoubian") });
        return list;
    }

    CarrierDefinition build()
    {
        CarrierDefinition c;
        c.name = QStringLiteral("EMS国内特快");
        c.caption = c.name;
        c.fields = fields();
        // The layout order, but the receiver postcode is drawn before the destination.
        for (const WaybillField& f : c.fields)
            c.printOrder << f.name;
        c.printOrder.swapItemsAt(c.printOrder.indexOf(QStringLiteral("sjshi2")),
            c.printOrder.indexOf(QStringLiteral("sjyoubian")));
        c.picturePixels = QSize(827, 462);
        c.pictureBoxTwips = QSize(13215, 6915);
        c.senderDefaults = commonSenderDefaults({ { QStringLiteral("邮编"), QStringLiteral("jjyoubian") } });
        // The proxies are text boxes of 375 twips, over their combo boxes.
        c.proxies = {
            { 0, QStringLiteral("sjdanwei"), QStringLiteral("代单位名称框移动,关闭微调时还原"),
                { 6960, 2160, 3015, 375 } },
            { 1, QStringLiteral("JJname"), QStringLiteral("代寄件人姓名框移动,关闭微调时还原"),
                { 2160, 1800, 1095, 375 } },
        };
        c.senderName = { QStringLiteral("JJname"), { QStringLiteral("jjqianname") } };
        c.contentsPicker = contentsPicker();
        c.receiverPicker = receiverPicker();
        c.companyLookup = companyLookUp({ QStringLiteral("用户姓名1"), QStringLiteral("联系电话1"), QStringLiteral("市"),
                                            QStringLiteral("单位地址"), QStringLiteral("邮编") },
            { { QStringLiteral("用户姓名1"), QStringLiteral("sjname") },
                { QStringLiteral("单位地址"), QStringLiteral("sjdizhi") },
                { QStringLiteral("联系电话1"), QStringLiteral("sjtel1") },
                { QStringLiteral("市"), QStringLiteral("sjshi2") },
                { QStringLiteral("邮编"), QStringLiteral("sjyoubian") } });
        c.placeholders = placeholders();
        return c;
    }

} // namespace

const CarrierDefinition& EMS国内特快()
{
    static const CarrierDefinition definition = build();
    return definition;
}

} // namespace waybill::carriers
