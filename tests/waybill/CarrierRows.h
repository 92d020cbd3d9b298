// The carriers' rows of expectations, one per carrier definition, and the fixture that opens each one's window.
#pragma once

#include "waybill/WaybillWindowFixture.h"

#include "platform/Geometry.h"
#include "waybill/WaybillTexts.h"
#include "waybill/carriers/CarrierBuilding.h"

#include <QApplication>
#include <QPrinter>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <tuple>

namespace carriertest {

using namespace waybill;
// The sender defaults every case starts from; the address keeps the blank at its end.
inline const QHash<QString, QString>& senderDefaults()
{
    // Built on the first call and shared by every later one, so callers get a reference to one
    // constant map. The values come back in the expected rows: 寄件人姓名 is the 王五 of JJname and
    // jjqianname, and 邮编 is the 310012 of jjyoubian where a carrier has that box.
    static const QHash<QString, QString> defaults = { { "jjbeizhu1", "备注一" }, { "jjbeizhu2", "备注二" },
        { "jjbeizhu3", "备注三" }, { "jjbeizhu4", "备注四" }, { "寄件人姓名", "王五" },
        { "寄件人电话", "0571-88886666" }, { "手机", "13800138000" }, { "省徵", "浙江" }, { "市", "杭州" },
        { "区镇", "西湖区" }, { "单位地址", "文三路128号 " }, { "单位名称", "某某电商" }, { "邮编", "310012" } };
    return defaults;
}

// Takes the base map by value, so a shared constant such as FourRemarks stays as it is while a row
// builds its own variant.
inline QHash<QString, QString> with(QHash<QString, QString> boxes, const QHash<QString, QString>& more)
{
    // A name present in both maps takes the text from `more`, so a row can override a common box
    // as well as add one.
    boxes.insert(more);
    return boxes;
}

// The boxes the defaults fill in every carrier that keeps three remarks, and in every one that keeps four.
const QHash<QString, QString> ThreeRemarks = { { "jjbeizhu1", "备注一" }, { "jjbeizhu2", "备注二" },
    { "jjbeizhu3", "备注三" }, { "JJname", "王五" }, { "jjqianname", "王五" }, { "JJTel1", "0571-88886666" },
    { "JJDizhi", "文三路128号 " }, { "JJDanwei", "某某电商" } };
// Copied from ThreeRemarks at start-up, so it has to stay below it. The eight boxes there become
// nine here.
const QHash<QString, QString> FourRemarks = with(ThreeRemarks, { { "jjbeizhu4", "备注四" } });

// An aggregate filled by position in CarrierRows: a new member in the middle shifts the values in
// every row. Neighbours of one type, such as `title` and `tab`, can be swapped without the
// compiler noticing.
struct CarrierRow {
    // A function instead of a reference, so building the table does not call into the definitions;
    // they are fetched when a test asks. Definitions are compared by address, so each call has to
    // return the same object.
    const CarrierDefinition& (*carrier)();
    // The boxes the sender defaults fill (every other box keeps its initial text), the date boxes
    // apart, and the date boxes with the format each shows today's date in.
    QHash<QString, QString> loaded;
    // Empty for EMS国内特快, which has no date boxes. 申通到付 puts the whole date into jjnian with
    // "yyyy-MM-dd" instead of splitting it over three boxes.
    std::vector<std::pair<QString, QString>> dates;
    // Kept apart from `tab` because two carriers differ: 申通淘宝 expects an empty title over a named
    // tab, and 申通快递 has the tab 申通打印.
    QString title; // the window's title bar
    QString tab; // the caption of the waybill's tab
    // Only 汇通快运 sets a size of its own, 10.5 points.
    double companyPointSize; // the sender company box's font; 0: the window's own
    QStringList batchEmptied; // the boxes a batch row empties because it does not fill them
    // The usual single box is the default, but rows still spell it out because the members after
    // it are filled by position. 申通到付 signs jjjingbanren as well.
    QStringList signatures = { "jjqianname" }; // the boxes a chosen sender name signs
    // The goods and quantity boxes after the goods picker brings the item 茶杯 of quantity 2, and
    // after it brings an item without a name of quantity 5; none for a carrier without the picker.
    std::optional<std::pair<QString, QString>> picked;
    // Means something only when `picked` holds a value. It describes the state after both picks in
    // turn on the same window: 汇通快运 still shows "茶杯 / 2" because the second pick leaves its box
    // alone. The quantity stays empty for 申通淘宝 and 韵达快运, whose layouts have no JJnum.
    std::pair<QString, QString> pickedNameless;
    // The receiver boxes the company look-up fills, and how a failing look-up begins its message
    // (empty: it names no handler).
    QHash<QString, QString> lookedUp;
    QString lookUpFailure;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CarrierRow. Without it a failing case would show the row as raw bytes instead of the carrier's
// name.
inline void PrintTo(const CarrierRow& row, std::ostream* out) { *out << row.carrier().name.toStdString(); }

// The three pairs are copied into the rows below. On 5 March 2024 they expect "2024", "03" and
// "05", with the leading zeros kept.
const std::pair<QString, QString> Year { "jjnian", "yyyy" };
// Upper case matters: in Qt's date formats "mm" stands for minutes.
const std::pair<QString, QString> Month { "jjyue", "MM" };
const std::pair<QString, QString> Day { "jjre", "dd" };

// The order of the rows gives the cases their numbers, so a row put in the middle renames the
// cases after it. A box listed with an empty text is an expectation too: 顺丰速运 wants JJTel2 empty
// where 圆通速递 and 汇通快运 want the mobile number, and its look-up brings the telephone to sjtel2
// instead of sjtel1.
inline const CarrierRow CarrierRows[] = {
    { carriers::圆通速递,
        with(FourRemarks,
            { { "JJTel2", "13800138000" }, { "JJshifaDi", "杭州" }, { "JJShen", "浙江" }, { "JJShi", "杭州" },
                { "jjqu", "西湖区" }, { "JJnum", "1" } }),
        { Year, Month, Day }, "圆通速递", "圆通速递", 0, { "sjtel2", "sjshen", "sjshi1", "sjqu", "JJnum" },
        { "jjqianname" }, std::pair { "茶杯", "2" }, { "", "5" },
        { { "sjname", "欧尼尔" }, { "sjdizhi", "南京东路1号" }, { "sjtel1", "021-1111" }, { "sjtel2", "" },
            { "sjshen", "上海" }, { "sjshi2", "上海市" }, { "sjshi1", "上海市" }, { "sjqu", "" } },
        "SQLiteText_sjdanwei_Click：" },
    { carriers::申通淘宝, with(FourRemarks, { { "JJshifaDi", "杭州" } }), { Month, Day }, "", "申通淘宝", 0, {},
        { "jjqianname" }, std::pair { "茶杯", "" }, { "", "" },
        { { "sjname", "欧尼尔" }, { "sjdizhi", "南京东路1号" }, { "sjtel1", "021-1111" }, { "sjshi2", "上海市" } },
        "SQLiteText_sjdanwei_Click：" },
    { carriers::顺丰速运, with(ThreeRemarks, { { "JJshifaDi", "杭州" }, { "JJTel2", "" }, { "JJnum", "1" } }),
        { Month, Day }, "顺丰速运", "顺丰速运", 0, { "sjtel2" }, { "jjqianname" }, std::pair { "茶杯", "2" },
        { "", "5" },
        { { "sjname", "欧尼尔" }, { "sjdizhi", "南京东路1号" }, { "sjtel2", "021-1111" }, { "sjshi2", "上海市" } },
        "SQLiteText_sjdanwei_Click：" },
    { carriers::韵达快运, with(FourRemarks, { { "JJshifaDi", "杭州" }, { "jjyoubian", "310012" } }),
        { Year, Month, Day }, "韵达快运", "韵达快运", 0, { "sjyoubian" }, { "jjqianname" }, std::pair { "茶杯", "" },
        { "", "" },
        { { "sjname", "欧尼尔" }, { "sjdizhi", "南京东路1号" }, { "sjtel1", "021-1111" }, { "sjshi2", "上海市" },
            { "sjyoubian", "200001" } },
        "SQLiteText_sjdanwei_Click：" },
    { carriers::EMS国内特快, with(FourRemarks, { { "jjyoubian", "310012" } }), {}, "EMS国内特快", "EMS国内特快", 0,
        { "sjyoubian", "JJnum" }, { "jjqianname" }, std::pair { "茶杯", "2" }, { "", "5" },
        { { "sjname", "欧尼尔" }, { "sjdizhi", "南京东路1号" }, { "sjtel1", "021-1111" }, { "sjshi2", "上海市" },
            { "sjyoubian", "200001" } },
        "SQLiteText_sjdanwei_Click：" },
    // 汇通快运 joins name and quantity, and keeps its box for an item without a name.
    { carriers::汇通快运, with(FourRemarks, { { "JJTel2", "13800138000" }, { "JJshifaDi", "杭州" } }),
        { Year, Month, Day }, "汇通快运", "汇通快运", 10.5, { "sjtel2" }, { "jjqianname" },
        std::pair { "茶杯 / 2", "" }, { "茶杯 / 2", "" },
        { { "sjname", "欧尼尔" }, { "sjdizhi", "南京东路1号" }, { "sjtel1", "021-1111" }, { "sjtel2", "" },
            { "sjshi2", "上海市" } },
        "SQLiteText_sjdanwei_Click：" },
    { carriers::申通到付,
        with(FourRemarks, { { "JJshifaDi", "杭州" }, { "jjyoubian", "310012" }, { "jjjingbanren", "王五" } }),
        { { "jjnian", "yyyy-MM-dd" } }, "申通到付", "申通到付", 0, { "sjyoubian" }, { "jjqianname", "jjjingbanren" },
        std::nullopt, {},
        { { "sjname", "欧尼尔" }, { "sjdizhi", "南京东路1号" }, { "sjtel1", "021-1111" }, { "sjshi2", "上海市" },
            { "sjyoubian", "200001" } },
        "SQLiteText_sjdanwei_Click：" },
    { carriers::申通快递, with(FourRemarks, { { "JJshifaDi", "杭州" } }), { Year, Month, Day }, "申通快递", "申通打印",
        0, { "JJnum" }, { "jjqianname" }, std::pair { "茶杯", "2" }, { "", "5" },
        { { "sjname", "欧尼尔" }, { "sjdizhi", "南京东路1号" }, { "sjtel1", "021-1111" }, { "sjshi2", "上海市" } },
        "" },
};

// What each definition holds of its carrier's waybill, beside what its window shows.
struct DefinitionRow {
    // The key definitionRow() searches by, through the address of the definition it returns.
    const CarrierDefinition& (*carrier)();
    QSize client; // twips
    // Not to be worked out from `pictureBox`: at 96 dpi a pixel is 15 twips, so 774 pixels make
    // 11610 twips, while the boxes are 13110 to 13215 wide.
    QSize picture; // pixels, of the shipped picture too
    // In every row 60 twips narrower than `client`. It is 1050 lower in height too, except for
    // EMS国内特快, where the difference is 930 (7845 - 6915).
    QSize pictureBox; // twips, the picture's box on the window
    QStringList fields; // in layout order
    // Boxes the window shows but the record table has no column for: the four remarks of 申通淘宝 and
    // both postcodes of 韵达快运. The other rows leave it empty.
    QStringList notStored;
    QStringList receivers;
    // Not the same set as `receivers`. Goods boxes can be in it, and some receiver boxes stay
    // filled: 圆通速递 empties JJwuName and JJnum but keeps sjshen, sjshi1, sjqu and sjtel2.
    QStringList cleared; // what a print empties
    // Control names, not field names. The prefix does not tell the kind of control: Text_sjdanwei
    // is a combo box for every carrier.
    QStringList combos; // the combo boxes' control names
    // When given, it names the same boxes as `fields` in another order. 圆通速递, for one, prints
    // sjdanwei straight after JJDanwei, though three sender boxes lie between them in the layout.
    QStringList printOrder; // empty: the layout order
    // Not one to a field: an address is spread over three placeholders, and 申通快递 splits each
    // company over two. The blank after "#经办人签名#" in the row of 申通到付 is part of that entry.
    QStringList placeholders; // the template's, in order
    // One entry for each combo box, but numbered in an order of its own: sjdanwei is 0 and JJname
    // is 1, while `combos` starts with Combo_JJname. The height is 375 or 270 twips, the same
    // within a row.
    std::vector<std::tuple<QString, int, int>> proxies; // field, index, design height
    // Both agree with places in `fields` counted from 1. 顺丰速运 has only three remarks, so JJname is
    // 4th and sjdanwei 9th; 圆通速递 has its three extra sender boxes in between, which moves sjdanwei
    // from 10th to 13th.
    std::pair<int, int> positions; // the layout positions of JJname and sjdanwei, past the heights skipped
};

// Rows are looked up by definition, not by index, so their order is free. A carrier added to
// CarrierRows needs a row here as well, or definitionRow() throws for it.
inline const DefinitionRow DefinitionRows[] = {
    { carriers::圆通速递, { 13275, 7845 }, { 774, 450 }, { 13215, 6795 },
        { "jjbeizhu1", "jjbeizhu2", "jjbeizhu3", "jjbeizhu4", "JJname", "JJshifaDi", "sjname", "sjshi2", "JJDanwei",
            "JJShen", "JJShi", "jjqu", "sjdanwei", "sjshen", "sjshi1", "sjqu", "JJDizhi", "sjdizhi", "JJTel1", "JJTel2",
            "sjtel1", "sjtel2", "JJwuName", "JJnum", "jjqianname", "jjnian", "jjyue", "jjre" },
        {}, { "sjname", "sjshi2", "sjdanwei", "sjshen", "sjshi1", "sjqu", "sjdizhi", "sjtel1", "sjtel2" },
        { "sjname", "sjshi2", "sjdanwei", "sjdizhi", "sjtel1", "JJwuName", "JJnum" },
        { "Combo_JJname", "Combo_JJShen", "Text_sjdanwei", "Combo_sjshen" },
        { "jjbeizhu1", "jjbeizhu2", "jjbeizhu3", "jjbeizhu4", "JJname", "JJshifaDi", "sjname", "sjshi2", "JJDanwei",
            "sjdanwei", "JJShen", "JJShi", "jjqu", "sjshen", "sjshi1", "sjqu", "JJDizhi", "sjdizhi", "JJTel1", "JJTel2",
            "sjtel1", "sjtel2", "JJwuName", "JJnum", "jjqianname", "jjnian", "jjyue", "jjre" },
        { "#备注1#", "#备注2#", "#备注3#", "#备注4#", "#寄件人姓名#", "#始发地#", "#寄件单位#", "#寄件省#",
            "#寄件市县#", "#寄件区镇#", "#寄件地址1#", "#寄件地址2#", "#寄件地址3#", "#寄件人电话1#", "#寄件人电话2#",
            "#内件物品#", "#数量#", "#寄件人签名#", "#年#", "#月#", "#日#", "#收件人姓名#", "#目的地#", "#收件单位#",
            "#收件省#", "#收件市县#", "#收件区镇#", "#收件地址1#", "#收件地址2#", "#收件地址3#", "#收件人电话1#",
            "#收件人电话2#" },
        { { "sjdanwei", 0, 270 }, { "JJname", 1, 270 }, { "sjshen", 2, 270 }, { "JJShen", 3, 270 } }, { 5, 13 } },
    { carriers::申通淘宝, { 13245, 8010 }, { 774, 454 }, { 13185, 6960 },
        { "jjbeizhu1", "jjbeizhu2", "jjbeizhu3", "jjbeizhu4", "JJname", "JJshifaDi", "sjname", "sjshi2", "JJDanwei",
            "sjdanwei", "JJDizhi", "sjdizhi", "JJTel1", "sjtel1", "JJwuName", "jjqianname", "jjyue", "jjre" },
        { "jjbeizhu1", "jjbeizhu2", "jjbeizhu3", "jjbeizhu4" }, { "sjname", "sjshi2", "sjdanwei", "sjdizhi", "sjtel1" },
        { "sjname", "sjshi2", "sjdanwei", "sjdizhi", "sjtel1", "JJwuName" }, { "Combo_JJname", "Text_sjdanwei" }, {},
        { "#备注1#", "#备注2#", "#备注3#", "#备注4#", "#寄件地址1#", "#寄件地址2#", "#寄件地址3#", "#寄件人姓名#",
            "#始发地#", "#寄件单位#", "#寄件人电话#", "#内件物品#", "#寄件人签名#", "#月#", "#日#", "#收件地址1#",
            "#收件地址2#", "#收件地址3#", "#收件人姓名#", "#目的地#", "#收件单位#", "#收件人电话#" },
        { { "sjdanwei", 0, 375 }, { "JJname", 1, 375 } }, { 5, 10 } },
    { carriers::顺丰速运, { 13170, 8685 }, { 774, 512 }, { 13110, 7635 },
        { "jjbeizhu1", "jjbeizhu2", "jjbeizhu3", "JJname", "JJshifaDi", "sjname", "sjshi2", "JJDanwei", "sjdanwei",
            "JJDizhi", "sjdizhi", "JJTel1", "JJTel2", "jjqianname", "jjyue", "jjre", "sjtel1", "sjtel2", "JJwuName",
            "JJnum" },
        {}, { "sjname", "sjshi2", "sjdanwei", "sjdizhi", "sjtel1", "sjtel2" },
        { "sjname", "sjshi2", "sjdanwei", "sjdizhi", "sjtel1", "JJwuName" }, { "Combo_JJname", "Text_sjdanwei" }, {},
        { "#备注1#", "#备注2#", "#备注3#", "#寄件人姓名#", "#始发地#", "#寄件单位#", "#寄件地址1#", "#寄件地址2#",
            "#寄件地址3#", "#寄件人电话1#", "#寄件人电话2#", "#内件物品#", "#数量#", "#寄件人签名#", "#月#", "#日#",
            "#收件人姓名#", "#目的地#", "#收件单位#", "#收件地址1#", "#收件地址2#", "#收件地址3#", "#收件人电话1#",
            "#收件人电话2#" },
        { { "sjdanwei", 0, 375 }, { "JJname", 1, 375 } }, { 4, 9 } },
    { carriers::韵达快运, { 13275, 7770 }, { 774, 451 }, { 13215, 6720 },
        { "jjbeizhu1", "jjbeizhu2", "jjbeizhu3", "jjbeizhu4", "JJname", "JJshifaDi", "sjname", "sjshi2", "JJDanwei",
            "sjdanwei", "JJDizhi", "sjdizhi", "JJTel1", "jjyoubian", "sjtel1", "sjyoubian", "JJwuName", "jjqianname",
            "jjnian", "jjyue", "jjre" },
        { "jjyoubian", "sjyoubian" }, { "sjname", "sjshi2", "sjdanwei", "sjdizhi", "sjtel1", "sjyoubian" },
        { "sjname", "sjshi2", "sjdanwei", "sjdizhi", "sjtel1", "JJwuName" }, { "Combo_JJname", "Text_sjdanwei" },
        { "jjbeizhu1", "jjbeizhu2", "jjbeizhu3", "jjbeizhu4", "JJname", "JJshifaDi", "sjname", "sjshi2", "JJDanwei",
            "sjdanwei", "JJDizhi", "sjdizhi", "JJTel1", "sjtel1", "jjyoubian", "sjyoubian", "JJwuName", "jjqianname",
            "jjnian", "jjyue", "jjre" },
        { "#备注1#", "#备注2#", "#备注3#", "#备注4#", "#寄件人姓名#", "#始发地#", "#寄件单位#", "#寄件地址1#",
            "#寄件地址2#", "#寄件地址3#", "#寄件人电话#", "#寄件邮编#", "#内件物品#", "#寄件人签名#", "#年#", "#月#",
            "#日#", "#收件人姓名#", "#目的地#", "#收件单位#", "#收件地址1#", "#收件地址2#", "#收件地址3#",
            "#收件人电话#", "#收件邮编#" },
        { { "sjdanwei", 0, 375 }, { "JJname", 1, 375 } }, { 5, 10 } },
    { carriers::EMS国内特快, { 13275, 7845 }, { 774, 462 }, { 13215, 6915 },
        { "jjbeizhu1", "jjbeizhu2", "jjbeizhu3", "jjbeizhu4", "JJname", "JJTel1", "sjname", "sjtel1", "JJDanwei",
            "sjdanwei", "JJDizhi", "sjdizhi", "jjyonghucode", "jjyoubian", "sjshi2", "sjyoubian", "JJwuName", "JJnum",
            "jjqianname" },
        {}, { "sjname", "sjtel1", "sjdanwei", "sjdizhi", "sjshi2", "sjyoubian" },
        { "sjname", "sjtel1", "sjdanwei", "sjdizhi", "sjshi2", "JJwuName", "JJnum" },
        { "Combo_JJname", "Text_sjdanwei" },
        { "jjbeizhu1", "jjbeizhu2", "jjbeizhu3", "jjbeizhu4", "JJname", "JJTel1", "sjname", "sjtel1", "JJDanwei",
            "sjdanwei", "JJDizhi", "sjdizhi", "jjyonghucode", "jjyoubian", "sjyoubian", "sjshi2", "JJwuName", "JJnum",
            "jjqianname" },
        { "#备注1#", "#备注2#", "#备注3#", "#备注4#", "#寄件人姓名#", "#寄件人电话#", "#寄件单位#", "#寄件地址1#",
            "#寄件地址2#", "#寄件地址3#", "#用户代码#", "#寄件邮编#", "#内件物品#", "#数量#", "#寄件人签名#",
            "#收件人姓名#", "#收件人电话#", "#收件单位#", "#收件地址1#", "#收件地址2#", "#收件地址3#", "#目的地#",
            "#收件邮编#" },
        { { "sjdanwei", 0, 375 }, { "JJname", 1, 375 } }, { 5, 10 } },
    { carriers::汇通快运, { 13275, 7845 }, { 774, 458 }, { 13215, 6795 },
        { "jjbeizhu1", "jjbeizhu2", "jjbeizhu3", "jjbeizhu4", "JJname", "JJshifaDi", "sjname", "sjshi2", "JJDanwei",
            "sjdanwei", "JJDizhi", "sjdizhi", "JJTel1", "JJTel2", "sjtel1", "sjtel2", "JJwuName", "jjqianname",
            "jjnian", "jjyue", "jjre" },
        {}, { "sjname", "sjshi2", "sjdanwei", "sjdizhi", "sjtel1", "sjtel2" },
        { "sjname", "sjshi2", "sjdanwei", "sjdizhi", "sjtel1", "JJwuName" }, { "Combo_JJname", "Text_sjdanwei" }, {},
        { "#备注1#", "#备注2#", "#备注3#", "#备注4#", "#寄件人姓名#", "#始发地#", "#寄件单位#", "#寄件地址1#",
            "#寄件地址2#", "#寄件地址3#", "#寄件人电话1#", "#寄件人电话2#", "#内件物品#", "#寄件人签名#", "#年#",
            "#月#", "#日#", "#收件人姓名#", "#目的地#", "#收件单位#", "#收件地址1#", "#收件地址2#", "#收件地址3#",
            "#收件人电话1#", "#收件人电话2#" },
        { { "sjdanwei", 0, 270 }, { "JJname", 1, 270 } }, { 5, 10 } },
    { carriers::申通到付, { 13275, 7845 }, { 774, 460 }, { 13215, 6795 },
        { "jjbeizhu1", "jjbeizhu2", "jjbeizhu3", "jjbeizhu4", "JJname", "JJshifaDi", "sjname", "sjshi2", "JJDanwei",
            "sjdanwei", "JJDizhi", "sjdizhi", "JJTel1", "sjtel1", "jjyoubian", "sjyoubian", "jjjingbanren",
            "jjqianname", "jjnian" },
        {}, { "sjname", "sjshi2", "sjdanwei", "sjdizhi", "sjtel1", "sjyoubian" },
        { "sjname", "sjshi2", "sjdanwei", "sjdizhi", "sjtel1" }, { "Combo_JJname", "Text_sjdanwei" },
        { "jjbeizhu1", "jjbeizhu2", "jjbeizhu3", "jjbeizhu4", "JJname", "JJTel1", "sjname", "sjtel1", "JJshifaDi",
            "sjshi2", "JJDanwei", "sjdanwei", "JJDizhi", "sjdizhi", "jjyoubian", "sjyoubian", "jjjingbanren",
            "jjqianname", "jjnian" },
        { "#备注1#", "#备注2#", "#备注3#", "#备注4#", "#寄件人姓名#", "#寄件人电话#", "#始发地#", "#寄件单位#",
            "#寄件地址1#", "#寄件地址2#", "#寄件地址3#", "#寄件邮编#", "#经办人签名# ", "#年#", "#寄件人签名#",
            "#收件人姓名#", "#收件人电话#", "#目的地#", "#收件单位#", "#收件地址1#", "#收件地址2#", "#收件地址3#",
            "#收件邮编#" },
        { { "sjdanwei", 0, 270 }, { "JJname", 1, 270 } }, { 5, 10 } },
    { carriers::申通快递, { 13275, 7845 }, { 774, 462 }, { 13215, 6795 },
        { "jjbeizhu1", "jjbeizhu2", "jjbeizhu3", "jjbeizhu4", "JJname", "JJshifaDi", "sjname", "sjshi2", "JJDanwei",
            "sjdanwei", "JJDizhi", "sjdizhi", "JJTel1", "sjtel1", "JJwuName", "JJnum", "jjqianname", "jjnian", "jjyue",
            "jjre" },
        {}, { "sjname", "sjshi2", "sjdanwei", "sjdizhi", "sjtel1" },
        { "sjname", "sjshi2", "sjdanwei", "sjdizhi", "sjtel1", "JJwuName", "JJnum" },
        { "Combo_JJname", "Text_sjdanwei" }, {},
        { "#备注1#", "#备注2#", "#备注3#", "#备注4#", "#寄件人姓名#", "#始发地#", "#寄件单位1#", "#寄件单位2#",
            "#寄件地址1#", "#寄件地址2#", "#寄件地址3#", "#寄件人电话#", "#内件物品#", "#数量#", "#寄件人签名#", "#年#",
            "#月#", "#日#", "#收件人姓名#", "#目的地#", "#收件单位1#", "#收件单位2#", "#收件地址1#", "#收件地址2#",
            "#收件地址3#", "#收件人电话#" },
        { { "sjdanwei", 0, 270 }, { "JJname", 1, 270 } }, { 5, 10 } },
};

inline const DefinitionRow& definitionRow(const CarrierDefinition& carrier)
{
    for (const DefinitionRow& row : DefinitionRows) {
        // Compares addresses, not names or contents. A modified copy of a definition, like the one
        // the template print test makes to cut the wait, finds no row here; pass the carrier's own
        // definition.
        if (&row.carrier() == &carrier)
            return row;
    }
    // A missing row ends the test with the carrier's name in the message, instead of handing back
    // a reference to nothing.
    throw std::out_of_range(carrier.name.toStdString());
}

// Box texts by field name, sorted, for a readable comparison.
inline std::string listed(const QHash<QString, QString>& texts)
{
    QStringList lines;
    // QHash gives its entries in no fixed order, which can change from run to run, so the lines
    // are collected first and sorted after. The pairs b=2 and a=1 come out as "a=1 b=2" every
    // time.
    for (auto it = texts.constBegin(); it != texts.constEnd(); ++it)
        lines << it.key() + QLatin1Char('=') + it.value();
    lines.sort();
    return lines.join(QLatin1Char(' ')).toStdString();
}

// The one waybill of the tests, with the blanks at its ends that the record keeps.
inline const QHash<QString, QString>& printedTexts()
{
    // Looking up a name that is not in the map gives an empty text, so callers can ask for any
    // field. Records are compared with these texts as they are, printed words with the trimmed
    // ones.
    static const QHash<QString, QString> texts = waybilltest::waybillTextsWithBlanks();
    return texts;
}

// Stand-in printers that note the title of the carrier's window whenever a job opens.
class WatchedPrinters : public report::PdfPrinterSource {
public:
    // `windowName` is matched against the window's object name, not its title, since the title is
    // what gets noted. The direct print test passes "Frm_" and the carrier's name.
    WatchedPrinters(const QString& folder, const QString& windowName)
        : PdfPrinterSource(folder, { QStringLiteral("PDF") })
        , m_windowName(windowName)
    {
    }
    // The title is read before the job opens, while the printing caption still stands; by the end
    // of the print it has given way to the printed one.
    std::unique_ptr<QPrinter> openDefaultPrinter() const override
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // The list of top-level widgets also holds hidden and unrelated windows. With no match
            // nothing is noted, and the job opens all the same.
            if (w->objectName() == m_windowName && w->isVisible())
                captions << w->windowTitle();
        }
        return PdfPrinterSource::openDefaultPrinter();
    }
    // Mutable because the override that fills it is const. It grows by one title for each job
    // opened under a visible window, so comparing it with a one-entry list also shows that only
    // one job was opened.
    mutable QStringList captions;

private:
    QString m_windowName;
};

