#include "waybill/carriers/Carriers.h"

namespace waybill::carriers {

namespace {

    std::vector<WaybillField> fields()
    {
        const auto combo = BoxKind::Combo;
        const auto multi = BoxKind::MultiLineText;
        std::vector<WaybillField> list = {
            waybillField("jjbeizhu1", "Text_jjbeizhu1", { 2880, 360, 5055, 270 }),
            waybillField("jjbeizhu2", "Text_jjbeizhu2", { 1920, 960, 1455, 270 }),
            waybillField("jjbeizhu3", "Text_jjbeizhu3", { 1920, 1200, 1455, 270 }),
            waybillField("jjbeizhu4", "Text_jjbeizhu4", { 6480, 1320, 3135, 270 }),
            waybillField("JJname", "Combo_JJname", { 1920, 1560, 1095, 300 }, combo, ComboItems::SenderNames),
            waybillField("JJshifaDi", "Combo_JJshifaDi", { 4080, 1560, 975, 270 }),
            waybillField("sjname", "Text_sjname", { 7080, 1680, 975, 270 }),
            waybillField("sjshi2", "Combo_sjshi2", { 9360, 1680, 975, 270 }),
            waybillField("JJDanwei", "Text_JJDanwei", { 1920, 1920, 3015, 270 }),
            waybillField("sjdanwei", "Text_sjdanwei", { 7080, 2040, 3015, 300 }, combo, ComboItems::Unfilled),
            waybillField("JJDizhi", "Text_JJDizhi", { 1560, 2520, 3855, 885 }, multi),
            waybillField("sjdizhi", "Text_sjdizhi", { 6360, 2520, 4455, 930 }, multi),
            waybillField("JJTel1", "Text_JJTel1", { 2520, 3600, 1215, 270 }),
            waybillField("JJTel2", "Text_JJTel2", { 4440, 3600, 1215, 270 }),
            waybillField("sjtel1", "Text_sjtel1", { 7560, 3600, 1335, 270 }),
            waybillField("sjtel2", "Text_sjtel2", { 9720, 3600, 1215, 270 }),
            waybillField("JJwuName", "Text_JJwuName", { 1080, 4800, 1815, 270 }),
            waybillField("jjqianname", "Text_jjqianname", { 1680, 5280, 855, 270 }),
            waybillField("jjnian", "Text_jjnian", { 840, 5640, 495, 270 }),
            waybillField("jjyue", "Text_jjyue", { 1560, 5640, 255, 270 }),
            waybillField("jjre", "Text_jjre", { 2040, 5640, 255, 270 }),
        };
        // The second receiver phone stays for the next waybill; there is no quantity box.
        setClearedFields(list,
            { QStringLiteral("sjname"), QStringLiteral("sjshi2"), QStringLiteral("sjdanwei"), QStringLiteral("sjdizhi"),
                QStringLiteral("sjtel1"), QStringLiteral("JJwuName") });
        // The company and address boxes show their long texts a little larger.
        for (WaybillField& f : list) {
            if (f.name == QStringLiteral("JJDanwei") || f.name == QStringLiteral("JJDizhi")
                || f.name == QStringLiteral("sjdizhi"))
                f.fontPoints = 10.5;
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
        };
        const auto add = [&list](std::vector<Placeholder> more) { list.insert(list.end(), more.begin(), more.end()); };
        add(addressPlaceholders(QStringLiteral("#寄件地址"), QStringLiteral("JJDizhi")));
        add({
            whole("#寄件人电话1#", "JJTel1"),
            whole("#寄件人电话2#", "JJTel2"),
            whole("#内件物品#", "JJwuName"),
            whole("#寄件人签名#", "jjqianname"),
            whole("#年#", "jjnian"),
            whole("#月#", "jjyue"),
            whole("#日#", "jjre"),
            whole("#收件人姓名#", "sjname"),
            whole("#目的地#", "sjshi2"),
            whole("#收件单位#", "sjdanwei"),
        });
        add(addressPlaceholders(QStringLiteral("#收件地址"), QStringLiteral("sjdizhi")));
        add({ whole("#收件人电话1#", "sjtel1"), whole("#收件人电话2#", "sjtel2") });
        return list;
    }

    // The goods go into one box as name, " / " and quantity; an item without a name changes nothing.
    QString contentsText(const QStringList& row)
    {
        const QString name = row.value(1);
        if (name.isEmpty())
            return QString();
        return name + QStringLiteral(" / ") + row.value(2);
    }

    CarrierDefinition build()
    {
        CarrierDefinition c;
        c.name = QStringLiteral("汇通快运");
        c.caption = c.name;
        c.fields = fields();
        for (const WaybillField& f : c.fields)
            c.printOrder << f.name;
        c.picturePixels = QSize(818, 458);
        c.pictureBoxTwips = QSize(13215, 6795);
        c.dateBoxes = { { QStringLiteral("jjnian"), QStringLiteral("yyyy") },
            { QStringLiteral("jjyue"), QStringLiteral("MM") }, { QStringLiteral("jjre"), QStringLiteral("dd") } };
        c.senderDefaults = commonSenderDefaults(
            { { QStringLiteral("手机"), QStringLiteral("JJTel2") }, { QStringLiteral("市"), QStringLiteral("JJshifaDi") } });
        c.proxies = {
            { 0, QStringLiteral("sjdanwei"), QStringLiteral("代单位名称框移动,关闭微调时还原"),
                { 7080, 2040, 3015, 270 } },
            { 1, QStringLiteral("JJname"), QStringLiteral("代寄件人姓名框移动,关闭微调时还原"),
                { 1920, 1560, 1095, 270 } },
        };
        c.senderName = { QStringLiteral("JJname"), { QStringLiteral("jjqianname") } };
        RowSource goods = contentsPicker();
        goods.targets = { { QStringLiteral("物品名称"), QStringLiteral("JJwuName") } };
        c.contentsPicker = goods;
        c.hooks.contentsText = contentsText;
        c.receiverPicker = receiverPicker();
        c.companyLookup = companyLookUp({ QStringLiteral("用户姓名1"), QStringLiteral("联系电话1"),
                                            QStringLiteral("联系电话2"), QStringLiteral("市"), QStringLiteral("单位地址") },
            { { QStringLiteral("用户姓名1"), QStringLiteral("sjname") },
                { QStringLiteral("单位地址"), QStringLiteral("sjdizhi") },
                { QStringLiteral("联系电话1"), QStringLiteral("sjtel1") },
                { QStringLiteral("联系电话2"), QStringLiteral("sjtel2") },
                { QStringLiteral("市"), QStringLiteral("sjshi2") } });
        c.placeholders = placeholders();
        return c;
    }

} // namespace

const CarrierDefinition& 汇通快运()
{
    static const CarrierDefinition definition = build();
    return definition;
}

} // namespace waybill::carriers
