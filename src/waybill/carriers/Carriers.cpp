/*
 * Keeps one list of pointers to the carrier definitions, built on first use, which lookups walk in
 * order and AddedCarrier extends and shortens again.
 */
#include "waybill/carriers/Carriers.h"

#include <algorithm>

namespace waybill::carriers {

namespace {

    std::vector<const CarrierDefinition*>& carrierList()
    {
        static std::vector<const CarrierDefinition*> all = { &圆通速递(), &申通淘宝(), &顺丰速运(), &韵达快运(),
            &EMS国内特快(), &汇通快运(), &申通到付(), &申通快递() };
        return all;
    }

} // namespace

const std::vector<const CarrierDefinition*>& allCarriers() { return carrierList(); }

CarrierListRefused::CarrierListRefused(const QString& message)
    : std::logic_error(message.toStdString())
{
}

const CarrierDefinition* findCarrier(const QString& name)
{
    // The first match wins, so an added carrier that reuses a shipped name is not found here.
    for (const CarrierDefinition* carrier : allCarriers()) {
        if (carrier->name == name)
            return carrier;
    }
    return nullptr;
}

AddedCarrier::AddedCarrier(CarrierDefinition definition)
    : m_definition(std::move(definition))
{
    // The list holds this member's address, which stays valid because the object cannot be copied
    // and its destructor takes the pointer out.
    carrierList().push_back(&m_definition);
}

AddedCarrier::~AddedCarrier() { std::erase(carrierList(), &m_definition); }

} // namespace waybill::carriers
