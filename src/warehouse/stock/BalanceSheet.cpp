#include "warehouse/stock/BalanceSheet.h"

#include "warehouse/DocumentTypes.h"

#include "platform/Refusal.h"
#include "platform/db/Database.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>

namespace warehouse {

using platform::Decimal;

namespace {

    const QString DateFormat = QStringLiteral("yyyy-MM-dd");

    // One document flow: the table, its quantity and date columns, the warehouse column and the
    // status a row needs to count (none: every row), and the sheet's line it sums into.
    struct Flow {
        QString table;
        const char* quantity;
        const char* date;
        const char* warehouse;
        const char* status;
        Decimal BalanceColumn::*row;
        bool inflow;
    };

    Decimal BalanceColumn::*lineOf(BalanceLine line)
    {
        switch (line) {
        case BalanceLine::Receipts:
            return &BalanceColumn::receipts;
        case BalanceLine::BorrowedIn:
            return &BalanceColumn::borrowedIn;
        case BalanceLine::TransferredIn:
            return &BalanceColumn::transferredIn;
        case BalanceLine::Issued:
            return &BalanceColumn::issued;
        case BalanceLine::LentOut:
            return &BalanceColumn::lentOut;
        case BalanceLine::TransferredOut:
            return &BalanceColumn::transferredOut;
        case BalanceLine::WrittenOff:
            return &BalanceColumn::writtenOff;
        case BalanceLine::Returned:
            return &BalanceColumn::returned;
        }
        return &BalanceColumn::receipts;
    }

    // Every flow the document types' definitions name. Several types may feed one line of the sheet.
    std::vector<Flow> documentFlows()
    {
        std::vector<Flow> made;
        for (const DocumentTypeDefinition& type : documentTypes()) {
            for (const BalanceFlow& flow : type.balance)
                made.push_back({ type.table(), type.quantityColumn, type.dateColumn, flow.warehouseColumn, flow.status,
                    lineOf(flow.line), flow.inflow });
        }
        return made;
    }

    Decimal storedDecimal(const QVariant& value)
    {
        return value.isNull() ? Decimal() : Decimal::fromUnits(value.toLongLong());
    }

    // Up to this many goods, the reads below name them and SQLite seeks each one's index entries;
    // beyond it they walk every entry of the warehouse once, which costs the lines and not the goods.
    // The named codes stay well under the engine's 999 numbered parameters.
    constexpr std::size_t NamedGoodsLimit = 200;

    // SQLite's NOCASE, which the goods codes carry, folds the ASCII letters only.
    std::string nocaseKey(std::string_view utf8)
    {
        std::string key(utf8);
        for (char& c : key) {
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        }
        return key;
    }

    // The columns by goods code as SQLite compares the codes: a code's first column, and after each
    // column the next one with the same code (npos ends the chain).
    class ColumnIndex {
    public:
        static constexpr std::size_t None = std::size_t(-1);

        explicit ColumnIndex(const std::vector<BalanceGoods>& goods)
            : m_next(goods.size(), None)
        {
            m_first.reserve(goods.size());
            for (std::size_t i = goods.size(); i-- > 0;) {
                auto [at, added] = m_first.try_emplace(nocaseKey(goods[i].code.toStdString()), i);
                if (!added) {
                    m_next[i] = at->second;
                    at->second = i;
                }
            }
        }

        std::size_t first(std::string_view code) const
        {
            const auto at = m_first.find(nocaseKey(code));
            return at == m_first.end() ? None : at->second;
        }
        std::size_t next(std::size_t column) const { return m_next[column]; }

    private:
        std::unordered_map<std::string, std::size_t> m_first;
        std::vector<std::size_t> m_next;
    };

    // What each column's documents add up to: before the start and over the column's period, per flow.
    struct FlowSums {
        Decimal beforeStart;
        Decimal period;
    };

    // Where a stored date falls against bound text dates, in SQLite's order: NULL compares with
    // nothing, numbers sort before text, blobs after it, and text compares byte by byte.
    enum class DateSide { Nowhere, Before, Text };

    DateSide dateSide(const db::Statement& statement, int column)
    {
        switch (statement.columnType(column)) {
        case db::ColumnType::Integer:
        case db::ColumnType::Float:
            return DateSide::Before;
        case db::ColumnType::Text:
            return DateSide::Text;
        case db::ColumnType::Null:
        case db::ColumnType::Blob:
            break;
        }
        return DateSide::Nowhere;
    }

