// What every carrier's waybill window does, one row of expectations per carrier definition: the
// same behaviour checked over all eight, each carrier its own test case.
#include "waybill/WaybillWindowFixture.h"

#include "platform/Geometry.h"
#include "support/Today.h"
#include "waybill/DirectPrint.h"
#include "waybill/PdfWords.h"
#include "waybill/WaybillBatch.h"
#include "waybill/WaybillPreview.h"
#include "waybill/WaybillRecords.h"
#include "waybill/carriers/CarrierBuilding.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <tuple>

using namespace waybill;
using waybilltest::WaybillWindowFixture;

namespace {

// The sender defaults every case starts from; the address keeps the blank at its end.
const QHash<QString, QString>& senderDefaults()
{
    static const QHash<QString, QString> defaults = { { "jjbeizhu1", "备注一" }, { "jjbeizhu2", "备注二" },
        { "jjbeizhu3", "备注三" }, { "jjbeizhu4", "备注四" }, { "寄件人姓名", "王五" },
        { "寄件人电话", "0571-88886666" }, { "手机", "13800138000" }, { "省徵", "浙江" }, { "市", "杭州" },
        { "区镇", "西湖区" }, { "单位地址", "文三路128号 " }, { "单位名称", "某某电商" }, { "邮编", "310012" } };
    return defaults;
}

QHash<QString, QString> with(QHash<QString, QString> boxes, const QHash<QString, QString>& more)
{
    boxes.insert(more);
    return boxes;
}

// The boxes the defaults fill in every carrier that keeps three remarks, and in every one that keeps four.
const QHash<QString, QString> ThreeRemarks = { { "jjbeizhu1", "备注一" }, { "jjbeizhu2", "备注二" },
    { "jjbeizhu3", "备注三" }, { "JJname", "王五" }, { "jjqianname", "王五" }, { "JJTel1", "0571-88886666" },
    { "JJDizhi", "文三路128号 " }, { "JJDanwei", "某某电商" } };
const QHash<QString, QString> FourRemarks = with(ThreeRemarks, { { "jjbeizhu4", "备注四" } });

struct CarrierRow {
    const CarrierDefinition& (*carrier)();
    // The boxes the sender defaults fill (every other box keeps its initial text), the date boxes
    // apart, and the date boxes with the format each shows today's date in.
    QHash<QString, QString> loaded;
    std::vector<std::pair<QString, QString>> dates;
    QString title; // the window's title bar
    QString tab; // the caption of the waybill's tab
    double companyPointSize; // the sender company box's font; 0: the window's own
    QStringList batchEmptied; // the boxes a batch row empties because it does not fill them
    QStringList signatures = { "jjqianname" }; // the boxes a chosen sender name signs
    // The goods and quantity boxes after the goods picker brings the item 茶杯 of quantity 2, and
    // after it brings an item without a name of quantity 5; none for a carrier without the picker.
    std::optional<std::pair<QString, QString>> picked;
    std::pair<QString, QString> pickedNameless;
    // The receiver boxes the company look-up fills, and how a failing look-up begins its message
    // (empty: it names no handler).
    QHash<QString, QString> lookedUp;
    QString lookUpFailure;
};

void PrintTo(const CarrierRow& row, std::ostream* out) { *out << row.carrier().name.toStdString(); }

const std::pair<QString, QString> Year { "jjnian", "yyyy" };
const std::pair<QString, QString> Month { "jjyue", "MM" };
const std::pair<QString, QString> Day { "jjre", "dd" };

const CarrierRow CarrierRows[] = {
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
    const CarrierDefinition& (*carrier)();
    QSize client; // twips
    QSize picture; // pixels, of the shipped picture too
    QSize pictureBox; // twips, the picture's box on the window
    QStringList fields; // in layout order
    QStringList notStored;
    QStringList receivers;
    QStringList cleared; // what a print empties
    QStringList combos; // the combo boxes' control names
    QStringList printOrder; // empty: the layout order
    QStringList placeholders; // the template's, in order
    std::vector<std::tuple<QString, int, int>> proxies; // field, index, design height
    std::pair<int, int> positions; // the layout positions of JJname and sjdanwei, past the heights skipped
};

const DefinitionRow DefinitionRows[] = {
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

const DefinitionRow& definitionRow(const CarrierDefinition& carrier)
{
    for (const DefinitionRow& row : DefinitionRows) {
        if (&row.carrier() == &carrier)
            return row;
    }
    throw std::out_of_range(carrier.name.toStdString());
}

// Box texts by field name, sorted, for a readable comparison.
std::string listed(const QHash<QString, QString>& texts)
{
    QStringList lines;
    for (auto it = texts.constBegin(); it != texts.constEnd(); ++it)
        lines << it.key() + QLatin1Char('=') + it.value();
    lines.sort();
    return lines.join(QLatin1Char(' ')).toStdString();
}

// One text per box of any carrier, none the start of another's, none starting with a character that
// pdftotext reads back as a radical; the receiver name keeps a blank at its end and the sender
// address one at its start, which the record keeps and the print leaves out. The telephones are
// short: 顺丰速运 takes the area code and the number in two boxes side by side.
const QHash<QString, QString>& printedTexts()
{
    static const QHash<QString, QString> texts = {
        { "jjbeizhu1", "易碎轻放" },
        { "jjbeizhu2", "到付" },
        { "jjbeizhu3", "加急" },
        { "jjbeizhu4", "请电话联系" },
        { "JJname", "王五" },
        { "JJshifaDi", "杭州" },
        { "sjname", "张三 " },
        { "sjshi2", "上海" },
        { "JJDanwei", "某某电商" },
        { "JJShen", "浙江" },
        { "JJShi", "温州市" },
        { "jjqu", "西湖区" },
        { "sjdanwei", "某某贸易" },
        { "sjshen", "江苏" },
        { "sjshi1", "南京市" },
        { "sjqu", "浦东新区" },
        { "JJDizhi", " 文三路128号" },
        { "sjdizhi", "世纪大道100号" },
        { "JJTel1", "0571" },
        { "JJTel2", "88886666" },
        { "sjtel1", "021" },
        { "sjtel2", "66668888" },
        { "JJwuName", "蓝牙耳机" },
        { "JJnum", "2" },
        { "jjqianname", "签名人" },
        { "jjnian", "2026" },
        { "jjyue", "12" },
        { "jjre", "09" },
        { "jjyonghucode", "K88" },
        { "jjyoubian", "310000" },
        { "sjyoubian", "200120" },
        { "jjjingbanren", "经办人甲" },
    };
    return texts;
}

// Stand-in printers that note the title of the carrier's window whenever a job opens.
class WatchedPrinters : public report::PdfPrinterSource {
public:
    WatchedPrinters(const QString& folder, const QString& windowName)
        : PdfPrinterSource(folder, { QStringLiteral("PDF") })
        , m_windowName(windowName)
    {
    }
    std::unique_ptr<QPrinter> openDefaultPrinter() const override
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == m_windowName && w->isVisible())
                captions << w->windowTitle();
        }
        return PdfPrinterSource::openDefaultPrinter();
    }
    mutable QStringList captions;

