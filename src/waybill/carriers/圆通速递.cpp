/*
 * Describes the 圆通速递 waybill as one CarrierDefinition value: its boxes, print order, template
 * placeholders, data sources, menu tile and records list. build() assembles it from fields(),
 * placeholders() and the shared carrier helpers, and the public function at the end hands out the
 * finished object. Box names such as sjname tie the parts together, because the lists refer to a
 * box by that string, so renaming a box means changing every list that mentions it. The helper
 * functions sit in an unnamed namespace, which lets the other carriers use the same function names
 * without a clash.
 */
#include "waybill/carriers/CarrierBuilding.h"
#include "waybill/carriers/Carriers.h"

namespace waybill::carriers {

namespace {

    // Builds the boxes from a table of name, control name and rectangle, then adjusts single boxes
    // in later passes that find them by name. The table therefore has to be complete before those
    // passes run.
    std::vector<WaybillField> fields()
    {
        std::vector<WaybillField> list = fieldsFromTable({
            { "jjbeizhu1", "Text_jjbeizhu1", { 3480, 240, 5055, 270 } },
            { "jjbeizhu2", "Text_jjbeizhu2", { 2040, 720, 1455, 270 } },
            { "jjbeizhu3", "Text_jjbeizhu3", { 2040, 960, 1455, 270 } },
            { "jjbeizhu4", "Text_jjbeizhu4", { 6960, 1200, 3135, 270 } },
            { "JJname", "Combo_JJname", { 1800, 1320, 1095, 300 } },
            { "JJshifaDi", "Combo_JJshifaDi", { 3960, 1320, 1335, 270 } },
            { "sjname", "Text_sjname", { 6960, 1560, 855, 270 } },
            { "sjshi2", "Combo_sjshi2", { 8880, 1560, 1215, 270 } },
            { "JJDanwei", "Text_JJDanwei", { 1800, 1680, 2055, 270 } },
            { "JJShen", "Combo_JJShen", { 1800, 2160, 945, 300 } },
            { "JJShi", "Combo_JJShi", { 3000, 2160, 855, 270 } },
            { "jjqu", "Text_jjqu", { 4320, 2160, 735, 270 } },
            { "sjdanwei", "Text_sjdanwei", { 6720, 1920, 2895, 300 } },
            { "sjshen", "Combo_sjshen", { 7320, 2280, 945, 300 } },
            { "sjshi1", "Combo_sjshi1", { 8400, 2280, 855, 270 } },
            { "sjqu", "Text_sjqu", { 9720, 2280, 735, 270 } },
            { "JJDizhi", "Text_JJDizhi", { 840, 2640, 4695, 495 } },
            { "sjdizhi", "Text_sjdizhi", { 6600, 2760, 3855, 360 } },
            { "JJTel1", "Text_JJTel1", { 2280, 3120, 1215, 270 } },
            { "JJTel2", "Text_JJTel2", { 4320, 3120, 1215, 270 } },
            { "sjtel1", "Text_sjtel1", { 7320, 3120, 1455, 270 } },
            { "sjtel2", "Text_sjtel2", { 9720, 3120, 1215, 270 } },
            { "JJwuName", "Text_JJwuName", { 1440, 4080, 1815, 270 } },
            { "JJnum", "Text_JJnum", { 4320, 4080, 495, 270 } },
            { "jjqianname", "Text_jjqianname", { 2040, 5160, 855, 270 } },
            { "jjnian", "Text_jjnian", { 840, 5520, 495, 270 } },
            { "jjyue", "Text_jjyue", { 1680, 5520, 255, 270 } },
            { "jjre", "Text_jjre", { 2160, 5520, 255, 270 } },
        });
        // The province boxes choose from the provinces; the receiver and goods boxes empty after a
        // recorded print, ready for the next waybill.
        for (WaybillField& f : list) {
            // The comparison is case-sensitive, and the two sides are spelled differently: JJShen
            // for the sender, sjshen for the receiver. A name that matches no row raises no error;
            // the box would just keep the kind the table gave it.
            if (f.name == QStringLiteral("JJShen") || f.name == QStringLiteral("sjshen")) {
                f.kind = BoxKind::Combo;
                f.items = ComboItems::Provinces;
            }
        }
        // Seven boxes are listed. The receiver's province, second city box, district and second
        // telephone (sjshen, sjshi1, sjqu, sjtel2) are not among them, so this call does not name
        // them for emptying.
        setClearedFields(list,
            { QStringLiteral("sjname"), QStringLiteral("sjshi2"), QStringLiteral("sjdanwei"), QStringLiteral("sjdizhi"),
                QStringLiteral("sjtel1"), QStringLiteral("JJwuName"), QStringLiteral("JJnum") });
        return list;
    }