    // Reads every flow once for all the columns: per flow one statement that sums the warehouse's
    // lines by goods and date, walking the index on goods, warehouse[, status], date and quantity,
    // which holds every column read. Each sum then lands before the start or in the period of the
    // columns with that code, whose periods may end on different days.
    class FlowReader {
    public:
        FlowReader(db::Database& database, const std::vector<BalanceGoods>& goods)
            : m_flows(documentFlows())
            , m_named(goods.size() <= NamedGoodsLimit)
        {
            QString named;
            if (m_named) {
                QStringList marks;
                for (std::size_t i = 0; i < goods.size(); ++i)
                    marks << QStringLiteral("?%1").arg(i + 4);
                named = QStringLiteral("货物编号 IN (%1) AND ").arg(marks.join(QLatin1Char(',')));
            }
            // Walking every entry, the warehouse and status are tested on each one ("+" keeps them
            // from choosing an index of their own), and the groups follow the index's order, so
            // they stream without a sort.
            const QString walk = m_named ? QString() : QStringLiteral("+");
            for (const Flow& flow : m_flows) {
                const QString status = flow.status ? QStringLiteral("定单状况, ") : QString();
                const QString sql
                    = QStringLiteral("SELECT 货物编号, %2, SUM(%1) FROM %3 WHERE %5%8%4 = ?1%6 AND %2 <= ?2"
                                     " GROUP BY 货物编号, %4, %7%2")
                          .arg(QString::fromUtf8(flow.quantity), QString::fromUtf8(flow.date), flow.table,
                              QString::fromUtf8(flow.warehouse), named,
                              flow.status ? QStringLiteral(" AND %1定单状况 = ?3").arg(walk) : QString(), status, walk);
                m_statements.push_back(database.prepare(sql));
            }
        }

        const std::vector<Flow>& flows() const { return m_flows; }

        // sums[flow][column] for columns whose periods end on ends[periodEnd[column]].
        std::vector<std::vector<FlowSums>> read(qint64 warehouseId, const std::vector<BalanceGoods>& goods,
            const QString& start, const std::vector<QString>& ends, const std::vector<std::size_t>& periodEnd,
            const ColumnIndex& columns)
        {
            const std::string startText = start.toStdString();
            std::vector<std::string> endTexts;
            std::string last = startText;
            for (const QString& end : ends) {
                endTexts.push_back(end.toStdString());
                last = std::max(last, endTexts.back());
            }
            std::vector<std::vector<FlowSums>> sums(m_statements.size(), std::vector<FlowSums>(periodEnd.size()));
            for (std::size_t f = 0; f < m_statements.size(); ++f) {
                db::Statement& statement = m_statements[f];
                statement.reset();
                statement.bind(1, static_cast<int64_t>(warehouseId));
                statement.bind(2, QString::fromStdString(last));
                if (const char* status = m_flows[f].status)
                    statement.bind(3, QString::fromUtf8(status));
                if (m_named) {
                    for (std::size_t i = 0; i < goods.size(); ++i)
                        statement.bind(int(i) + 4, goods[i].code);
                }
                std::string code;
                std::size_t first = ColumnIndex::None;
                bool looked = false;
                while (statement.step()) {
                    // A code that is not text equals no goods code.
                    if (statement.columnType(0) != db::ColumnType::Text)
                        continue;
                    const std::string_view lineCode = statement.columnUtf8(0);
                    if (!looked || lineCode != code) {
                        code.assign(lineCode);
                        first = columns.first(lineCode);
                        looked = true;
                    }
                    const DateSide side = dateSide(statement, 1);
                    if (first == ColumnIndex::None || side == DateSide::Nowhere)
                        continue;
                    const std::string_view date = side == DateSide::Text ? statement.columnUtf8(1) : std::string_view();
                    // Sums of INTEGER ten-thousandths stay exact.
                    const Decimal quantity = Decimal::fromUnits(statement.columnInt64(2));
                    const bool beforeStart = side == DateSide::Before || date <= startText;
                    for (std::size_t c = first; c != ColumnIndex::None; c = columns.next(c)) {
                        if (beforeStart)
                            sums[f][c].beforeStart += quantity;
                        else if (date <= endTexts[periodEnd[c]])
                            sums[f][c].period += quantity;
                    }
                }
            }
            return sums;
        }

    private:
        std::vector<Flow> m_flows;
        bool m_named;
        std::vector<db::Statement> m_statements;
    };

    struct OpeningRow {
        Decimal count;
        QString countDate;
    };