private:
    QString m_windowName;
};

QRect twips(int left, int top, int width, int height) { return platform::twipsRect(left, top, width, height); }

class CarrierBehaviourTest : public WaybillWindowFixture, public ::testing::WithParamInterface<CarrierRow> {
protected:
    void SetUp() override
    {
        WaybillWindowFixture::SetUp();
        useCarrier(GetParam().carrier());
    }
};

// One window class over every carrier, named after it, with the controls every carrier's window
// has at their places, the carrier's own picture, boxes and proxies, and the batch list.
TEST_P(CarrierBehaviourTest, OneClassNamedAfterTheCarrierWithItsControls)
{
    const DefinitionRow& defined = definitionRow(carrier());
    const QSize client = defined.client;
    const QSize box = defined.pictureBox;
    WaybillWindow& w = open();
    EXPECT_STREQ(w.metaObject()->className(), "waybill::WaybillWindow");
    EXPECT_EQ(w.objectName(), QStringLiteral("Frm_") + carrier().name);
    EXPECT_EQ(w.windowTitle(), GetParam().title);
    // At least the carrier's client area: wider only where the print-mode frame needs it.
    EXPECT_EQ(w.height(), client.height() / 15);
    EXPECT_GE(w.width(), client.width() / 15);
    ASSERT_EQ(w.SSTab1->count(), 2);
    EXPECT_EQ(w.SSTab1->tabText(0), GetParam().tab);
    EXPECT_EQ(w.SSTab1->tabText(1), QStringLiteral("直接打印预览"));
    EXPECT_EQ(w.SSTab1->currentIndex(), 0);
    ASSERT_FALSE(w.Picture1->pixmap().isNull());
    EXPECT_EQ(w.Picture1->pixmap().size(), defined.picture);

    struct Control {
        QWidget* widget;
        QString caption;
        QRect geometry;
        bool visible;
        bool enabled;
    };
    const auto caption = [](QWidget* widget) {
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            return button->text();
        if (auto* frame = qobject_cast<QGroupBox*>(widget))
            return frame->title();
        if (auto* label = qobject_cast<QLabel*>(widget))
            return label->text();
        return QString();
    };
    const Control controls[] = {
        { w.XPFrame3, QStringLiteral("批量选择"), twips(2400, 0, 9255, 5535), false, true },
        { w.ListView2, QString(), twips(120, 360, 9045, 4980), false, true },
        { w.XPFrame2, QStringLiteral("模板整体打印位置调整"), twips(6960, 4080, 3735, 1695), false, true },
        { w.XPBut单件打印[0], QStringLiteral("模板打印"), twips(11760, 3720, 1335, 375), true, true },
        { w.XPBu批量选择, QStringLiteral("批量选择>>>"), twips(11760, 4680, 1335, 375), true, true },
        { w.XPBut批量打印, QStringLiteral("批量打印"), twips(11760, 5160, 1335, 375), true, false },
        { w.XPBut暂停, QStringLiteral("暂停批打"), twips(11760, 5640, 1335, 375), true, false },
        { w.XPButStop, QStringLiteral("停止批打"), twips(11760, 6120, 1335, 375), true, false },
        { w.XPButton_WeiTiao, QStringLiteral("开启微调"), twips(3600, 120, 1335, 375), true, true },
        { w.XPButton_BaoCWT, QStringLiteral("保存微调"), twips(5160, 120, 1335, 375), true, true },
        { w.XPBut单件打印[1], QStringLiteral("直接打印"), twips(6720, 120, 1335, 375), true, true },
        { w.XPButton1, QStringLiteral("返  回"), twips(8340, 120, 1335, 375), true, true },
        { w.Comd_printwork, QStringLiteral("打印"), twips(11040, 60, 1095, 375), false, true },
        { w.Label3[4], QStringLiteral("上下调整："), twips(120, 600, 975, 255), false, true },
        { w.Allup, QString(), twips(1080, 480, 735, 375), false, true },
        { w.VScroll1, QString(), twips(1920, 480, 375, 375), false, true },
        { w.Label3[0], QStringLiteral("(0mm)"), twips(2280, 600, 1095, 255), false, true },
        { w.Label3[5], QStringLiteral("左右调整："), twips(120, 1080, 975, 255), false, true },
        { w.Allleft, QString(), twips(1080, 960, 735, 390), false, true },
        { w.HScroll1, QString(), twips(1920, 960, 375, 375), false, true },
        { w.Label3[2], QStringLiteral("(0mm)"), twips(2280, 1080, 1095, 255), false, true },
    };
    // These keep the design's place and height; their width may grow to show the print-mode frame
    // whole (PrintModeFrameAndItsCaptionsShowWholeInEveryCarrier). The tabs fill the client area
    // within its border, and the direct-print frame closes the first one.
    const Control widening[] = {
        { w.Picture1, QString(), twips(0, 0, box.width(), box.height()), true, true },
        { w.XPFrame4, QStringLiteral("打印模式"), twips(11640, 1080, 1575, 1215), true, true },
        { w.XPRadPrint[0], QStringLiteral("Word模板打印"), twips(120, 360, 1335, 255), true, true },
        { w.XPRadPrint[1], QStringLiteral("直接打印"), twips(120, 720, 1335, 255), true, true },
        { w.XPFrame1, QStringLiteral("直接打印"), twips(0, client.height() - 1005, client.width() - 60, 540), true,
            true },
        { w.Picture2, QString(), twips(0, 0, client.width() - 60, client.height() - 390), false, true },
    };
    for (const Control& c : controls) {
        ASSERT_NE(c.widget, nullptr);
        const std::string name = c.widget->objectName().toStdString();
        EXPECT_EQ(caption(c.widget), c.caption) << name;
        EXPECT_EQ(c.widget->geometry(), c.geometry) << name;
        EXPECT_EQ(c.widget->isVisible(), c.visible) << name;
        EXPECT_EQ(c.widget->isEnabled(), c.enabled) << name;
    }
    for (const Control& c : widening) {
        ASSERT_NE(c.widget, nullptr);
        const std::string name = c.widget->objectName().toStdString();
        EXPECT_EQ(caption(c.widget), c.caption) << name;
        EXPECT_EQ(c.widget->pos(), c.geometry.topLeft()) << name;
        EXPECT_EQ(c.widget->height(), c.geometry.height()) << name;
        EXPECT_GE(c.widget->width(), c.geometry.width()) << name;
        EXPECT_EQ(c.widget->isVisible(), c.visible) << name;
        EXPECT_EQ(c.widget->isEnabled(), c.enabled) << name;
    }
    EXPECT_EQ(w.XPFrame1->parentWidget(), w.SSTab1->widget(0));
    EXPECT_EQ(w.Picture2->parentWidget(), w.SSTab1->widget(1));

    // The boxes come from the field list: name, kind and created geometry.
    for (const WaybillField& field : carrier().fields) {
        QWidget* fieldBox = w.box(field.name);
        ASSERT_NE(fieldBox, nullptr) << field.name.toStdString();
        EXPECT_EQ(fieldBox->objectName(), field.box);
        EXPECT_EQ(fieldBox->parentWidget(), w.Picture1);
        EXPECT_TRUE(fieldBox->isVisible());
        const char* kind = field.kind == BoxKind::Combo ? "QComboBox"
            : field.kind == BoxKind::MultiLineText      ? "QPlainTextEdit"
                                                        : "QLineEdit";
        EXPECT_STREQ(fieldBox->metaObject()->className(), kind) << field.name.toStdString();
        EXPECT_EQ(
            fieldBox->geometry(), twips(field.design.left, field.design.top, field.design.width, field.design.height))
            << field.name.toStdString();
    }
    // The province lists, where the carrier has them.
    for (const char* provinces : { "JJShen", "sjshen" }) {
        if (QComboBox* list = combo(QString::fromUtf8(provinces))) {
            EXPECT_EQ(list->count(), 31) << provinces;
            EXPECT_EQ(list->itemText(30), QStringLiteral("青海")) << provinces;
        }
    }
    for (const ComboProxy& proxy : carrier().proxies) {
        ASSERT_NE(w.Text_Add.at(proxy.index), nullptr);
        EXPECT_FALSE(w.Text_Add.at(proxy.index)->isVisible());
        EXPECT_EQ(w.Text_Add.at(proxy.index)->parentWidget(), w.Picture1);
    }

    // The batch list's six columns, the second hidden.
    ASSERT_EQ(w.ListView2->columnCount(), 6);
    const QStringList headers { QStringLiteral("用户姓名"), QStringLiteral("  用户姓名"), QStringLiteral("联系电话"),
        QStringLiteral("市"), QStringLiteral("单位地址"), QStringLiteral("单位名称") };
    const int widths[] = { 1100, 0, 1800, 1000, 2800, 2500 };
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(w.ListView2->headerItem()->text(c), headers.at(c));
        if (c != 1) {
            EXPECT_EQ(w.ListView2->header()->sectionSize(c), widths[c] / 15) << c;
        }
    }
    EXPECT_TRUE(w.ListView2->isColumnHidden(1));
    EXPECT_EQ(w.ListView2->topLevelItemCount(), 0);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
}

