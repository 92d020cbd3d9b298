#pragma once

// The rules of the order query: which orders of Basic_Khgl a period and a status select, the
// twelve texts each listed order shows and the three money totals. No widgets here; the window
// Frm_ChaXdata shows what these functions return.

#include "platform/Decimal.h"
#include "platform/ErrorText.h"
#include "platform/db/KeyedRows.h"
#include "report/GridTexts.h"
#include "report/KeyedGridRows.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace db {
class Database;
}

namespace orders {

// The period radio buttons, numbered as the window's buttons are.
enum class QueryPeriod { TimeSpan = 0, All = 1, Today = 2, ThisMonth = 3, ThisYear = 4 };

// Both ends as stored text 'yyyy-MM-dd HH:mm:ss': the first day from 00:00:00, the last day
// through 23:59:59, so a text comparison selects exactly the period.
struct PeriodBounds {
    QString start;
    QString end;
};

// The bounds of a period, taking today's date for 当日/当月/当年 and `from`/`to` for 时间段.
// No bounds for 全部.
std::optional<PeriodBounds> periodBounds(QueryPeriod period, QDate today, QDate from = {}, QDate to = {});

// The status list in the order it is offered; the first entry, 全部, means every status.
const QStringList& orderStatusEntries();
QString allStatusesEntry();

struct OrderQueryRequest {
    QueryPeriod period = QueryPeriod::All;
    QDate from; // 时间段 only
    QDate to; // 时间段 only
    // The chosen status text; "" while none is chosen, which every order with a status text meets.
    QString status;
};

// The statement and its bound values.
struct OrderQuerySql {
    QString sql;
    QVariantList params;
};
OrderQuerySql buildOrderQuerySql(const OrderQueryRequest& request, QDate today);

// The result columns: the hidden key 用户编号 first, then what the grid shows.
constexpr int OrderColumnCount = 12;
const QStringList& orderColumnHeaders();
const std::array<int, OrderColumnCount>& orderColumnWidthsTwips();
constexpr int AmountColumn = 3;
constexpr int PostageColumn = 5;

// A money value that is not a number, or postage beyond a 32-bit whole number.
class OrderQueryError : public platform::SourcedError {
public:
    explicit OrderQueryError(const QString& description);
};

// Amount total in the currency's units; postage counted in whole units (each order's postage
// rounded to the nearest whole, a half to the even neighbour).
struct OrderTotals {
    platform::Decimal amount;
    platform::Decimal postage;
};

// Adds one order's 总金额 and 实付邮费 (as read from the database: Null, text or number).
// Throws OrderQueryError for a value that is no number and adds nothing then.
void addToTotals(OrderTotals& totals, const QVariant& amount, const QVariant& postage);

// The totals as the three boxes show them ("#0.00", rounded to cents, a half to even):
// 销售总金额, 实付邮费 and 销售实际金额 (the first two as shown, subtracted).
struct TotalsTexts {
    QString amount;
    QString postage;
    QString net;
};
TotalsTexts totalsTexts(const OrderTotals& totals);
QString formatMoney(platform::Decimal value);

// 订单付款时间 as the grid shows it, "yyyy-MM-dd HH:mm:ss"; Null shows "".
QString formatPaymentTime(const QVariant& stored);
// The same for the stored value's text.
QString formatPaymentText(const QString& text);

// A stored order whose amount could not be read: its key and why (e.g. 总金额“80,5”不是数字).
struct UnreadOrder {
    qint64 key = 0;
    QString why;
};

// The message that names the orders a query left out, one line each (the first ten, then how
// many more); "" when there are none.
QString unreadOrdersText(const std::vector<UnreadOrder>& unread);

// The listed orders' texts row after row, OrderColumnCount to a row, in one store the grid takes
// over (FlexGridModel::replaceRowTexts).
// An order whose 总金额 or 实付邮费 is no number (stored by an older version, or by another
// program) is neither listed nor totalled but named in `unread`, so that one such order no longer
// hides all the others.
struct OrderQueryResult {
    report::GridTexts cells;
    OrderTotals totals;
    std::vector<UnreadOrder> unread;

    size_t rowCount() const { return size_t(cells.size()) / OrderColumnCount; }
    QStringList row(size_t index) const;
};

// A query's list as the window shows it: the rows, read as they are shown, and what the whole
// list adds up to.
// The rows hold each listed order's key, in the order the query returned them (8 bytes an order),
// and read the texts by key when a grid asks for rows (OrderColumnCount to a row, as runOrderQuery
// lists them). An order stored no longer shows empty; a list of the live database reads a snapshot
// (db::readSnapshot), where every listed order stays.
struct OrderQueryList {
    std::shared_ptr<report::KeyedGridRows> rows;
    OrderTotals totals;
    std::vector<UnreadOrder> unread;
};

// Runs the query on `database` (the live one or a history database): one pass over the selected orders that keeps their
// keys and adds up their totals. Throws db::DbError, or platform::DecimalError when the totals pass the range of money.
OrderQueryList listOrderQuery(const db::DatabaseAccess& database, const OrderQueryRequest& request, QDate today);

// The same list with every row's texts read at once, in the order the database returns them.
OrderQueryResult runOrderQuery(db::Database& database, const OrderQueryRequest& request, QDate today);

} // namespace orders
