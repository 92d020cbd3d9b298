/*
 * Defines the 申通快递 waybill and, beyond the usual boxes and tokens, a delay that the user types for
 * template printing. The delay's text lives in an extra control named by DelayBox; delayRefusal()
 * checks it and delayWait() turns it into milliseconds, both through delaySeconds() so that they
 * agree on what counts as a number. build() registers the two functions as hooks next to the
 * layout data. The definition itself is constant and built once, so the typed text is passed to
 * the hooks rather than kept in it.
 */
#include "waybill/carriers/CarrierBuilding.h"
#include "waybill/carriers/Carriers.h"

#include "platform/Rounding.h"

#include <QRegularExpression>

namespace waybill::carriers {

namespace {

    // The key under which the delay's text is looked up. The control created in build() has to
    // carry the same name, or the hooks would not find what the user typed.
    const QString DelayBox = QStringLiteral("Text_yanshi");
    // Shared by the check and the wait, so that the limit has one source. The refusal message
    // spells out 60 as text and has to be changed together with it.
    constexpr double LongestDelaySeconds = 60;

    // Builds 20 boxes. Each side has one telephone box, 2895 wide, instead of two narrow ones.
    std::vector<WaybillField> fields()
    {
        std::vector<WaybillField> list = fieldsFromTable({
            { "jjbeizhu1", "Text_jjbeizhu1", { 3000, 360, 5055, 270 } },
            { "jjbeizhu2", "Text_jjbeizhu2", { 1920, 1080, 1455, 270 } },
            { "jjbeizhu3", "Text_jjbeizhu3", { 1920, 1320, 1455, 270 } },
            { "jjbeizhu4", "Text_jjbeizhu4", { 7440, 1320, 3135, 270 } },
            { "JJname", "Combo_JJname", { 1920, 1680, 1095, 300 } },
            { "JJshifaDi", "Combo_JJshifaDi", { 4200, 1680, 1215, 270 } },
            { "sjname", "Text_sjname", { 7440, 1680, 1215, 270 } },
            { "sjshi2", "Combo_sjshi2", { 9600, 1680, 975, 270 } },
            { "JJDanwei", "Text_JJDanwei", { 1920, 2160, 3015, 270 } },
            { "sjdanwei", "Text_sjdanwei", { 7440, 2160, 3015, 300 } },
            { "JJDizhi", "Text_JJDizhi", { 1920, 2640, 3735, 855 } },
            { "sjdizhi", "Text_sjdizhi", { 6960, 2640, 3975, 855 } },
            { "JJTel1", "Text_JJTel1", { 2040, 3600, 2895, 270 } },
            { "sjtel1", "Text_sjtel1", { 7440, 3600, 2895, 270 } },
            { "JJwuName", "Text_JJwuName", { 1440, 4920, 1815, 270 } },
            { "JJnum", "Text_JJnum", { 4560, 4920, 495, 270 } },
            { "jjqianname", "Text_jjqianname", { 1920, 5400, 1095, 270 } },
            { "jjnian", "Text_jjnian", { 840, 5760, 495, 270 } },
            { "jjyue", "Text_jjyue", { 1560, 5760, 255, 270 } },
            { "jjre", "Text_jjre", { 2160, 5760, 255, 270 } },
        });
        // Covers all five receiver boxes of this form and both goods boxes, so no receiver data is
        // left out of the list.
        setClearedFields(list,
            { QStringLiteral("sjname"), QStringLiteral("sjshi2"), QStringLiteral("sjdanwei"), QStringLiteral("sjdizhi"),
                QStringLiteral("sjtel1"), QStringLiteral("JJwuName"), QStringLiteral("JJnum") });
        return list;
    }

    std::vector<Placeholder> placeholders()
    {
        const auto whole = wholeBox;
        // A company name goes on two lines: 16 characters, then the rest.
        const auto company = [](const char* stem, const char* field) {
            // Positions count from 1 and a length of 0 means the rest. A name of 20 characters is
            // split into characters 1 to 16 for the first token and 17 to 20 for the second; one
            // of 16 or fewer has nothing left for the second.
            const QString s = QString::fromUtf8(stem);
            const QString f = QString::fromUtf8(field);
            return std::vector<Placeholder> { { s + QStringLiteral("1#"), f, 1, 16 },
                { s + QStringLiteral("2#"), f, 17, 0 } };
        };
        std::vector<Placeholder> list = {
            whole("#备注1#", "jjbeizhu1"),
            whole("#备注2#", "jjbeizhu2"),
            whole("#备注3#", "jjbeizhu3"),
            whole("#备注4#", "jjbeizhu4"),
            whole("#寄件人姓名#", "JJname"),
            whole("#始发地#", "JJshifaDi"),
        };
        // Yields #寄件单位1# and #寄件单位2#, both reading the same box, so the stem has to be given
        // without number or closing "#".
        append(list, company("#寄件单位", "JJDanwei"));
        append(list, addressPlaceholders(QStringLiteral("#寄件地址"), QStringLiteral("JJDizhi")));
        append(list,
            {
                whole("#寄件人电话#", "JJTel1"),
                whole("#内件物品#", "JJwuName"),
                whole("#数量#", "JJnum"),
                whole("#寄件人签名#", "jjqianname"),
                whole("#年#", "jjnian"),
                whole("#月#", "jjyue"),
                whole("#日#", "jjre"),
                whole("#收件人姓名#", "sjname"),
                whole("#目的地#", "sjshi2"),
            });
        append(list, company("#收件单位", "sjdanwei"));
        append(list, addressPlaceholders(QStringLiteral("#收件地址"), QStringLiteral("sjdizhi")));
        append(list, { whole("#收件人电话#", "sjtel1") });
        return list;
    }

