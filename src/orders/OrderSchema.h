#pragma once

// The order table Basic_Khgl: one row per order, keyed by 用户编号, which the database numbers.
// The twelve order columns are written by the orders window and its import; the nine address-book
// columns at the end are read by the waybill windows and written by nothing.

#include <QString>
#include <array>

namespace db {
class Database;
}

namespace orders {

// The twelve order columns in the order of the entry boxes Text_kh(1) to Text_kh(12).
constexpr int OrderFieldCount = 12;
const std::array<QString, OrderFieldCount>& orderFieldColumns();
// Index of 订单付款时间 among them; stored as text 'yyyy-MM-dd HH:mm:ss'.
constexpr int PaymentTimeField = 9;

// CREATE TABLE IF NOT EXISTS for Basic_Khgl and its index on the payment time.
void createOrderTables(db::Database& database);

} // namespace orders
