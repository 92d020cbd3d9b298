#pragma once

// The carriers the program prints waybills for, each defined once in a file of its own here.

#include "waybill/carriers/CarrierDefinition.h"

#include <vector>

namespace waybill::carriers {

const CarrierDefinition& 圆通速递();
const CarrierDefinition& 申通淘宝();
const CarrierDefinition& 顺丰速运();
const CarrierDefinition& 韵达快运();
const CarrierDefinition& EMS国内特快();
const CarrierDefinition& 汇通快运();
const CarrierDefinition& 申通到付();
const CarrierDefinition& 申通快递();

// Every carrier's definition, in the order the schema and the records query take them.
const std::vector<const CarrierDefinition*>& allCarriers();

// The definition of that carrier name, or nullptr.
const CarrierDefinition* findCarrier(const QString& name);

} // namespace waybill::carriers
