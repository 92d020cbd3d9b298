/*
 * Builds the description of one carrier's waybill as data: boxes, print order, sources that fill
 * the boxes, template placeholders, menu tile and records list. The field table comes first, since
 * the print order is derived from it and the other parts refer to its fields by name. A field name
 * must therefore match letter for letter wherever it appears. The result is built once, on the
 * first request, and shared from then on.
 */
#include "waybill/carriers/CarrierBuilding.h"
#include "waybill/carriers/Carriers.h"

namespace waybill::carriers {

namespace {

    std::vector<WaybillField> fields()
    {
        // The row order is the layout order, so jjbeizhu1 has position 1 and jjqianname position
        // 19; moving a row renumbers the rows after it. The "Combo_" prefix of sjshi2 does not
        // make it a combo box.
        std::vector<WaybillField> list = fieldsFromTable({
            { "jjbeizhu1", "Text_jjbeizhu1", { 3360, 240, 5055, 270 } },
            { "jjbeizhu2", "Text_jjbeizhu2", { 2160, 720, 1455, 270 } },
            { "jjbeizhu3", "Text_jjbeizhu3", { 2160, 960, 1455, 270 } },
            { "jjbeizhu4", "Text_jjbeizhu4", { 7080, 1440, 3135, 270 } },
            { "JJname", "Combo_JJname", { 2160, 1800, 1095, 300 } },
            { "JJTel1", "Text_JJTel1", { 4080, 1800, 1575, 270 } },
            { "sjname", "Text_sjname", { 6960, 1800, 1215, 270 } },
            { "sjtel1", "Text_sjtel1", { 9240, 1800, 1695, 270 } },
            { "JJDanwei", "Text_JJDanwei", { 2160, 2280, 2895, 270 } },
            { "sjdanwei", "Text_sjdanwei", { 6960, 2160, 3015, 300 } },
            { "JJDizhi", "Text_JJDizhi", { 2040, 2640, 3615, 855 } },
            { "sjdizhi", "Text_sjdizhi", { 6960, 2520, 3255, 975 } },
            { "jjyonghucode", "Text_jjyonghucode", { 1920, 3480, 1095, 270 } },
            { "jjyoubian", "Text_jjyoubian", { 4560, 3480, 975, 270 } },
            { "sjshi2", "Combo_sjshi2", { 6720, 3480, 975, 270 } },
            { "sjyoubian", "Text_sjyoubian", { 9600, 3480, 975, 270 } },
            { "JJwuName", "Text_JJwuName", { 1680, 4560, 1815, 270 } },
            { "JJnum", "Text_JJnum", { 4680, 4560, 495, 270 } },
            { "jjqianname", "Text_jjqianname", { 2760, 5640, 1095, 270 } },
        });
        // The receiver postcode stays for the next waybill with the sender's boxes.
        setClearedFields(list,
            { QStringLiteral("sjname"), QStringLiteral("sjdanwei"), QStringLiteral("sjdizhi"), QStringLiteral("sjtel1"),
                QStringLiteral("JJwuName"), QStringLiteral("JJnum"), QStringLiteral("sjshi2") });
        return list;
    }

    std::vector<Placeholder> placeholders()
    {
        // A short local name for wholeBox; the 19 fields are covered by 17 whole-box placeholders
        // and two addresses of three parts each.
        const auto whole = wholeBox;
        std::vector<Placeholder> list = {
            whole("#备注1#", "jjbeizhu1"),
            whole("#备注2#", "jjbeizhu2"),
            whole("#备注3#", "jjbeizhu3"),
            whole("#备注4#", "jjbeizhu4"),
            whole("#寄件人姓名#", "JJname"),
            whole("#寄件人电话#", "JJTel1"),
            whole("#寄件单位#", "JJDanwei"),
        };
        // The stem keeps its leading # and gets the number and closing # added, giving "#寄件地址1#"
        // to "#寄件地址3#".
        append(list, addressPlaceholders(QStringLiteral("#寄件地址"), QStringLiteral("JJDizhi")));
        append(list,
            {
                whole("#用户代码#", "jjyonghucode"),
                whole("#寄件邮编#", "jjyoubian"),
                whole("#内件物品#", "JJwuName"),
                whole("#数量#", "JJnum"),
                whole("#寄件人签名#", "jjqianname"),
                whole("#收件人姓名#", "sjname"),
                whole("#收件人电话#", "sjtel1"),
                whole("#收件单位#", "sjdanwei"),
            });
        append(list, addressPlaceholders(QStringLiteral("#收件地址"), QStringLiteral("sjdizhi")));
        append(list, { whole("#目的地#", "sjshi2"), whole("#收件邮编#", "sjyoubian") });
        return list;
    }

    CarrierDefinition build()
    {
        CarrierDefinition c;
        // The record table, the layout table, the template and the picture all take their names
        // from this, for example "EMS国内特快XY", so changing it points the program at other tables
        // and files.
        c.name = QStringLiteral("EMS国内特快");
        c.caption = c.name;
        c.fields = fields();
        // The layout order, but the receiver postcode is drawn before the destination.
        c.printOrder = layoutOrder(c.fields);
        // Both names must be in the list, because indexOf gives -1 for a missing one and
        // swapItemsAt needs valid indexes. The two are neighbours, at indexes 14 and 15, so no
        // other field changes its turn.
        c.printOrder.swapItemsAt(
            c.printOrder.indexOf(QStringLiteral("sjshi2")), c.printOrder.indexOf(QStringLiteral("sjyoubian")));
        c.picturePixels = QSize(774, 462);
        c.pictureBoxTwips = QSize(13215, 6915);
        // Four remarks match the four jjbeizhu boxes; the sender's postcode is copied last.
        c.senderDefaults = senderDefaults(4, { { QStringLiteral("邮编"), QStringLiteral("jjyoubian") } });
        // The proxies are text boxes of 375 twips, over their combo boxes.
        c.proxies = comboProxies({ 6960, 2160, 3015, 375 }, { 2160, 1800, 1095, 375 });
        // Choosing a sender name from the list also updates the signature box.
        c.senderName = { QStringLiteral("JJname"), { QStringLiteral("jjqianname") } };
        // A picked row replaces the quantity as well as the contents, so the starting quantity of
        // 1 lasts only until goods are chosen.
        c.contentsPicker = goodsPicker({ { QStringLiteral("物品名称"), QStringLiteral("JJwuName") },
            { QStringLiteral("物品数量"), QStringLiteral("JJnum") } });
        c.receiverPicker = orderReceiverPicker();
        // The flag adds the receiver's postcode to the boxes the look-up fills.
        c.companyLookup = companyLookUp(QStringLiteral("sjtel1"), true);
        c.placeholders = placeholders();
        // Positions count from 0, so this is the eighth tile; the carriers' positions must leave
        // no gap.
        c.menuTile = {
            .position = 7, .area = { 360, 6420, 855, 615 }, .caption = { 360, 6960, 1095, 255 }, .iconRgb = 0x1E6E3C
        };
        c.records = fullRecords(4);
        return c;
    }

} // namespace

const CarrierDefinition& EMS国内特快()
{
    // The carrier list stores this object's address, so it has to be a static that outlives the
    // call.
    static const CarrierDefinition definition = build();
    return definition;
}

} // namespace waybill::carriers
