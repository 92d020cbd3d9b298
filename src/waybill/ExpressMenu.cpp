#include "waybill/ExpressMenu.h"

#include "waybill/Frm_CXdata.h"
#include "waybill/Frm_CanShuSZ.h"

#include <array>

namespace waybill {

namespace {

    using Action = ExpressMenuAction;

    const std::array<ExpressMenuEntry, 12>& entries()
    {
        static const std::array<ExpressMenuEntry, 12> list { {
            { 0, QStringLiteral("申通快递"), 300, 120, 975, 675, 360, 720, 975, 255, Action::CarrierWindow },
            { 1, QStringLiteral("圆通速递"), 240, 1020, 975, 615, 360, 1560, 855, 255, Action::CarrierWindow },
            { 2, QStringLiteral("顺丰速运"), 180, 1920, 1095, 615, 360, 2460, 795, 255, Action::CarrierWindow },
            { 3, QStringLiteral("汇通快运"), 240, 2820, 1035, 615, 390, 3360, 795, 255, Action::CarrierWindow },
            { 4, QStringLiteral("韵达快运"), 240, 3720, 1035, 615, 420, 4260, 795, 255, Action::CarrierWindow },
            { 5, QStringLiteral("申通淘宝"), 240, 4620, 1035, 615, 420, 5160, 795, 255, Action::CarrierWindow },
            { 6, QStringLiteral("申通到付"), 300, 5460, 975, 795, 420, 6060, 795, 255, Action::CarrierWindow },
            { 7, QStringLiteral("EMS国内特快"), 360, 6420, 855, 615, 360, 6960, 1095, 255, Action::CarrierWindow },
            { 8, QStringLiteral("打印数据查询"), 420, 7320, 795, 675, 300, 7860, 1155, 255, Action::RecordsQuery },
            { 9, QStringLiteral("打印参数设置"), 360, 8220, 675, 615, 300, 8700, 1095, 255, Action::PrintSettings },
            { 10, ShowHelpCaption, 360, 9000, 795, 495, 360, 9540, 975, 255, Action::ToggleHelp },
            { 11, QStringLiteral("返回主页"), 420, 9900, 735, 495, 360, 10320, 975, 195, Action::BackToMainMenu },
        } };
        return list;
    }

    QStringList names(std::initializer_list<const char*> list)
    {
        QStringList result;
        for (const char* name : list)
            result << QString::fromUtf8(name);
        return result;
    }

} // namespace

std::span<const ExpressMenuEntry> expressMenuEntries() { return entries(); }

ExpressMenuWindows& expressMenuWindows()
{
    static ExpressMenuWindows windows { .recordsQuery
        = [](QWidget* menu, const platform::Session& session) { openWaybillRecordsQuery(session, menu); },
        .printSettings
        = [](QWidget* menu, const platform::Session& session,
              const MunicipalityDistricts& districts) { openExpressPrintSettings(session, districts, menu); } };
    return windows;
}

MunicipalityDistricts loadDistrictLists()
{
    MunicipalityDistricts districts;
    districts.beijing = names({ "朝阳", "海淀", "东城", "西城", "崇文", "宣武", "丰台", "通州", "石景山", "房山",
        "昌平", "大兴", "顺义", "密云", "怀柔", "延庆", "平谷", "门头沟" });
    districts.chongqing
        = names({ "江北", "渝中", "九龙坡", "沙坪坝", "南岸", "渝北", "巴南", "北碚", "大渡口", "两江新区" });
    districts.shenzhen = names({ "罗湖", "福田", "南山", "盐田", "宝安", "龙岗", "坪山新区", "光明新区" });
    districts.tianjin = names(
        { "南开", "河西", "河东", "和平", "河北", "红桥", "塘沽", "东丽", "西青", "北辰", "津南", "开发区", "大港" });
    districts.shanghai = names({ "黄浦", "卢湾", "静安", "徐汇", "浦东", "长宁", "虹口", "杨浦", "普陀", "闸北", "闵行",
        "宝山", "嘉定", "青浦", "奉贤", "南汇", "崇明", "金山", "松江" });
    return districts;
}

} // namespace waybill