// The last two numbers are a width and a height, not a second corner.
inline QRect twips(int left, int top, int width, int height) { return platform::twipsRect(left, top, width, height); }

// The waybill window of the row's carrier; `fill()` puts printedTexts() into every box it has.
class CarrierCase : public waybilltest::WaybillWindowFixture {
protected:
    // Needs an open window. It overwrites the sender defaults and the date boxes too, so
    // afterwards each box holds a text the test knows.
    void fill()
    {
        for (const WaybillField& field : carrier().fields)
            window->setBoxText(field.name, printedTexts().value(field.name));
    }

    // The carrier's record rows, each column by name.
    std::vector<QHash<QString, QString>> records()
    {
        std::vector<QHash<QString, QString>> rows;
        // The table name goes into the SQL text because SQL cannot bind an identifier as a
        // parameter; quotedIdentifier() prepares it for that. Sorting by id gives the rows a fixed
        // order, so a test may rely on rows[0].
        db::Statement row = database().prepare(
            QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(quotedIdentifier(carrier().recordTable())));
        while (row.step()) {
            QHash<QString, QString> columns;
            // Reads whatever columns the table has, id and jilutime among them, and gives each
            // value as text.
            for (int c = 0; c < row.columnCount(); ++c)
                columns.insert(row.columnName(c), row.columnText(c));
            rows.push_back(columns);
        }
        return rows;
    }
};

// One carrier row a case: the window opens on the row's carrier.
class CarrierRowCase : public CarrierCase, public ::testing::WithParamInterface<CarrierRow> {
protected:
    // The base set-up runs first, then the carrier is chosen. The window is not opened here: a
    // test calls open() itself, after steps that must come before it, such as installing its
    // printers.
    void SetUp() override
    {
        CarrierCase::SetUp();
        useCarrier(GetParam().carrier());
    }
};

// GoogleTest accepts only ASCII letters, digits and underscores in these names, so the Chinese
// carrier names cannot serve. The index keeps them unique: Carrier3 is 韵达快运, the fourth row, and
// PrintTo() adds the real name to the output.
inline std::string carrierRowName(const ::testing::TestParamInfo<CarrierRow>& info)
{
    return "Carrier" + std::to_string(info.index);
}

} // namespace carriertest