    // Pairs each template token with the box whose text replaces it. All 28 boxes of fields() have
    // an entry here, so a new box needs a token as well if templates are to show it. The receiver
    // has two city boxes with separate tokens: #目的地# takes sjshi2 and #收件市县# takes sjshi1.
    std::vector<Placeholder> placeholders()
    {
        const auto whole = wholeBox;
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
        // The stem is passed without a closing "#", unlike the complete tokens around it, because
        // an address is split over several numbered tokens rather than put in whole.
        append(list, addressPlaceholders(QStringLiteral("#寄件地址"), QStringLiteral("JJDizhi")));
        append(list,
            {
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
        append(list, addressPlaceholders(QStringLiteral("#收件地址"), QStringLiteral("sjdizhi")));
        append(list, { whole("#收件人电话1#", "sjtel1"), whole("#收件人电话2#", "sjtel2") });
        return list;
    }

    // Fills a fresh definition member by member. The name comes first because the caption is
    // copied from it.
    CarrierDefinition build()
    {
        CarrierDefinition c;
        c.name = QStringLiteral("圆通速递");
        c.caption = c.name;
        // The print order that follows repeats the same 28 names by hand instead of deriving them
        // from this list, so a box added to or removed from fields() has to be changed there too.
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
        // The picture's size is in pixels, the box around it in twips. At 96 dpi a pixel is 15
        // twips, so 13215 by 6795 twips is 881 by 453 pixels, a little more than the 774 by 450
        // picture.
        c.picturePixels = QSize(774, 450);
        c.pictureBoxTwips = QSize(13215, 6795);
        // The date is spread over three boxes. In Qt's date formats upper-case MM is the month,
        // while mm would be minutes; both MM and dd keep a leading zero, so the 5th of March gives
        // 03 and 05.
        c.dateBoxes = { { QStringLiteral("jjnian"), QStringLiteral("yyyy") },
            { QStringLiteral("jjyue"), QStringLiteral("MM") }, { QStringLiteral("jjre"), QStringLiteral("dd") } };
        // Each pair runs from a stored sender value to a box. Two values are used twice: 寄件人姓名
        // fills both the name and the signature, and 市 fills both the place of origin and the
        // sender's city. The key 省徵 is spelled the same way in the company look-up below, and the
        // two should stay alike.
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
        c.proxies = comboProxies({ 6720, 1920, 2895, 270 }, { 1800, 1320, 1215, 270 });
        c.proxies.push_back(
            { 2, QStringLiteral("sjshen"), QStringLiteral("代省框移动,关闭微调时还原"), { 7320, 2400, 975, 270 } });
        // The sender's province box gets the same treatment: left edge 1800 as in the table, top
        // 2280 instead of 2160.
        c.proxies.push_back(
            { 3, QStringLiteral("JJShen"), QStringLiteral("代省框移动,关闭微调时还原"), { 1800, 2280, 975, 270 } });
        // The signature box is tied to the sender's name, matching the defaults above, where both
        // take the same value.
        c.senderName = { QStringLiteral("JJname"), { QStringLiteral("jjqianname") } };
        c.contentsPicker = goodsPicker({ { QStringLiteral("物品名称"), QStringLiteral("JJwuName") },
            { QStringLiteral("物品数量"), QStringLiteral("JJnum") } });
        c.receiverPicker = orderReceiverPicker();
        // The first list names the seven columns to read, the second sends them to boxes. There
        // are eight pairs because 市 goes to both sjshi2 and sjshi1. A column used in the second
        // list has to appear in the first as well.
        c.companyLookup = companyLookUp(
            { QStringLiteral("用户姓名1"), QStringLiteral("联系电话1"), QStringLiteral("联系电话2"),
                QStringLiteral("省徵"), QStringLiteral("市"), QStringLiteral("区镇"), QStringLiteral("单位地址") },
            { { QStringLiteral("用户姓名1"), QStringLiteral("sjname") },
                { QStringLiteral("单位地址"), QStringLiteral("sjdizhi") },
                { QStringLiteral("联系电话1"), QStringLiteral("sjtel1") },
                { QStringLiteral("联系电话2"), QStringLiteral("sjtel2") },
                { QStringLiteral("省徵"), QStringLiteral("sjshen") },
                { QStringLiteral("市"), QStringLiteral("sjshi2") }, { QStringLiteral("市"), QStringLiteral("sjshi1") },
                { QStringLiteral("区镇"), QStringLiteral("sjqu") } });
        c.placeholders = placeholders();
        c.menuTile = {
            .position = 1, .area = { 240, 1020, 975, 615 }, .caption = { 360, 1560, 855, 255 }, .iconRgb = 0x6E3CAA
        };
        // The select list has twelve entries and the columns eleven: jilutime comes first and has
        // no heading here, so heading n belongs to select entry n + 1. For example the third
        // heading, 数量, belongs to the fourth entry, JJnum. Insert or remove in both lists at
        // matching places, or the later headings shift against their data. The heading 收件人城市
        // occurs twice, for sjshi2 and for sjshi1.
        c.records = RecordsLayout { .radio = 2,
            .selectList = QStringList { QStringLiteral("jilutime"), QStringLiteral("JJname"),
                QStringLiteral("JJwuName"), QStringLiteral("JJnum"), QStringLiteral("sjname"), QStringLiteral("sjshi2"),
                QStringLiteral("sjdanwei"), QStringLiteral("sjshen"), QStringLiteral("sjshi1"), QStringLiteral("sjqu"),
                QStringLiteral("sjdizhi"), QStringLiteral("sjtel1") },
            .columns = { { QStringLiteral("寄件人姓名"), 1200 }, { QStringLiteral("内件物品"), 1000 },
                { QStringLiteral("数量"), 1000 }, { QStringLiteral("收件人姓名"), 1200 },
                { QStringLiteral("收件人城市"), 1200 }, { QStringLiteral("收件人单位"), 2000 },
                { QStringLiteral("收件人省徽"), 2000 }, { QStringLiteral("收件人城市"), 2000 },
                { QStringLiteral("收件人市区"), 2000 }, { QStringLiteral("收件人地址"), 2000 },
                { QStringLiteral("收件人电话"), 2000 } } };
        return c;
    }

} // namespace

const CarrierDefinition& 圆通速递()
{
    // A function-local static is built on the first call, and C++ guarantees that this happens
    // once even if several threads arrive together. The returned reference stays valid until the
    // program's statics are destroyed.
    static const CarrierDefinition definition = build();
    return definition;
}

} // namespace waybill::carriers
