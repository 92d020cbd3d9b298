#include "orders/OrderQuery.h"

#include "orders/OrderExportTemplate.h"
#include "platform/Nz.h"
#include "platform/db/Database.h"
#include "report/ListFiller.h"

#include <QDateTime>
#include <algorithm>
#include <limits>
#include <string>
#include <string_view>

namespace orders {

namespace {

    const QString TimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

    PeriodBounds wholeDays(QDate first, QDate last)
    {
        return { first.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"),
            last.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59") };
    }

    using platform::Decimal;
    using report::GridTextView;

    // A plain stored amount ("100.50", "-3", ".5"): an optional minus, at most 14 digits before
    // the point and 4 after it, read straight from its characters. Nearly every stored amount is
    // one; the rest takes the general reader.
    template <class View> std::optional<Decimal> plainMoneyValue(View stored)
    {
        const qsizetype size = stored.size();
        qsizetype i = 0;
        const bool negative = size > 0 && stored.at(0).unicode() == u'-';
        if (negative)
            ++i;
        if (i == size)
            return std::nullopt;
        std::int64_t units = 0;
        int wholeDigits = 0;
        int places = -1; // no point yet
        for (; i < size; ++i) {
            const char16_t c = stored.at(i).unicode();
            if (c == u'.' && places < 0) {
                places = 0;
                continue;
            }
            if (c < u'0' || c > u'9')
                return std::nullopt;
            if (places < 0)
                ++wholeDigits;
            else
                ++places;
            if (wholeDigits > 14 || places > Decimal::Places)
                return std::nullopt;
            units = units * 10 + (c - u'0');
        }
        if (wholeDigits == 0 && places <= 0)
            return std::nullopt;
        for (int p = std::max(places, 0); p < Decimal::Places; ++p)
            units *= 10;
        return Decimal::fromUnits(negative ? -units : units);
    }

    // A money text as a number, read as entry reads it ("¥80.50" and "80元" from an older version
    // count as 80.50 and 80); anything else that is no number is refused, naming the column and
    // the text.
    Decimal moneyValue(GridTextView stored, const char* column)
    {
        if (const auto plain = stored.visit([](auto text) { return plainMoneyValue(text); }))
            return *plain;
        const QString text = stored.toString();
        try {
            return platform::amountValue(text);
        } catch (const platform::DecimalError& error) {
            const QString why = error.kind() == platform::DecimalError::Kind::NotANumber
                ? QStringLiteral("%1“%2”不是数字")
                : QStringLiteral("%1“%2”超出范围");
            throw OrderQueryError(why.arg(QString::fromUtf8(column), text));
        }
    }

    // One order's two money cells as shown in the grid, each with whether it is Null. Both are
    // read before either is added, so an order that is refused adds nothing.
    void addMoneyTexts(
        OrderTotals& totals, GridTextView amount, bool amountNull, GridTextView postage, bool postageNull)
    {
        Decimal amountValue;
        if (!amountNull && !amount.isEmpty())
            amountValue = moneyValue(amount, "总金额");
        // Postage counts in whole units; a Null postage counts as 0.
        Decimal whole;
        if (!postageNull && !postage.isEmpty()) {
            whole = moneyValue(postage, "实付邮费").rounded(0);
            static const Decimal Lowest = Decimal::fromInt(std::numeric_limits<qint32>::min());
            static const Decimal Highest = Decimal::fromInt(std::numeric_limits<qint32>::max());
            if (whole < Lowest || whole > Highest)
                throw OrderQueryError(QStringLiteral("实付邮费“%1”超出范围").arg(postage.toString()));
        }
        totals.amount += amountValue;
        totals.postage += whole;
    }

    // True for text already in the stored form "yyyy-MM-dd HH:mm:ss", the common case, checked
    // without a date parser so that long lists stay quick.
    template <class View> bool isStoredTimeText(View text)
    {
        static constexpr char Shape[] = "dddd-dd-dd dd:dd:dd";
        if (text.size() != int(sizeof(Shape) - 1))
            return false;
        for (int i = 0; i < text.size(); ++i) {
            const char16_t c = text.at(i).unicode();
            if (Shape[i] == 'd' ? !(c >= u'0' && c <= u'9') : c != char16_t(Shape[i]))
                return false;
        }
        return true;
    }

} // namespace

std::optional<PeriodBounds> periodBounds(QueryPeriod period, QDate today, QDate from, QDate to)
{
    switch (period) {
    case QueryPeriod::All:
        return std::nullopt;
    case QueryPeriod::TimeSpan:
        return wholeDays(from, to);
    case QueryPeriod::Today:
        return wholeDays(today, today);
    case QueryPeriod::ThisMonth: {
        const QDate first(today.year(), today.month(), 1);
        return wholeDays(first, QDate(today.year(), today.month(), first.daysInMonth()));
    }
    case QueryPeriod::ThisYear:
        return wholeDays(QDate(today.year(), 1, 1), QDate(today.year(), 12, 31));
    }
    return std::nullopt;
}

const QStringList& orderStatusEntries()
{
    static const QStringList entries {
        QStringLiteral("全部"),
        QStringLiteral("交易成功"),
        QStringLiteral("交易关闭"),
        QStringLiteral("等待买家付款"),
        QStringLiteral("买家已确认，等待卖家发货"),
        QStringLiteral("买家已签收，回款至卖家"),
        QStringLiteral("卖家已发货，等待买家确认"),
    };
    return entries;
}

QString allStatusesEntry() { return orderStatusEntries().first(); }

namespace {