    // The warehouse's 期初数 rows of the goods, by column: a seek per goods for a few, else one
    // read of the warehouse's rows. (goods, warehouse) is unique, so a column has at most one row.
    std::vector<std::optional<OpeningRow>> openingRows(
        db::Database& database, qint64 warehouseId, const std::vector<BalanceGoods>& goods, const ColumnIndex& columns)
    {
        std::vector<std::optional<OpeningRow>> rows(goods.size());
        if (goods.size() <= NamedGoodsLimit) {
            db::Statement statement = database.prepare(
                QStringLiteral("SELECT 实盘数量, 现在盘点时间 FROM 期初数 WHERE 货物编号 = ? AND 仓库编号 = ?"));
            for (std::size_t i = 0; i < goods.size(); ++i) {
                statement.reset();
                statement.bind(1, goods[i].code);
                statement.bind(2, static_cast<int64_t>(warehouseId));
                if (statement.step())
                    rows[i]
                        = OpeningRow { storedDecimal(statement.columnValue(0)), statement.columnValue(1).toString() };
            }
            return rows;
        }
        db::Statement statement = database.prepare(
            QStringLiteral("SELECT 货物编号, 实盘数量, 现在盘点时间 FROM 期初数 WHERE 仓库编号 = ?"));
        statement.bind(1, static_cast<int64_t>(warehouseId));
        while (statement.step()) {
            if (statement.columnType(0) != db::ColumnType::Text)
                continue;
            const std::size_t first = columns.first(statement.columnUtf8(0));
            if (first == ColumnIndex::None)
                continue;
            const OpeningRow row { storedDecimal(statement.columnValue(1)), statement.columnValue(2).toString() };
            for (std::size_t c = first; c != ColumnIndex::None; c = columns.next(c))
                rows[c] = row;
        }
        return rows;
    }

} // namespace

std::optional<Decimal> BalanceColumn::difference() const
{
    if (!counted)
        return std::nullopt;
    return *counted - computed;
}

std::vector<BalanceGoods> allBalanceGoods(db::Database& database)
{
    std::vector<BalanceGoods> goods;
    db::Statement query = database.prepare(QStringLiteral("SELECT 编号, 货物名称 FROM 货物信息 ORDER BY 编号"));
    while (query.step())
        goods.push_back({ query.columnText(0), query.columnText(1) });
    return goods;
}

BalancePlan computeBalance(db::Database& database, const BalanceRequest& request)
{
    const ColumnIndex index(request.goods);
    const std::vector<std::optional<OpeningRow>> rows
        = openingRows(database, request.warehouseId, request.goods, index);
    // Each column's period end, kept once per distinct day.
    std::vector<QString> ends;
    std::vector<std::size_t> periodEnd;
    QHash<QString, std::size_t> endIndex;
    std::vector<bool> counted;
    for (std::size_t i = 0; i < request.goods.size(); ++i) {
        const std::optional<OpeningRow>& row = rows[i];
        counted.push_back(request.mode == BalanceMode::CountDate && row && !row->countDate.trimmed().isEmpty());
        QString end;
        if (request.mode == BalanceMode::EndDate)
            end = request.end.toString(DateFormat);
        else
            end = counted.back() ? row->countDate : request.today.toString(DateFormat);
        auto at = endIndex.constFind(end);
        if (at == endIndex.constEnd()) {
            at = endIndex.insert(end, ends.size());
            ends.push_back(end);
        }
        periodEnd.push_back(at.value());
    }

    FlowReader flows(database, request.goods);
    const std::vector<std::vector<FlowSums>> sums
        = flows.read(request.warehouseId, request.goods, request.start.toString(DateFormat), ends, periodEnd, index);
    BalancePlan plan;
    plan.columns.reserve(request.goods.size());
    for (std::size_t c = 0; c < request.goods.size(); ++c) {
        const BalanceGoods& goods = request.goods[c];
        const std::optional<OpeningRow>& row = rows[c];
        BalanceColumn column;
        column.code = goods.code;
        column.name = goods.name;
        column.periodEnd = ends[periodEnd[c]];
        for (std::size_t f = 0; f < sums.size(); ++f) {
            const Flow& flow = flows.flows()[f];
            const FlowSums& sum = sums[f][c];
            column.opening += flow.inflow ? sum.beforeStart : -sum.beforeStart;
            column.*flow.row += sum.period;
            (flow.inflow ? column.inflow : column.outflow) += sum.period;
        }
        column.computed = column.opening + column.inflow - column.outflow;

        if (counted[c]) {
            column.counted = row->count;
            const Decimal difference = row->count - column.computed;
            column.verdict = difference > Decimal() ? BalanceVerdict::Surplus
                : difference < Decimal()            ? BalanceVerdict::Shortage
                                                    : BalanceVerdict::Even;
            plan.writes.push_back({ goods.code, row->count, column.periodEnd });
        } else if (row && (request.mode == BalanceMode::CountDate || row->countDate.trimmed().isEmpty())) {
            // In 计算B a counted goods keeps its count for a later 计算A.
            plan.writes.push_back({ goods.code, column.computed, column.periodEnd });
        }
        plan.columns.push_back(std::move(column));
    }
    return plan;
}

void applyBalanceWrites(db::Database& database, qint64 warehouseId, const std::vector<OpeningWrite>& writes)
{
    db::Transaction transaction(database);
    db::Statement update = database.prepare(
        QStringLiteral("UPDATE 期初数 SET 期初数量 = ?, 实盘数量 = 0, 上次盘点时间 = ?, 现在盘点时间 = '', 盘点人 = ''"
                       " WHERE 货物编号 = ? AND 仓库编号 = ?"));
    for (const OpeningWrite& write : writes) {
        update.reset();
        update.bind(1, write.opening.units());
        update.bind(2, write.periodEnd);
        update.bind(3, write.goods);
        update.bind(4, static_cast<int64_t>(warehouseId));
        update.exec();
    }
    transaction.commit();
}

QString clearLastBalance(db::Database& database, qint64 warehouseId, const std::vector<QString>& goods, bool all)
{
    db::Transaction transaction(database);
    if (all) {
        db::exec(database, QStringLiteral("UPDATE 期初数 SET 期初数量 = 0, 上次盘点时间 = '' WHERE 仓库编号 = ?"),
            { warehouseId });
    } else {
        for (const QString& code : goods)
            db::exec(database,
                QStringLiteral(
                    "UPDATE 期初数 SET 期初数量 = 0, 上次盘点时间 = ' ' WHERE 仓库编号 = ? AND 货物编号 = ?"),
                { warehouseId, code });
    }
    transaction.commit();
    return all ? QStringLiteral("清除 已选仓库下所有物料上次平衡数据成功！")
               : QStringLiteral("清除 已选择的部分物料上次平衡数据成功！");
}

void checkBalanceInputs(
    const QString& columnWidth, const QString& warehouseName, const QDate& start, const QDate& end, const QDate& today)
{
    bool whole = false;
    const int width = columnWidth.trimmed().toInt(&whole);
    if (!whole || width < 1 || width > 32767)
        throw platform::Refusal(
            QStringLiteral("货物列的宽度请输入1到32767之间的整数！"), {}, platform::MessageIcon::Information);
    if (warehouseName.isEmpty())
        throw platform::Refusal(QStringLiteral("请填写仓库名称"), {}, platform::MessageIcon::Information);
    if (start.toString(DateFormat) > end.toString(DateFormat))
        throw platform::Refusal(
            QStringLiteral("期初时间 不能大于 期末时间，请您重新选择时间！"), {}, platform::MessageIcon::Information);
    if (start.year() != today.year())
        throw platform::Refusal(QStringLiteral("期初时间, 只能选择本财年的时间，请您重新选择时间！"), {},
            platform::MessageIcon::Information);
}

namespace {

