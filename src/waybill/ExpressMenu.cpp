#include "waybill/ExpressMenu.h"

#include "waybill/Frm_CXdata.h"
#include "waybill/Frm_CanShuSZ.h"
#include "waybill/carriers/Carriers.h"

#include <algorithm>
#include <stdexcept>

namespace waybill {

namespace {

    using Action = ExpressMenuAction;

    ExpressMenuEntry carrierEntry(const CarrierDefinition& carrier)
    {
        const MenuTile& tile = carrier.menuTile;
        return { tile.position, carrier.name, tile.area.left, tile.area.top, tile.area.width, tile.area.height,
            tile.caption.left, tile.caption.top, tile.caption.width, tile.caption.height, Action::CarrierWindow,
            &carrier };
    }

    // The carriers' tiles in their places from the top, then the entries of the menu's own.
    std::vector<ExpressMenuEntry> entries()
    {
        std::vector<ExpressMenuEntry> list;
        for (const CarrierDefinition* carrier : carriers::allCarriers())
            list.push_back(carrierEntry(*carrier));
        std::sort(list.begin(), list.end(),
            [](const ExpressMenuEntry& a, const ExpressMenuEntry& b) { return a.index < b.index; });
        for (int position = 0; position < int(list.size()); ++position) {
            if (list[size_t(position)].index != position)
                throw std::logic_error("the carriers' menu tiles leave a gap or share a place");
        }
        const int first = int(list.size());
        list.insert(list.end(),
            {
                { first, QStringLiteral("打印数据查询"), 420, 7320, 795, 675, 300, 7860, 1155, 255,
                    Action::RecordsQuery },
                { first + 1, QStringLiteral("打印参数设置"), 360, 8220, 675, 615, 300, 8700, 1095, 255,
                    Action::PrintSettings },
                { first + 2, ShowHelpCaption, 360, 9000, 795, 495, 360, 9540, 975, 255, Action::ToggleHelp },
                { first + 3, QStringLiteral("返回主页"), 420, 9900, 735, 495, 360, 10320, 975, 195,
                    Action::BackToMainMenu },
            });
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

std::span<const ExpressMenuEntry> expressMenuEntries()
{
    static const std::vector<ExpressMenuEntry> list = entries();
    return list;
}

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