// Opening fills the sender defaults the carrier takes and today's date in its date boxes, in the
// sender and receiver colours, with direct print chosen; the window is the carrier's, of its size.
TEST_P(CarrierBehaviourTest, LoadFillsTheSenderDefaultsDatesCaptionsAndColours)
{
    const CarrierRow& row = GetParam();
    for (auto it = senderDefaults().constBegin(); it != senderDefaults().constEnd(); ++it)
        setSenderDefault(it.key(), it.value());
    const testsupport::DaysAround days = testsupport::daysAround([&] { open(); });

    QStringList dateFields;
    for (const auto& [field, format] : row.dates) {
        dateFields << field;
        EXPECT_TRUE(days.either([&](const QDate& day) { return text(field) == day.toString(format); }))
            << field.toStdString() << ' ' << text(field).toStdString();
    }
    QStringList definedDates;
    for (const DateBox& date : carrier().dateBoxes)
        definedDates << date.field;
    EXPECT_EQ(definedDates, dateFields);
    for (const WaybillField& field : carrier().fields) {
        if (dateFields.contains(field.name))
            continue;
        EXPECT_EQ(text(field.name), row.loaded.value(field.name, field.initialText)) << field.name.toStdString();
        // Receiver boxes in the receiver colour, all others in the sender colour.
        EXPECT_EQ(window->box(field.name)->palette().color(QPalette::Base),
            platform::fromWinColor(sideOf(field.name) == Side::Receiver ? ReceiverInputColor : SenderInputColor))
            << field.name.toStdString();
    }
    for (auto it = row.loaded.constBegin(); it != row.loaded.constEnd(); ++it)
        EXPECT_NE(window->box(it.key()), nullptr) << it.key().toStdString();

    EXPECT_EQ(window->windowTitle(), row.title);
    EXPECT_EQ(window->SSTab1->tabText(0), row.tab);
    EXPECT_EQ(window->objectName(), QStringLiteral("Frm_") + carrier().name);
    EXPECT_EQ(window->box(QStringLiteral("JJDanwei"))->font().pointSizeF(),
        row.companyPointSize ? row.companyPointSize : window->font().pointSizeF());
    // The client area, widened only where the print-mode frame needs it.
    EXPECT_EQ(window->height(), platform::twipsToPx(carrier().clientTwips.height()));
    EXPECT_GE(window->width(), platform::twipsToPx(carrier().clientTwips.width()));
    EXPECT_TRUE(window->XPRadPrint[1]->isChecked());
    EXPECT_FALSE(window->XPBut打印预览->isEnabled());
    EXPECT_FALSE(window->XPBut位置调整->isEnabled());
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
}