    // The goods the input names, each once, in box order; every registered goods for all goods.
    std::vector<BalanceGoods> chosenGoods(db::Database& database, const BalanceInput& input)
    {
        if (input.allGoods)
            return allBalanceGoods(database);
        std::vector<BalanceGoods> goods;
        for (size_t i = 0; i < input.boxes.size(); ++i) {
            const BalanceGoods& box = input.boxes[i];
            if (box.name.isEmpty())
                continue;
            if (box.code.isEmpty())
                throw platform::Refusal(
                    QStringLiteral("物料%1：请双击选择物料！").arg(i + 1), {}, platform::MessageIcon::Information);
            const bool shown = std::any_of(goods.begin(), goods.end(),
                [&](const BalanceGoods& g) { return g.code.compare(box.code, Qt::CaseInsensitive) == 0; });
            if (!shown)
                goods.push_back(box);
        }
        return goods;
    }

} // namespace

BalanceOutcome runBalanceSheet(
    db::Database& database, const BalanceInput& input, const std::function<BalanceMode()>& askMode)
{
    checkBalanceInputs(input.columnWidth, input.warehouseName, input.start, input.end, input.today);
    // A typed name has no key: the sheet is only ever computed for a warehouse picked from the list.
    bool keyed = false;
    const qint64 warehouseId = input.warehouseKey.toLongLong(&keyed);
    if (!keyed)
        throw platform::Refusal(QStringLiteral("请填写仓库名称"), {}, platform::MessageIcon::Information);
    BalanceOutcome outcome;
    outcome.columnWidth = input.columnWidth.trimmed().toInt();
    // The goods are known before the question, so an empty choice asks nothing.
    if (chosenGoods(database, input).empty())
        return outcome;
    BalanceRequest request;
    request.warehouseId = warehouseId;
    request.start = input.start;
    request.end = input.end;
    request.today = input.today;
    request.mode = askMode();

    db::Transaction transaction(database);
    request.goods = chosenGoods(database, input);
    if (request.goods.empty())
        return outcome;
    BalancePlan plan = computeBalance(database, request);
    applyBalanceWrites(database, warehouseId, plan.writes);
    transaction.commit();
    outcome.plan = std::move(plan);
    return outcome;
}

} // namespace warehouse