    // The delay in seconds, or nothing for a text that is no decimal number (blanks around it
    // are allowed; an empty text is no number).
    std::optional<double> delaySeconds(const QString& text)
    {
        static const QRegularExpression number(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)\s*$)"));
        if (!number.match(text).hasMatch())
            return std::nullopt;
        return text.trimmed().toDouble();
    }

    // Returns a message to stop the template print, or nothing to let it go ahead.
    std::optional<CarrierMessage> delayRefusal(const ExtraTexts& extras)
    {
        const std::optional<double> seconds = delaySeconds(extras.value(DelayBox));
        if (!seconds)
            return CarrierMessage { QStringLiteral("操作失败报告"), QStringLiteral("延时请您输入数字型") };
        // Exactly 60 passes and 60.5 is refused. There is no lower limit: -5 passes here and
        // becomes no wait in delayWait().
        if (*seconds > LongestDelaySeconds)
            return CarrierMessage { QStringLiteral("操作失败报告"), QStringLiteral("延时不可大于60，请重新输入") };
        return std::nullopt;
    }

    // The wait ends in every case: a delay of 0 or below, or one changed into no number after it
    // was checked, means no wait, and none is longer than the longest the check lets through.
    std::chrono::milliseconds delayWait(const ExtraTexts& extras)
    {
        // The text is read and parsed afresh, because it may have been edited since the check.
        const std::optional<double> seconds = delaySeconds(extras.value(DelayBox));
        if (!seconds || *seconds <= 0)
            return std::chrono::milliseconds(0);
        // Limiting before the conversion keeps the result at 60000 or less, well inside an int.
        // 2.5 seconds give 2500 ms; 0.0625 seconds give 62.5, which half-even rounding takes to
        // 62.
        const double ms = std::min(*seconds, LongestDelaySeconds) * 1000.0;
        return std::chrono::milliseconds(platform::roundHalfEvenToInt(ms));
    }

    CarrierDefinition build()
    {
        CarrierDefinition c;
        c.name = QStringLiteral("申通快递");
        c.caption = c.name;
        c.tabCaption = QStringLiteral("申通打印");
        c.fields = fields();
        // Derived from the boxes, so this has to follow the assignment of c.fields.
        c.printOrder = layoutOrder(c.fields);
        c.picturePixels = QSize(774, 462);
        c.pictureBoxTwips = QSize(13215, 6795);
        c.dateBoxes = { { QStringLiteral("jjnian"), QStringLiteral("yyyy") },
            { QStringLiteral("jjyue"), QStringLiteral("MM") }, { QStringLiteral("jjre"), QStringLiteral("dd") } };
        c.senderDefaults = senderDefaults(4, { { QStringLiteral("市"), QStringLiteral("JJshifaDi") } });
        // Same corners and widths as sjdanwei and JJname in the table, each 270 high instead of
        // 300.
        c.proxies = comboProxies({ 7440, 2160, 3015, 270 }, { 1920, 1680, 1095, 270 });
        c.senderName = { QStringLiteral("JJname"), { QStringLiteral("jjqianname") } };
        c.contentsPicker = goodsPicker({ { QStringLiteral("物品名称"), QStringLiteral("JJwuName") },
            { QStringLiteral("物品数量"), QStringLiteral("JJnum") } });
        c.receiverPicker = orderReceiverPicker();
        c.companyLookup = companyLookUp(QStringLiteral("sjtel1"), false);
        c.placeholders = placeholders();
        // The wait after a template print, in seconds, typed beside the print buttons.
        c.extraControls = {
            { ExtraControl::Kind::Label, QStringLiteral("Label4"), QStringLiteral("打印延时："),
                { 11640, 2460, 975, 255 } },
            { ExtraControl::Kind::Box, DelayBox, QStringLiteral("5"), { 12600, 2400, 375, 285 } },
            { ExtraControl::Kind::Label, QStringLiteral("Label5"), QStringLiteral("秒"), { 12990, 2460, 225, 255 } },
        };
        c.hooks.directPrintErrorTitle = QStringLiteral("重要操作提示");
        c.hooks.lookUpFailureLabel = QString();
        // The check and the wait below work on the same box. With the preset text "5" the check
        // returns no message and the wait is 5000 ms.
        c.hooks.templatePrintRefusal = delayRefusal;
        c.hooks.templateWait = delayWait;
        c.hooks.captionWhilePaused = true;
        c.menuTile
            = { .position = 0, .area = { 300, 120, 975, 675 }, .caption = { 360, 720, 975, 255 }, .iconRgb = 0xC83C32 };
        c.records = fullRecords(0, true);
        return c;
    }

} // namespace

const CarrierDefinition& 申通快递()
{
    // Building on first call also means the strings and lists are not set up until this carrier is
    // wanted.
    static const CarrierDefinition definition = build();
    return definition;
}

} // namespace waybill::carriers