// A batch row brings its receiver's name, telephone, city, address and company and the goods
// texts; every other receiver box the carrier has (a second telephone, a postcode) and a quantity
// box the goods do not fill are emptied, so no row prints the previous receiver's.
TEST_P(CarrierBehaviourTest, ABatchRowFillsItsReceiverAndEmptiesTheBoxesItDoesNotFill)
{
    const BatchReceiver receiver { QStringLiteral("李四"), QStringLiteral("13700000000"), QStringLiteral("北京"),
        QStringLiteral("长安街1号"), QStringLiteral("乙公司") };
    QHash<QString, QString> byField;
    for (const auto& [field, value] :
        batchRowTexts(carrier(), receiver, { { QStringLiteral("JJwuName"), QStringLiteral("茶杯") } }))
        byField.insert(field, value);
    QHash<QString, QString> expected;
    const QHash<QString, QString> filled = { { "sjname", "李四" }, { "sjtel1", "13700000000" }, { "sjshi2", "北京" },
        { "sjdizhi", "长安街1号" }, { "sjdanwei", "乙公司" }, { "JJwuName", "茶杯" } };
    for (const WaybillField& field : carrier().fields) {
        if (filled.contains(field.name))
            expected.insert(field.name, filled.value(field.name));
    }
    for (const QString& field : GetParam().batchEmptied)
        expected.insert(field, QString());
    EXPECT_EQ(listed(byField), listed(expected));
    EXPECT_EQ(byField.value(QStringLiteral("sjname")), QStringLiteral("李四"));
    EXPECT_EQ(byField.value(QStringLiteral("sjdanwei")), QStringLiteral("乙公司"));
}

