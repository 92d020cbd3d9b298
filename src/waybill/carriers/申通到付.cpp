/*
 * Defines the 申通到付 waybill, which has no goods boxes but adds postcodes, a handler's signature and
 * a single box for the whole date. build() takes the boxes from fields() and the template tokens
 * from placeholders(), then sets a print order of its own and the sources that fill the boxes. The
 * sender's name reaches three places on this form: the name box, the signature and the handler.
 * The definition is built once, on first request.
 */
#include "waybill/carriers/CarrierBuilding.h"
#include "waybill/carriers/Carriers.h"

namespace waybill::carriers {

namespace {

    // Builds the 19 boxes and marks five receiver boxes for emptying. jjnian is 1215 wide because
    // it takes a full date, where forms with separate year, month and day boxes give it 495.
    std::vector<WaybillField> fields()
    {
        std::vector<WaybillField> list = fieldsFromTable({
            { "jjbeizhu1", "Text_jjbeizhu1", { 2760, 720, 5055, 270 } },
            { "jjbeizhu2", "Text_jjbeizhu2", { 1680, 1200, 1455, 270 } },
            { "jjbeizhu3", "Text_jjbeizhu3", { 1680, 1440, 1455, 270 } },
            { "jjbeizhu4", "Text_jjbeizhu4", { 5880, 1440, 3135, 270 } },
            { "JJname", "Combo_JJname", { 1680, 1800, 1095, 300 } },
            { "JJshifaDi", "Combo_JJshifaDi", { 10200, 1800, 975, 270 } },
            { "sjname", "Text_sjname", { 5880, 1800, 975, 270 } },
            { "sjshi2", "Combo_sjshi2", { 10200, 2280, 975, 270 } },
            { "JJDanwei", "Text_JJDanwei", { 1680, 2280, 3135, 270 } },
            { "sjdanwei", "Text_sjdanwei", { 5880, 2280, 3015, 300 } },
            { "JJDizhi", "Text_JJDizhi", { 1200, 2880, 3615, 975 } },
            { "sjdizhi", "Text_sjdizhi", { 5400, 2880, 3735, 975 } },
            { "JJTel1", "Text_JJTel1", { 3600, 1800, 1215, 270 } },
            { "sjtel1", "Text_sjtel1", { 7800, 1800, 1215, 270 } },
            { "jjyoubian", "Text_jjyoubian", { 4080, 4200, 975, 270 } },
            { "sjyoubian", "Text_sjyoubian", { 8280, 4200, 975, 270 } },
            { "jjjingbanren", "Text_jjjingbanren", { 2280, 4560, 1095, 270 } },
            { "jjqianname", "Text_jjqianname", { 7560, 4560, 1095, 270 } },
            { "jjnian", "Text_jjnian", { 4560, 4560, 1215, 270 } },
        });
        // No goods boxes; the receiver postcode stays for the next waybill.
        setClearedFields(list,
            { QStringLiteral("sjname"), QStringLiteral("sjshi2"), QStringLiteral("sjdanwei"), QStringLiteral("sjdizhi"),
                QStringLiteral("sjtel1") });
        return list;
    }

    // Covers all 19 boxes. With one telephone a side, the telephone tokens carry no number, so a
    // template written for a form with #寄件人电话1# does not fit this one unchanged.
    std::vector<Placeholder> placeholders()
    {
        const auto whole = wholeBox;
        std::vector<Placeholder> list = {
            whole("#备注1#", "jjbeizhu1"),
            whole("#备注2#", "jjbeizhu2"),
            whole("#备注3#", "jjbeizhu3"),
            whole("#备注4#", "jjbeizhu4"),
            whole("#寄件人姓名#", "JJname"),
            whole("#寄件人电话#", "JJTel1"),
            whole("#始发地#", "JJshifaDi"),
            whole("#寄件单位#", "JJDanwei"),
        };
        // The address box is the one sender box here that is split over several tokens; the others
        // go in whole.
        append(list, addressPlaceholders(QStringLiteral("#寄件地址"), QStringLiteral("JJDizhi")));
        append(list,
            {
                whole("#寄件邮编#", "jjyoubian"),
                // The shop's templates carry this one with a blank behind it, which goes with it.
                whole("#经办人签名# ", "jjjingbanren"),
                // The one date box holds the whole date.
                whole("#年#", "jjnian"),
                whole("#寄件人签名#", "jjqianname"),
                whole("#收件人姓名#", "sjname"),
                whole("#收件人电话#", "sjtel1"),
                whole("#目的地#", "sjshi2"),
                whole("#收件单位#", "sjdanwei"),
            });
        append(list, addressPlaceholders(QStringLiteral("#收件地址"), QStringLiteral("sjdizhi")));
        append(list, { whole("#收件邮编#", "sjyoubian") });
        return list;
    }

