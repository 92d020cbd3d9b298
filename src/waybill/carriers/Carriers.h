#pragma once

// The carriers the program prints waybills for, each defined once in a file of its own here.

#include "waybill/carriers/CarrierDefinition.h"

#include <stdexcept>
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

// Every carrier's definition, in the order the schema takes them. Every list of carriers (the
// express menu's tiles, the records query's radios, the tables start-up makes) is read from here.
const std::vector<const CarrierDefinition*>& allCarriers();

// The definition of that carrier name, or nullptr.
const CarrierDefinition* findCarrier(const QString& name);

// A carrier list a window cannot lay out (the express menu's tiles, the records query's radios):
// what() and message() name the first carrier that does not fit, in the words start-up ends with.
class CarrierListRefused : public std::logic_error {
public:
    explicit CarrierListRefused(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// Puts one more definition after the shipped ones for as long as it lives, so that a test can
// take a carrier the program does not ship through every list, window and table the shipped ones
// go through, as a carrier added by the README's recipe would be. The program itself never makes
// one.
class AddedCarrier {
public:
    explicit AddedCarrier(CarrierDefinition definition);
    ~AddedCarrier();
    AddedCarrier(const AddedCarrier&) = delete;
    AddedCarrier& operator=(const AddedCarrier&) = delete;

    const CarrierDefinition& definition() const { return m_definition; }

private:
    CarrierDefinition m_definition;
};

} // namespace waybill::carriers