// A name chosen from the sender list, one of the defaults or one of the records, goes into the
// carrier's signature boxes and nowhere else; a name typed into the box signs nothing.
TEST_P(CarrierBehaviourTest, AChosenSenderNameSignsTheWaybillAndATypedOneDoesNot)
{
    setSenderDefault(QStringLiteral("寄件人姓名"), QStringLiteral("王五"));
    insertRow(carrier().recordTable(), { { "jilutime", "2026-01-01 08:00:00" }, { "JJname", "李四" } });
    open();
    // Every box holds a text of its own, so a copy into a wrong box shows.
    for (const WaybillField& field : carrier().fields)
        window->setBoxText(field.name, QStringLiteral("原") + field.name);
    QHash<QString, QString> expected = boxTexts();

    combo(QStringLiteral("JJname"))->setEditText(QStringLiteral("张三"));
    expected.insert(QStringLiteral("JJname"), QStringLiteral("张三"));
    EXPECT_EQ(listed(boxTexts()), listed(expected));

    for (const QString& name : { QStringLiteral("王五"), QStringLiteral("李四") }) {
        chooseEntry(QStringLiteral("JJname"), name);
        expected.insert(QStringLiteral("JJname"), name);
        for (const QString& signature : GetParam().signatures)
            expected.insert(signature, name);
        EXPECT_EQ(listed(boxTexts()), listed(expected)) << name.toStdString();
    }
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
}

// The goods picker lists the items by number and fills the carrier's goods boxes from the chosen
// one; nothing chosen, or a row without a first text, changes no box.
TEST_P(CarrierBehaviourTest, TheGoodsPickerFillsTheCarriersGoodsBoxes)
{
    const CarrierRow& row = GetParam();
    for (const char* item : { "00002|茶叶|3|罐装", "00001|茶杯|2|易碎" }) {
        const QStringList values = QString::fromUtf8(item).split(QLatin1Char('|'));
        insertRow(QStringLiteral("物品"),
            { { "物品编号", values[0] }, { "物品名称", values[1] }, { "物品数量", values[2] }, { "备注", values[3] } });
    }
    open();
    const auto goods = [this] { return std::pair { text(QStringLiteral("JJwuName")), text(QStringLiteral("JJnum")) }; };
    if (!row.picked) {
        EXPECT_FALSE(carrier().contentsPicker.has_value());
        if (QWidget* box = window->box(QStringLiteral("JJwuName")))
            clickBox(box);
        EXPECT_TRUE(picks.picks.empty());
        return;
    }
    picks.chooseListRow(0);
    clickBox(window->box(QStringLiteral("JJwuName")));
    ASSERT_EQ(picks.picks.size(), 1u);
    EXPECT_EQ(picks.picks[0].request.title, QStringLiteral("请选择寄件物品"));
    EXPECT_EQ(picks.picks[0].databasePath, AppConnectionString);
    EXPECT_EQ(goods(), *row.picked);

    picks.cancel();
    clickBox(window->box(QStringLiteral("JJwuName")));
    picks.chooseTexts({ QString(), QStringLiteral("无编号"), QStringLiteral("9") });
    clickBox(window->box(QStringLiteral("JJwuName")));
    EXPECT_EQ(picks.picks.size(), 3u);
    EXPECT_EQ(goods(), *row.picked);

    picks.chooseTexts({ QStringLiteral("00003"), QString(), QStringLiteral("5"), QString() });
    clickBox(window->box(QStringLiteral("JJwuName")));
    EXPECT_EQ(goods(), row.pickedNameless);
    EXPECT_EQ(picks.picks.back().request.title, QStringLiteral("请选择寄件物品"));
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
}

// The receiver picker, a click into the receiver name, lists the orders' receivers and fills the
// name, the first telephone and the address from the chosen one, and no other box; a box that
// already holds text opens it again on every click.
TEST_P(CarrierBehaviourTest, TheReceiverPickerFillsNameTelephoneAndAddressOnly)
{
    addOrder({ { "收货人姓名", "张三" }, { "联系手机", "13912345678" }, { "收货地址", "上海市浦东新区世纪大道100号" },
        { "联系电话1", "不取" }, { "单位名称", "不取公司" }, { "市", "不取市" }, { "邮编", "999999" } });
    open();
    // Every box holds a text of its own, so a copy into a wrong box shows.
    for (const WaybillField& field : carrier().fields)
        window->setBoxText(field.name, QStringLiteral("原") + field.name);
    QHash<QString, QString> expected = boxTexts();
    expected.insert(
        { { "sjname", "张三" }, { "sjtel1", "13912345678" }, { "sjdizhi", "上海市浦东新区世纪大道100号" } });

    picks.chooseListRow(0);
    clickBox(window->box(QStringLiteral("sjname")));
    ASSERT_EQ(picks.picks.size(), 1u);
    EXPECT_EQ(picks.picks[0].request.title, QStringLiteral("请选择出库货物"));
    EXPECT_EQ(listed(boxTexts()), listed(expected));

    picks.chooseTexts({ QStringLiteral("李四"), QStringLiteral("13700000000"), QStringLiteral("北京") });
    clickBox(window->box(QStringLiteral("sjname")));
    EXPECT_EQ(picks.picks.size(), 2u);
    expected.insert({ { "sjname", "李四" }, { "sjtel1", "13700000000" }, { "sjdizhi", "北京" } });
    EXPECT_EQ(listed(boxTexts()), listed(expected));
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
}

