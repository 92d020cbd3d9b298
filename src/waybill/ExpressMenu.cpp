#include "waybill/ExpressMenu.h"

#include "waybill/Frm_CXdata.h"
#include "waybill/Frm_CanShuSZ.h"
#include "waybill/WaybillRecordQuery.h"
#include "waybill/carriers/Carriers.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace waybill {

namespace {

    using Action = ExpressMenuAction;

    // The column of eight carriers: the tiles stand a pitch apart, the menu's own entries start a
    // pitch below the last tile's area, and the back entry's caption ends this far down the panel.
    constexpr int TilePitchTwips = 900;
    constexpr int FirstOwnEntryTopTwips = 7320;
    constexpr int ColumnBottomTwips = 10515;
    constexpr int IconTwips = 540;
    constexpr int IconGapTwips = 30;
    constexpr int SmallestIconTwips = 300; // 20 pixels

    ExpressMenuEntry carrierEntry(const CarrierDefinition& carrier)
    {
        const MenuTile& tile = carrier.menuTile;
        return { tile.position, carrier.name, tile.area, tile.caption, {}, Action::CarrierWindow, &carrier };
    }

    // The menu's own entries, where they stand below eight carriers' tiles.
    std::vector<ExpressMenuEntry> ownEntries()
    {
        return {
            { 0, QStringLiteral("打印数据查询"), { 420, 7320, 795, 675 }, { 300, 7860, 1155, 255 }, {},
                Action::RecordsQuery },
            { 0, QStringLiteral("打印参数设置"), { 360, 8220, 675, 615 }, { 300, 8700, 1095, 255 }, {},
                Action::PrintSettings },
            { 0, ShowHelpCaption, { 360, 9000, 795, 495 }, { 360, 9540, 975, 255 }, {}, Action::ToggleHelp },
            { 0, QStringLiteral("返回主页"), { 420, 9900, 735, 495 }, { 360, 10320, 975, 195 }, {},
                Action::BackToMainMenu },
        };
    }

    // Draws the column closer together until the last caption ends where it ends with eight
    // carriers: every top moves towards the first, the areas shrink with it, the captions keep
    // their height so that their text stays whole.
    void fitColumn(std::vector<ExpressMenuEntry>& list)
    {
        const ExpressMenuEntry& last = list.back();
        const int top = list.front().area.top;
        if (last.captionBox.top + last.captionBox.height <= ColumnBottomTwips)
            return;
        const double scale
            = double(ColumnBottomTwips - last.captionBox.height - top) / double(last.captionBox.top - top);
        const auto moved = [&](int y) { return top + int(std::lround((y - top) * scale)); };
        for (ExpressMenuEntry& entry : list) {
            entry.area.height = int(std::lround(entry.area.height * scale));
            entry.area.top = moved(entry.area.top);
            entry.captionBox.top = moved(entry.captionBox.top);
        }
    }

    // The icon sits in its area just above the caption, which the area's lower edge overlaps.
    TwipsRect iconOf(const ExpressMenuEntry& entry)
    {
        const int side = std::min(IconTwips, entry.captionBox.top - entry.area.top - IconGapTwips);
        return { entry.area.left + (entry.area.width - side) / 2, entry.captionBox.top - IconGapTwips - side, side,
            side };
    }

    // The carriers' tiles of `list`, in their places, with the menu's own entries below them;
    // nothing when the column cannot hold them all.
    std::optional<std::vector<ExpressMenuEntry>> laidOut(std::vector<ExpressMenuEntry> list)
    {
        // The menu's own entries keep their distance from the last tile.
        const int firstOwnTop
            = list.empty() ? FirstOwnEntryTopTwips - 8 * TilePitchTwips : list.back().area.top + TilePitchTwips;
        for (ExpressMenuEntry entry : ownEntries()) {
            entry.index = int(list.size());
            entry.area.top += firstOwnTop - FirstOwnEntryTopTwips;
            entry.captionBox.top += firstOwnTop - FirstOwnEntryTopTwips;
            list.push_back(entry);
        }
        fitColumn(list);
        for (size_t i = 0; i < list.size(); ++i) {
            list[i].icon = iconOf(list[i]);
            const bool captionClear
                = i == 0 || list[i - 1].captionBox.top + list[i - 1].captionBox.height <= list[i].icon.top;
            if (list[i].icon.height < SmallestIconTwips || !captionClear)
                return std::nullopt;
        }
        return list;
    }

    std::vector<ExpressMenuEntry> entries()
    {
        std::vector<ExpressMenuEntry> tiles;
        for (const CarrierDefinition* carrier : carriers::allCarriers())
            tiles.push_back(carrierEntry(*carrier));
        std::sort(tiles.begin(), tiles.end(),
            [](const ExpressMenuEntry& a, const ExpressMenuEntry& b) { return a.index < b.index; });
        for (int position = 0; position < int(tiles.size()); ++position) {
            const ExpressMenuEntry& tile = tiles[size_t(position)];
            if (tile.index != position)
                throw carriers::CarrierListRefused(
                    QStringLiteral("快递“%1”在快递打印菜单中的位置%2与其他快递重复，或前面留有空位")
                        .arg(tile.carrier->name)
                        .arg(tile.index));
        }
        if (std::optional<std::vector<ExpressMenuEntry>> list = laidOut(tiles))
            return std::move(*list);
        // The first carrier whose tile the column cannot take with the ones before it.
        size_t fitting = 0;
        while (laidOut({ tiles.begin(), tiles.begin() + std::ptrdiff_t(fitting + 1) }))
            ++fitting;
        throw carriers::CarrierListRefused(
            QStringLiteral("快递打印菜单放不下快递“%1”：菜单只排得下%2家快递和它自己的四项")
                .arg(tiles[fitting].carrier->name)
                .arg(fitting));
    }

    QStringList names(std::initializer_list<const char*> list)
    {
        QStringList result;
        for (const char* name : list)
            result << QString::fromUtf8(name);
        return result;
    }

} // namespace

std::vector<ExpressMenuEntry> expressMenuEntries() { return entries(); }

int expressMenuIndex(ExpressMenuAction action)
{
    for (const ExpressMenuEntry& entry : entries()) {
        if (entry.action == action)
            return entry.index;
    }
    return -1;
}

int expressMenuIndex(const CarrierDefinition& carrier)
{
    for (const ExpressMenuEntry& entry : entries()) {
        if (entry.carrier == &carrier)
            return entry.index;
    }
    return -1;
}

void checkCarrierPlaces()
{
    entries();
    queryRadioPlaces();
    recordQueryLayouts();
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