    // The listed columns, the key first, in the order the grid shows them.
    const QString ListedColumns = QStringLiteral("用户编号,订单付款时间,收货人姓名,总金额,订单状态,实付邮费,宝贝标题,"
                                                 "买家会员名,支付宝账号,联系电话,联系手机,收货地址");

} // namespace

OrderQuerySql buildOrderQuerySql(const OrderQueryRequest& request, QDate today)
{
    OrderQuerySql result;
    result.sql = QStringLiteral("SELECT ") + ListedColumns + QStringLiteral(" FROM Basic_Khgl");
    QStringList conditions;
    // The status is a substring match: instr() takes the text literally (no wildcards), and a
    // Null status never matches, while the empty text of an unchosen list matches every text.
    if (request.status != allStatusesEntry()) {
        conditions << QStringLiteral("instr(订单状态, ?) > 0");
        result.params << request.status;
    }
    if (const auto bounds = periodBounds(request.period, today, request.from, request.to)) {
        conditions << QStringLiteral("订单付款时间 >= ?") << QStringLiteral("订单付款时间 <= ?");
        result.params << bounds->start << bounds->end;
    }
    if (!conditions.isEmpty())
        result.sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return result;
}

const QStringList& orderColumnHeaders()
{
    // The key, then the columns the export writes under the template's headings, in that order.
    static const QStringList headers = QStringList { QStringLiteral("用户编号") } + orderExportHeadings();
    return headers;
}

const std::array<int, OrderColumnCount>& orderColumnWidthsTwips()
{
    static const std::array<int, OrderColumnCount> widths { 0, 1800, 1000, 1000, 2300, 1200, 1200, 1500, 2000, 1300,
        1300, 2800 };
    return widths;
}

OrderQueryError::OrderQueryError(const QString& description)
    : platform::SourcedError(QString::fromLatin1(platform::ProgramErrorSource), description)
{
}

void addToTotals(OrderTotals& totals, const QVariant& amount, const QVariant& postage)
{
    const QString amountText = NzStr(amount);
    const QString postageText = NzStr(postage);
    addMoneyTexts(totals, GridTextView(QStringView(amountText)), amount.isNull(),
        GridTextView(QStringView(postageText)), postage.isNull());
}

// Rounded to cents, a half to the even neighbour; a value that rounds to nothing shows "0.00".
QString formatMoney(platform::Decimal value) { return value.toFixed(2); }

TotalsTexts totalsTexts(const OrderTotals& totals)
{
    TotalsTexts texts;
    texts.amount = formatMoney(totals.amount);
    texts.postage = formatMoney(totals.postage);
    // The actual amount is taken from the two figures as shown, so the three boxes always agree.
    texts.net = formatMoney(Decimal::fromText(texts.amount) - Decimal::fromText(texts.postage));
    return texts;
}

QString unreadOrdersText(const std::vector<UnreadOrder>& unread)
{
    if (unread.empty())
        return {};
    constexpr size_t Named = 10;
    QStringList lines { QStringLiteral("下列订单的金额无法读取，没有列出，也没有计入合计，"
                                       "请在客户订单信息中改正：") };
    for (size_t i = 0; i < unread.size() && i < Named; ++i)
        lines << QStringLiteral("用户编号%1：%2").arg(unread[i].key).arg(unread[i].why);
    if (unread.size() > Named)
        lines << QStringLiteral("另有%1条").arg(unread.size() - Named);
    return lines.join(QLatin1Char('\n'));
}

QString formatPaymentTime(const QVariant& stored) { return formatPaymentText(NzStr(stored)); }

QString formatPaymentText(const QString& text)
{
    if (text.isEmpty() || isStoredTimeText(QStringView(text)))
        return text;
    QDateTime time = QDateTime::fromString(text, TimeFormat);
    if (!time.isValid())
        time = QDateTime::fromString(text, Qt::ISODate);
    if (!time.isValid()) {
        const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (date.isValid())
            time = QDateTime(date, QTime(0, 0));
    }
    return time.isValid() ? time.toString(TimeFormat) : text;
}

namespace {