// Choosing a company looks it up with the name bound as it stands (a quote and a blank at its end
// included): the first of its orders fills exactly the carrier's receiver boxes, Null columns as
// empty texts, and nothing else. Typing a company looks nothing up; a look-up the database refuses
// says so, and the boxes stay.
TEST_P(CarrierBehaviourTest, TheCompanyLookUpFillsExactlyTheCarriersReceiverBoxes)
{
    const CarrierRow& row = GetParam();
    const QString company = QStringLiteral("O'Neil 贸易 ");
    addOrder({ { "单位名称", company }, { "用户姓名1", "欧尼尔" }, { "联系电话1", "021-1111" },
        { "联系电话2", QVariant() }, { "省徵", "上海" }, { "市", "上海市" }, { "区镇", QVariant() },
        { "单位地址", "南京东路1号" }, { "邮编", "200001" } });
    addOrder({ { "单位名称", company }, { "用户姓名1", "另一人" } });
    addOrder({ { "单位名称", "甲公司" }, { "用户姓名1", "甲" } });
    open();
    for (const WaybillField& field : carrier().fields) {
        if (field.name != QStringLiteral("sjdanwei"))
            window->setBoxText(field.name, QStringLiteral("原有"));
    }
    QHash<QString, QString> expected = boxTexts();
    expected.insert(row.lookedUp);
    expected.insert(QStringLiteral("sjdanwei"), company);
    chooseEntry(QStringLiteral("sjdanwei"), company);
    EXPECT_EQ(listed(boxTexts()), listed(expected));
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();

    combo(QStringLiteral("sjdanwei"))->setEditText(QStringLiteral("甲公司"));
    EXPECT_EQ(text(QStringLiteral("sjname")), QStringLiteral("欧尼尔"));

    database().execute(QStringLiteral("ALTER TABLE Basic_Khgl RENAME TO Basic_Khgl_away"));
    chooseEntry(QStringLiteral("sjdanwei"), QStringLiteral("甲公司"));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
    const QString& failure = dialogs.messages[0].text;
    if (row.lookUpFailure.isEmpty())
        EXPECT_FALSE(failure.contains(QStringLiteral("_Click："))) << failure.toStdString();
    else
        EXPECT_TRUE(failure.startsWith(row.lookUpFailure)) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QStringLiteral("Basic_Khgl"))) << failure.toStdString();
    EXPECT_EQ(text(QStringLiteral("sjname")), QStringLiteral("欧尼尔"));
    database().execute(QStringLiteral("ALTER TABLE Basic_Khgl_away RENAME TO Basic_Khgl"));
}

// A direct print walks the carrier's print order: each box holds one letter of its own, so the
// glyphs name their boxes, and they come in that order.
TEST_P(CarrierBehaviourTest, GlyphsFollowThePrintOrder)
{
    const CarrierDefinition& c = carrier();
    WaybillBoxes boxes;
    QHash<QString, QString> fieldOf;
    for (const WaybillField& f : c.fields) {
        const QString letter(QChar(u'A' + c.position(f.name)));
        boxes.insert(f.name, FieldBox { f.design.left, f.design.top, letter });
        fieldOf.insert(letter, f.name);
    }
    QStringList drawn;
    for (const Glyph& glyph : layOutFromBoxes(c, boxes, QStringLiteral("0"), QStringLiteral("0")))
        drawn << fieldOf.value(glyph.text);
    EXPECT_EQ(drawn.join(QLatin1Char(' ')).toStdString(), c.printOrder.join(QLatin1Char(' ')).toStdString());
}

