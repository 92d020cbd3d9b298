#pragma once

// The balance press every balance benchmark makes, in its own process or in a tool's: warehouse 1
// from March to November, counted at the count dates.

#include "warehouse/stock/BalanceSheet.h"

#include <QDate>

namespace benchbalance {

constexpr qint64 BalancedWarehouse = 1;

inline warehouse::BalanceRequest balanceRequest()
{
    warehouse::BalanceRequest request;
    request.warehouseId = BalancedWarehouse;
    request.start = QDate(2026, 3, 1);
    request.end = QDate(2026, 11, 30);
    request.today = QDate(2026, 12, 1);
    request.mode = warehouse::BalanceMode::CountDate;
    return request;
}

} // namespace benchbalance