    // A field as the list shows it (NzStr): its bytes in `bytes` or its text in `text`, which the
    // view returned may point into.
    GridTextView shownField(const db::Statement& statement, int field, std::string& bytes, QString& text)
    {
        switch (statement.columnType(field)) {
        case db::ColumnType::Null:
            return {};
        case db::ColumnType::Integer:
            bytes = std::to_string(statement.columnInt64(field));
            return GridTextView(QLatin1StringView(bytes.data(), qsizetype(bytes.size())));
        case db::ColumnType::Text: {
            const std::string_view utf8 = statement.columnUtf8(field);
            if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
                bytes.assign(utf8);
                return GridTextView(QLatin1StringView(bytes.data(), qsizetype(bytes.size())));
            }
            text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
            return GridTextView(QStringView(text));
        }
        default:
            text = NzStr(statement.columnValue(field));
            return GridTextView(QStringView(text));
        }
    }

} // namespace

OrderQueryList listOrderQuery(const db::DatabaseAccess& database, const OrderQueryRequest& request, QDate today)
{
    // The query that lists the orders, so they come in the order it gives them.
    const OrderQuerySql query = buildOrderQuerySql(request, today);
    db::Statement statement = database().prepare(query.sql);
    for (int i = 0; i < query.params.size(); ++i)
        statement.bind(i + 1, query.params.at(i));

    OrderQueryList list;
    std::vector<qint64> keys;
    keys.reserve(size_t(report::rowBound(database(), QStringLiteral("Basic_Khgl"))));
    std::string amountBytes;
    std::string postageBytes;
    QString amountText;
    QString postageText;
    while (statement.step()) {
        const qint64 key = statement.columnInt64(0);
        const GridTextView amount = shownField(statement, AmountColumn, amountBytes, amountText);
        const GridTextView postage = shownField(statement, PostageColumn, postageBytes, postageText);
        try {
            addMoneyTexts(
                list.totals, amount, statement.isNull(AmountColumn), postage, statement.isNull(PostageColumn));
            keys.push_back(key);
        } catch (const OrderQueryError& error) {
            list.unread.push_back({ key, error.description() });
        }
    }
    keys.shrink_to_fit();
    // Every column as NzStr shows it; the payment time may be written again, so it never shares a
    // former text.
    std::vector<report::FillColumn> columns(OrderColumnCount);
    columns[1].shareRepeats = false;
    list.rows = report::keyedGridRows<db::KeyedRows>(database,
        db::KeyedSelect { ListedColumns, QStringLiteral("Basic_Khgl"), QStringLiteral("用户编号") }, std::move(columns),
        std::move(keys), [](report::GridTexts& cells, qsizetype firstText, int) {
            // The payment time in any other form is written again in the stored one.
            const GridTextView time = cells.view(firstText + 1);
            if (!time.isEmpty() && !time.visit([](auto text) { return isStoredTimeText(text); }))
                cells.replace(firstText + 1, formatPaymentText(time.toString()));
        });
    return list;
}

OrderQueryResult runOrderQuery(db::Database& database, const OrderQueryRequest& request, QDate today)
{
    OrderQueryList list = listOrderQuery([&database]() -> db::Database& { return database; }, request, today);
    OrderQueryResult result;
    result.totals = list.totals;
    result.unread = std::move(list.unread);
    list.rows->readRows(0, list.rows->rowCount(), result.cells);
    return result;
}

QStringList OrderQueryResult::row(size_t index) const
{
    return cells.mid(qsizetype(index) * OrderColumnCount, OrderColumnCount);
}

} // namespace orders