// Each definition as its carrier's waybill is: caption and tab, window and picture size, its boxes
// in layout order and which are stored, the receiver's, what a print empties, the combo boxes and
// their proxies, the print order, the template's placeholders (one for every box), the date
// formats and the boxes a chosen sender name signs.
TEST_P(CarrierBehaviourTest, TheDefinitionHoldsItsCarriersWaybill)
{
    const CarrierRow& row = GetParam();
    const CarrierDefinition& d = carrier();
    const DefinitionRow& defined = definitionRow(d);
    const auto names = [&d](auto keep) {
        QStringList list;
        for (const WaybillField& f : d.fields) {
            if (keep(f))
                list << f.name;
        }
        return list;
    };
    EXPECT_EQ(carriers::findCarrier(d.name), &d);
    EXPECT_EQ(d.caption, row.title);
    EXPECT_EQ(d.waybillTabCaption(), row.tab);
    EXPECT_EQ(d.clientTwips, defined.client);
    EXPECT_EQ(d.picturePixels, defined.picture);
    EXPECT_EQ(QImage(QStringLiteral(QV_SOURCE_DIR "/resources/") + d.pictureFileName()).size(), defined.picture);
    EXPECT_EQ(names([](const WaybillField&) { return true; }), defined.fields);
    EXPECT_EQ(d.allupPosition(), int(d.fields.size()) + 1);
    EXPECT_EQ(d.allleftPosition(), int(d.fields.size()) + 3);
    EXPECT_EQ(names([](const WaybillField& f) { return !f.stored; }), defined.notStored);
    EXPECT_EQ(names([](const WaybillField& f) { return sideOf(f.name) == Side::Receiver; }), defined.receivers);
    EXPECT_EQ(d.clearedFields(), defined.cleared);
    QStringList combos;
    for (const WaybillField& f : d.fields) {
        if (f.kind == BoxKind::Combo)
            combos << f.box;
    }
    EXPECT_EQ(combos, defined.combos);
    EXPECT_EQ(d.field(QStringLiteral("JJDizhi"))->kind, BoxKind::MultiLineText);
    EXPECT_EQ(d.field(QStringLiteral("sjdizhi"))->kind, BoxKind::MultiLineText);
    // The layout skips the heights at the combo boxes' positions.
    EXPECT_EQ(
        std::pair(d.position(QStringLiteral("JJname")), d.position(QStringLiteral("sjdanwei"))), defined.positions);
    std::vector<std::tuple<QString, int, int>> proxies;
    for (const ComboProxy& proxy : d.proxies)
        proxies.emplace_back(proxy.field, proxy.index, proxy.design.height);
    EXPECT_EQ(proxies, defined.proxies);
    EXPECT_EQ(d.proxyFor(QStringLiteral("sjdanwei"))->index, 0);
    EXPECT_EQ(d.proxyFor(QStringLiteral("JJname"))->index, 1);
    EXPECT_EQ(d.printOrder, defined.printOrder.isEmpty() ? carriers::layoutOrder(d.fields) : defined.printOrder);
    QStringList placeholders;
    for (const Placeholder& p : d.placeholders)
        placeholders << p.text;
    EXPECT_EQ(placeholders, defined.placeholders);
    for (const WaybillField& f : d.fields) {
        EXPECT_TRUE(std::any_of(d.placeholders.begin(), d.placeholders.end(), [&](const Placeholder& p) {
            return p.field == f.name;
        })) << f.name.toStdString();
    }
    QStringList formats;
    for (const DateBox& date : d.dateBoxes)
        formats << date.format;
    QStringList rowFormats;
    for (const auto& [field, format] : row.dates)
        rowFormats << format;
    EXPECT_EQ(formats, rowFormats);
    EXPECT_EQ(d.senderName.targets, row.signatures);
}