    CarrierDefinition build()
    {
        CarrierDefinition c;
        c.name = QStringLiteral("申通到付");
        c.caption = c.name;
        // The print order below names the same 19 boxes by hand, so adding, removing or renaming a
        // box has to be done in both places.
        c.fields = fields();
        // Each telephone is drawn right after its name.
        c.printOrder = QStringList { QStringLiteral("jjbeizhu1"), QStringLiteral("jjbeizhu2"),
            QStringLiteral("jjbeizhu3"), QStringLiteral("jjbeizhu4"), QStringLiteral("JJname"),
            QStringLiteral("JJTel1"), QStringLiteral("sjname"), QStringLiteral("sjtel1"), QStringLiteral("JJshifaDi"),
            QStringLiteral("sjshi2"), QStringLiteral("JJDanwei"), QStringLiteral("sjdanwei"), QStringLiteral("JJDizhi"),
            QStringLiteral("sjdizhi"), QStringLiteral("jjyoubian"), QStringLiteral("sjyoubian"),
            QStringLiteral("jjjingbanren"), QStringLiteral("jjqianname"), QStringLiteral("jjnian") };
        c.picturePixels = QSize(774, 460);
        c.pictureBoxTwips = QSize(13215, 6795);
        // A single entry with the complete format, giving ten characters such as a four-digit year
        // followed by -03-05. There are no jjyue and jjre boxes on this form to receive the parts.
        c.dateBoxes = { { QStringLiteral("jjnian"), QStringLiteral("yyyy-MM-dd") } };
        // The sender's name is also given to the handler's box, and the sender's postcode is
        // filled in. The receiver's postcode, sjyoubian, is not a sender value and has no entry.
        c.senderDefaults = senderDefaults(4,
            { { QStringLiteral("寄件人姓名"), QStringLiteral("jjjingbanren") },
                { QStringLiteral("市"), QStringLiteral("JJshifaDi") },
                { QStringLiteral("邮编"), QStringLiteral("jjyoubian") } });
        c.proxies = comboProxies({ 5880, 2280, 3015, 270 }, { 1680, 1800, 1095, 270 });
        // Two boxes are tied to the sender's name here, the signature and the handler. A further
        // box that should repeat the name belongs in this inner list.
        c.senderName = { QStringLiteral("JJname"), { QStringLiteral("jjqianname"), QStringLiteral("jjjingbanren") } };
        // No contents picker is set before this line, in keeping with a form that has no box for
        // goods; the member keeps its default.
        c.receiverPicker = orderReceiverPicker();
        // This form of the call is given the receiver's telephone box instead of explicit column
        // lists. Its second argument is true here, while 申通快递 and 申通淘宝 pass false, so the line
        // should not be copied between them unchecked.
        c.companyLookup = companyLookUp(QStringLiteral("sjtel1"), true);
        c.placeholders = placeholders();
        c.menuTile = {
            .position = 6, .area = { 300, 5460, 975, 795 }, .caption = { 420, 6060, 795, 255 }, .iconRgb = 0xB43C6E
        };
        // Seven entries are selected for six headings, since the leading jilutime has none: JJname
        // pairs with the first heading and sjtel1 with the last. Goods are absent because the form
        // has none, and the postcodes and the handler are not listed either.
        c.records = RecordsLayout { .radio = 6,
            .selectList = QStringList { QStringLiteral("jilutime"), QStringLiteral("JJname"), QStringLiteral("sjname"),
                QStringLiteral("sjshi2"), QStringLiteral("sjdanwei"), QStringLiteral("sjdizhi"),
                QStringLiteral("sjtel1") },
            .columns = { { QStringLiteral("寄件人姓名"), 1200 }, { QStringLiteral("收件人姓名"), 1200 },
                { QStringLiteral("收件人城市"), 1200 }, { QStringLiteral("收件人单位"), 2000 },
                { QStringLiteral("收件人地址"), 2000 }, { QStringLiteral("收件人电话"), 2000 } } };
        return c;
    }

} // namespace

const CarrierDefinition& 申通到付()
{
    // The build runs on the first call, not at program start, and its result lives until the
    // program ends.
    static const CarrierDefinition definition = build();
    return definition;
}

} // namespace waybill::carriers
