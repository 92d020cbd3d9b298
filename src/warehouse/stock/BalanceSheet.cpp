#include "warehouse/stock/BalanceSheet.h"

#include "warehouse/DocumentTypes.h"

#include "platform/Refusal.h"
#include "platform/db/Database.h"

#include <algorithm>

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

    // One statement per flow: what the goods' documents dated up to the start add, and what those of
    // the period add. The index on goods, warehouse[, status], date and quantity holds every column
    // read, so each sum walks the goods' own entries in that warehouse and never fetches a row.
    struct FlowSums {
        Decimal beforeStart;
        Decimal period;
    };

    class FlowReader {
    public:
        explicit FlowReader(db::Database& database)
            : m_flows(documentFlows())
        {
            for (const Flow& flow : m_flows) {
                QString sql = QStringLiteral("SELECT COALESCE(SUM(CASE WHEN %2 <= ?1 THEN %1 END), 0),"
                                             " COALESCE(SUM(CASE WHEN %2 > ?1 AND %2 <= ?2 THEN %1 END), 0)"
                                             " FROM %3 WHERE %4 = ?3 AND 货物编号 = ?4")
                                  .arg(QString::fromUtf8(flow.quantity), QString::fromUtf8(flow.date), flow.table,
                                      QString::fromUtf8(flow.warehouse));
                if (flow.status)
                    sql += QStringLiteral(" AND 定单状况 = '%1'").arg(QString::fromUtf8(flow.status));
                m_statements.push_back(database.prepare(sql));
            }
        }

        const std::vector<Flow>& flows() const { return m_flows; }

        std::vector<FlowSums> read(const QString& start, const QString& end, qint64 warehouseId, const QString& goods)
        {
            std::vector<FlowSums> sums;
            for (db::Statement& statement : m_statements) {
                statement.reset();
                statement.bind(1, start);
                statement.bind(2, end);
                statement.bind(3, static_cast<int64_t>(warehouseId));
                statement.bind(4, goods);
                statement.step();
                // Sums of INTEGER ten-thousandths stay exact.
                sums.push_back(
                    { Decimal::fromUnits(statement.columnInt64(0)), Decimal::fromUnits(statement.columnInt64(1)) });
            }
            return sums;
        }

    private:
        std::vector<Flow> m_flows;
        std::vector<db::Statement> m_statements;
    };

    struct OpeningRow {
        Decimal count;
        QString countDate;
    };

    std::optional<OpeningRow> openingRow(db::Statement& statement, qint64 warehouseId, const QString& goods)
    {
        statement.reset();
        statement.bind(1, goods);
        statement.bind(2, static_cast<int64_t>(warehouseId));
        if (!statement.step())
            return std::nullopt;
        return OpeningRow { storedDecimal(statement.columnValue(0)), statement.columnValue(1).toString() };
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
    FlowReader flows(database);
    db::Statement opening = database.prepare(
        QStringLiteral("SELECT 实盘数量, 现在盘点时间 FROM 期初数 WHERE 货物编号 = ? AND 仓库编号 = ?"));
    const QString start = request.start.toString(DateFormat);
    BalancePlan plan;
    for (const BalanceGoods& goods : request.goods) {
        BalanceColumn column;
        column.code = goods.code;
        column.name = goods.name;
        const std::optional<OpeningRow> row = openingRow(opening, request.warehouseId, goods.code);
        const bool counted = request.mode == BalanceMode::CountDate && row && !row->countDate.trimmed().isEmpty();
        if (request.mode == BalanceMode::EndDate)
            column.periodEnd = request.end.toString(DateFormat);
        else
            column.periodEnd = counted ? row->countDate : request.today.toString(DateFormat);

        const std::vector<FlowSums> sums = flows.read(start, column.periodEnd, request.warehouseId, goods.code);
        for (std::size_t i = 0; i < sums.size(); ++i) {
            const Flow& flow = flows.flows()[i];
            column.opening += flow.inflow ? sums[i].beforeStart : -sums[i].beforeStart;
            column.*flow.row += sums[i].period;
            (flow.inflow ? column.inflow : column.outflow) += sums[i].period;
        }
        column.computed = column.opening + column.inflow - column.outflow;

        if (counted) {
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