// A direct print runs under the printing caption and ends with the printed one; every text lands
// at its box (a moved box where it stands now) plus the offsets, a fraction of a millimetre kept,
// on one page of the default printer; one record holds the print time and exactly the carrier's
// own columns with the texts untrimmed; the boxes a next waybill refills are emptied, every other
// box and the lists stay.
TEST_P(CarrierBehaviourTest, DirectPrintLandsAtTheBoxesRecordsItsColumnsAndEmptiesTheRightBoxes)
{
    const CarrierDefinition& c = carrier();
    auto watched = std::make_shared<WatchedPrinters>(m_pdfFolder, QStringLiteral("Frm_") + c.name);
    installPrinters(watched);
    open();
    for (const WaybillField& field : c.fields)
        window->setBoxText(field.name, printedTexts().value(field.name));
    const BoxGeometry designed = c.field(QStringLiteral("sjname"))->design;
    const BoxGeometry moved { designed.left + 105, designed.top + 45, designed.width, designed.height };
    window->setBoxGeometry(QStringLiteral("sjname"), moved);
    window->Allup->setText(QStringLiteral("2"));
    // The scroll bar stands at the whole number first, so the box keeps its fraction.
    window->HScroll1->setValue(-2);
    window->Allleft->setText(QStringLiteral("-1.5"));
    ASSERT_EQ(window->Allleft->text(), QStringLiteral("-1.5"));
    QHash<QString, int> listSizes;
    for (const WaybillField& field : c.fields) {
        if (QComboBox* list = combo(field.name))
            listSizes.insert(field.name, list->count());
    }
    const QString before = recordTime(QDateTime::currentDateTime());
    QTest::mouseClick(window->XPBut单件打印[1], Qt::LeftButton);
    const QString after = recordTime(QDateTime::currentDateTime());

    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(watched->captions, QStringList { c.printingCaption() });
    EXPECT_EQ(window->windowTitle(), c.printedCaption());

    ASSERT_EQ(watched->jobFiles().size(), 1u);
    // The PDF's text may give an ideograph as its radical's look-alike; compared as the same.
    std::vector<waybilltest::PdfWord> words = waybilltest::pdfWords(watched->jobFiles()[0]);
    for (waybilltest::PdfWord& word : words)
        word.text = word.text.normalized(QString::NormalizationForm_KC);
    // 2 mm down is 96 twips, -1.5 mm is 72 twips to the left; points are twips / 20.
    for (const WaybillField& field : c.fields) {
        const BoxGeometry box = field.name == QStringLiteral("sjname") ? moved : field.design;
        const double x = (box.left - 72) / 20.0;
        const double y = (box.top + 96) / 20.0;
        const QString printed = printedTexts().value(field.name).trimmed();
        const waybilltest::PdfWord* word = waybilltest::wordAt(words, printed, x, y);
        ASSERT_NE(word, nullptr) << field.name.toStdString();
        EXPECT_TRUE(word->text.startsWith(printed.left(2))) << field.name.toStdString();
        EXPECT_NEAR(word->xMin, x, 1.0) << field.name.toStdString();
        EXPECT_NEAR(word->yMin, y, 1.0) << field.name.toStdString();
    }

    db::Statement row = database().prepare(QStringLiteral("SELECT * FROM %1").arg(quotedIdentifier(c.recordTable())));
    ASSERT_TRUE(row.step());
    QStringList columns;
    QHash<QString, QString> recorded;
    for (int col = 0; col < row.columnCount(); ++col) {
        columns << row.columnName(col);
        recorded.insert(row.columnName(col), row.columnText(col));
    }
    EXPECT_FALSE(row.step());
    EXPECT_EQ(columns, QStringList({ QStringLiteral("id"), QStringLiteral("jilutime") }) + c.storedFields());
    EXPECT_GE(recorded.value(QStringLiteral("jilutime")), before);
    EXPECT_LE(recorded.value(QStringLiteral("jilutime")), after);
    for (const QString& field : c.storedFields())
        EXPECT_EQ(recorded.value(field), printedTexts().value(field)) << field.toStdString();

    for (const WaybillField& field : c.fields) {
        const QString expected = field.cleared ? QString() : printedTexts().value(field.name);
        EXPECT_EQ(text(field.name), expected) << field.name.toStdString();
    }
    // The lists stay for the next waybill.
    for (auto it = listSizes.constBegin(); it != listSizes.constEnd(); ++it)
        EXPECT_EQ(combo(it.key())->count(), it.value()) << it.key().toStdString();
    if (QComboBox* provinces = combo(QStringLiteral("JJShen"))) {
        EXPECT_GT(provinces->count(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCarrier, CarrierBehaviourTest, ::testing::ValuesIn(CarrierRows),
    [](const ::testing::TestParamInfo<CarrierRow>& paramInfo) { return "Carrier" + std::to_string(paramInfo.index); });

// What sets single carriers apart beside their rows: 韵达快运 lays its receiver telephone out after
// the sender's postcode, 申通快递 splits a long sender company over two placeholders, and only
// 汇通快运 shows its company and address boxes in 宋体 10.5.
TEST(CarrierDefinitionsApart, LayoutPositionsCompanyPiecesAndFonts)
{
    EXPECT_EQ(carriers::韵达快运().position(QStringLiteral("jjyoubian")), 14);
    EXPECT_EQ(carriers::韵达快运().position(QStringLiteral("sjtel1")), 15);

    const std::vector<Placeholder>& express = carriers::申通快递().placeholders;
    EXPECT_EQ(express[6].text, QStringLiteral("#寄件单位1#"));
    EXPECT_EQ(placeholderValue(express[6], QStringLiteral("一二三四五六七八九十一二三四五六七八")),
        QStringLiteral("一二三四五六七八九十一二三四五六"));
    EXPECT_EQ(
        placeholderValue(express[7], QStringLiteral("一二三四五六七八九十一二三四五六七八")), QStringLiteral("七八"));
    EXPECT_EQ(placeholderValue(express[7], QStringLiteral("一二三四五六七八九十一二三四五六")), QString());

    for (const CarrierDefinition* carrier : carriers::allCarriers()) {
        for (const WaybillField& f : carrier->fields) {
            const bool larger = carrier == &carriers::汇通快运()
                && (f.name == QStringLiteral("JJDanwei") || f.name == QStringLiteral("JJDizhi")
                    || f.name == QStringLiteral("sjdizhi"));
            EXPECT_EQ(f.fontPoints, larger ? 10.5 : 0.0) << carrier->name.toStdString() << ' ' << f.name.toStdString();
        }
    }
}

TEST(CarrierRowsTest, EveryCarrierHasItsRow)
{
    QStringList rows;
    for (const CarrierRow& row : CarrierRows)
        rows << row.carrier().name;
    QStringList defined;
    for (const CarrierDefinition* carrier : carriers::allCarriers())
        defined << carrier->name;
    QStringList definitionRows;
    for (const DefinitionRow& row : DefinitionRows)
        definitionRows << row.carrier().name;
    rows.sort();
    definitionRows.sort();
    defined.sort();
    EXPECT_EQ(rows, defined);
    EXPECT_EQ(definitionRows, defined);
}

} // namespace
