#include "waybill/carriers/Carriers.h"

namespace waybill::carriers {

const std::vector<const CarrierDefinition*>& allCarriers()
{
    static const std::vector<const CarrierDefinition*> all
        = { &圆通速递(), &申通淘宝(), &顺丰速运(), &韵达快运(), &EMS国内特快(), &汇通快运(), &申通到付(), &申通快递() };
    return all;
}

const CarrierDefinition* findCarrier(const QString& name)
{
    for (const CarrierDefinition* carrier : allCarriers()) {
        if (carrier->name == name)
            return carrier;
    }
    return nullptr;
}

} // namespace waybill::carriers
