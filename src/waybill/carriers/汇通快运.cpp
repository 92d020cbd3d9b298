/*
 * Defines the 汇通快运 waybill, a simpler form in which each side has one address box and no separate
 * province or district. fields() and placeholders() supply the boxes and template tokens, and
 * build() joins them with the look-ups, the records list and a hook of this carrier's own. That
 * hook, contentsText(), exists because goods name and quantity share one box here. The finished
 * definition is created on first use and shared by later callers.
 */
#include "waybill/carriers/CarrierBuilding.h"
#include "waybill/carriers/Carriers.h"

namespace waybill::carriers {

namespace {

    // Builds the 21 boxes, then marks those to empty after a recorded print and finally sets the
    // larger font. Both later steps find boxes by name, so they depend on the spelling used in the
    // table.
    std::vector<WaybillField> fields()
    {
        std::vector<WaybillField> list = fieldsFromTable({
            { "jjbeizhu1", "Text_jjbeizhu1", { 2880, 360, 5055, 270 } },
            { "jjbeizhu2", "Text_jjbeizhu2", { 1920, 960, 1455, 270 } },
            { "jjbeizhu3", "Text_jjbeizhu3", { 1920, 1200, 1455, 270 } },
            { "jjbeizhu4", "Text_jjbeizhu4", { 6480, 1320, 3135, 270 } },
            { "JJname", "Combo_JJname", { 1920, 1560, 1095, 300 } },
            { "JJshifaDi", "Combo_JJshifaDi", { 4080, 1560, 975, 270 } },
            { "sjname", "Text_sjname", { 7080, 1680, 975, 270 } },
            { "sjshi2", "Combo_sjshi2", { 9360, 1680, 975, 270 } },
            { "JJDanwei", "Text_JJDanwei", { 1920, 1920, 3015, 270 } },
            { "sjdanwei", "Text_sjdanwei", { 7080, 2040, 3015, 300 } },
            { "JJDizhi", "Text_JJDizhi", { 1560, 2520, 3855, 885 } },
            { "sjdizhi", "Text_sjdizhi", { 6360, 2520, 4455, 930 } },
            { "JJTel1", "Text_JJTel1", { 2520, 3600, 1215, 270 } },
            { "JJTel2", "Text_JJTel2", { 4440, 3600, 1215, 270 } },
            { "sjtel1", "Text_sjtel1", { 7560, 3600, 1335, 270 } },
            { "sjtel2", "Text_sjtel2", { 9720, 3600, 1215, 270 } },
            { "JJwuName", "Text_JJwuName", { 1080, 4800, 1815, 270 } },
            { "jjqianname", "Text_jjqianname", { 1680, 5280, 855, 270 } },
            { "jjnian", "Text_jjnian", { 840, 5640, 495, 270 } },
            { "jjyue", "Text_jjyue", { 1560, 5640, 255, 270 } },
            { "jjre", "Text_jjre", { 2040, 5640, 255, 270 } },
        });
        // The second receiver phone stays for the next waybill; there is no quantity box.
        setClearedFields(list,
            { QStringLiteral("sjname"), QStringLiteral("sjshi2"), QStringLiteral("sjdanwei"), QStringLiteral("sjdizhi"),
                QStringLiteral("sjtel1"), QStringLiteral("JJwuName") });
        // The company and address boxes show their long texts a little larger.
        for (WaybillField& f : list) {
            // Three boxes match: the sender's company and the two addresses. The receiver's
            // company, sjdanwei, is not in the condition and keeps the font size it already has.
            if (f.name == QStringLiteral("JJDanwei") || f.name == QStringLiteral("JJDizhi")
                || f.name == QStringLiteral("sjdizhi"))
                f.fontPoints = 10.5;
        }
        return list;
    }

