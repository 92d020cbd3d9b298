// A carrier the program does not ship, made as the README's recipe makes one: a copy of 顺丰速运's
// definition under a name of its own, its tile a pitch below the last tile and its radio the next.
#pragma once

#include "waybill/carriers/Carriers.h"

#include <stdexcept>

namespace carriertest {

inline waybill::CarrierDefinition extraCarrier(const QString& name)
{
    using namespace waybill;
    const std::vector<const CarrierDefinition*>& all = carriers::allCarriers();
    const int count = int(all.size());
    const CarrierDefinition* last = nullptr;
    for (const CarrierDefinition* carrier : all) {
        if (carrier->menuTile.position == count - 1)
            last = carrier;
    }
    if (!last)
        throw std::logic_error("the carriers' menu tiles leave a gap");
    CarrierDefinition c = carriers::顺丰速运();
    c.name = name;
    c.caption = name;
    const int top = last->menuTile.area.top + 900;
    c.menuTile = {
        .position = count, .area = { 240, top, 1035, 615 }, .caption = { 420, top + 540, 795, 255 }, .iconRgb = 0x1F6FB4
    };
    c.records.radio = count;
    return c;
}

} // namespace carriertest