    // Gives all 21 boxes a token. There is none for a quantity, since the quantity is already part
    // of the text in JJwuName, nor for province, city or district, which senders type into the
    // address.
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
        };
        append(list, addressPlaceholders(QStringLiteral("#寄件地址"), QStringLiteral("JJDizhi")));
        append(list,
            {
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
        // The receiver's address is split over numbered tokens just like the sender's, so its stem
        // also stops before the closing "#".
        append(list, addressPlaceholders(QStringLiteral("#收件地址"), QStringLiteral("sjdizhi")));
        append(list, { whole("#收件人电话1#", "sjtel1"), whole("#收件人电话2#", "sjtel2") });
        return list;
    }

    // The goods go into one box as name, " / " and quantity; an item without a name changes nothing.
    QString contentsText(const QStringList& row)
    {
        // The name is at index 1 and the quantity at index 2; index 0 is not used. value() returns
        // an empty string past the end of the list, so a short row cannot cause an out-of-range
        // access.
        const QString name = row.value(1);
        if (name.isEmpty())
            return QString();
        // A row of "7", "茶叶", "3" becomes "茶叶 / 3". The separator is added whatever the quantity
        // holds, so with an empty quantity the text ends in " / ".
        return name + QStringLiteral(" / ") + row.value(2);
    }

    CarrierDefinition build()
    {
        CarrierDefinition c;
        c.name = QStringLiteral("汇通快运");
        c.caption = c.name;
        c.fields = fields();
        // Needs c.fields to be filled already; called before the line above, it would work on an
        // empty list. Here the print order comes from the boxes themselves, so a new box needs no
        // second entry.
        c.printOrder = layoutOrder(c.fields);
        c.picturePixels = QSize(774, 458);
        c.pictureBoxTwips = QSize(13215, 6795);
        c.dateBoxes = { { QStringLiteral("jjnian"), QStringLiteral("yyyy") },
            { QStringLiteral("jjyue"), QStringLiteral("MM") }, { QStringLiteral("jjre"), QStringLiteral("dd") } };
        // The added pairs serve boxes that not every carrier has: the mobile number goes to the
        // second telephone and the city to the place of origin.
        c.senderDefaults = senderDefaults(4,
            { { QStringLiteral("手机"), QStringLiteral("JJTel2") },
                { QStringLiteral("市"), QStringLiteral("JJshifaDi") } });
        // Both rectangles repeat the corner and width of their boxes, sjdanwei and JJname, with a
        // height of 270 instead of 300. Keep them in step with the table.
        c.proxies = comboProxies({ 7080, 2040, 3015, 270 }, { 1920, 1560, 1095, 270 });
        c.senderName = { QStringLiteral("JJname"), { QStringLiteral("jjqianname") } };
        // Just the goods name is mapped, to the single goods box. The quantity reaches that box
        // through the hook set on the next line, so the two lines belong together.
        c.contentsPicker = goodsPicker({ { QStringLiteral("物品名称"), QStringLiteral("JJwuName") } });
        c.hooks.contentsText = contentsText;
        c.receiverPicker = orderReceiverPicker();
        // Five columns are read and each fills one box. With no province or district boxes, 市 is
        // needed for the destination alone.
        c.companyLookup
            = companyLookUp({ QStringLiteral("用户姓名1"), QStringLiteral("联系电话1"), QStringLiteral("联系电话2"),
                                QStringLiteral("市"), QStringLiteral("单位地址") },
                { { QStringLiteral("用户姓名1"), QStringLiteral("sjname") },
                    { QStringLiteral("单位地址"), QStringLiteral("sjdizhi") },
                    { QStringLiteral("联系电话1"), QStringLiteral("sjtel1") },
                    { QStringLiteral("联系电话2"), QStringLiteral("sjtel2") },
                    { QStringLiteral("市"), QStringLiteral("sjshi2") } });
        c.placeholders = placeholders();
        c.menuTile = {
            .position = 3, .area = { 240, 2820, 1035, 615 }, .caption = { 390, 3360, 795, 255 }, .iconRgb = 0xDC8214
        };
        // Nine entries are selected and eight headings given, as jilutime at the front has none.
        // Both receiver telephones are recorded, each with its own numbered heading. The quantity
        // has no column of its own and shows up inside 内件物品.
        c.records = RecordsLayout { .radio = 1,
            .selectList
            = QStringList { QStringLiteral("jilutime"), QStringLiteral("JJname"), QStringLiteral("JJwuName"),
                QStringLiteral("sjname"), QStringLiteral("sjshi2"), QStringLiteral("sjdanwei"),
                QStringLiteral("sjdizhi"), QStringLiteral("sjtel1"), QStringLiteral("sjtel2") },
            .columns = { { QStringLiteral("寄件人姓名"), 1200 }, { QStringLiteral("内件物品"), 1000 },
                { QStringLiteral("收件人姓名"), 1200 }, { QStringLiteral("收件人城市"), 1200 },
                { QStringLiteral("收件人单位"), 2000 }, { QStringLiteral("收件人地址"), 2000 },
                { QStringLiteral("收件人电话1"), 2000 }, { QStringLiteral("收件人电话2"), 2000 } } };
        return c;
    }

} // namespace

const CarrierDefinition& 汇通快运()
{
    // Later calls skip build() and return the same constant object, so callers may keep the
    // reference but cannot alter the layout through it.
    static const CarrierDefinition definition = build();
    return definition;
}

} // namespace waybill::carriers
