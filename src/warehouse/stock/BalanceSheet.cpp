#include "warehouse/stock/BalanceSheet.h"

#include "warehouse/DocumentTypes.h"

#include "platform/Refusal.h"
#include "platform/db/Database.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <string>
#include <string_view>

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
    char foldNocase(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

    std::string nocaseKey(std::string_view utf8)
    {
        std::string key(utf8);
        for (char& c : key)
            c = foldNocase(c);
        return key;
    }

    // A folded key against a code as NOCASE orders them: byte by byte unsigned, then the shorter first.
    int compareNocase(std::string_view key, std::string_view code)
    {
        const std::size_t common = std::min(key.size(), code.size());
        for (std::size_t i = 0; i < common; ++i) {
            const auto a = static_cast<unsigned char>(key[i]);
            const auto b = static_cast<unsigned char>(foldNocase(code[i]));
            if (a != b)
                return a < b ? -1 : 1;
        }
        return key.size() < code.size() ? -1 : key.size() > code.size() ? 1 : 0;
    }

    // The columns by goods code as SQLite compares the codes: a code's first column, and after each
    // column the next one with the same code (npos ends the chain). The reads below walk the codes
    // in NOCASE order, so the codes are kept in that order and a lookup starts where the last one
    // ended: a walk over every goods looks each code up in a step or two, whatever their number.
    class ColumnIndex {
    public:
        static constexpr std::size_t None = std::size_t(-1);

        explicit ColumnIndex(const std::vector<BalanceGoods>& goods)
            : m_next(goods.size(), None)
        {
            std::vector<Key> keys;
            keys.reserve(goods.size());
            for (std::size_t i = 0; i < goods.size(); ++i)
                keys.push_back({ nocaseKey(goods[i].code.toStdString()), i });
            // Stable, so a code's columns chain in the request's order; every goods comes in order.
            const auto before = [](const Key& a, const Key& b) { return a.key < b.key; };
            if (!std::is_sorted(keys.begin(), keys.end(), before))
                std::stable_sort(keys.begin(), keys.end(), before);
            std::size_t last = None;
            for (Key& key : keys) {
                const std::size_t column = key.column;
                if (!m_keys.empty() && m_keys.back().key == key.key)
                    m_next[last] = column;
                else
                    m_keys.push_back(std::move(key));
                last = column;
            }
        }

        std::size_t first(std::string_view code) const
        {
            const auto below = [](const Key& key, std::string_view c) { return compareNocase(key.key, c) < 0; };
            const auto begin = m_keys.begin();
            const auto end = m_keys.end();
            auto at = begin + std::ptrdiff_t(m_cursor);
            // Each key is compared once on the way: equal ends the walk, greater ends it unfound.
            int order = at == end ? 1 : compareNocase(at->key, code);
            if (order < 0) {
                // Past the last code looked up: a few steps find the next, else a search of the rest.
                for (int step = 0; step < 4 && order < 0; ++step) {
                    ++at;
                    order = at == end ? 1 : compareNocase(at->key, code);
                }
                if (order < 0) {
                    at = std::lower_bound(at, end, code, below);
                    order = at == end ? 1 : compareNocase(at->key, code);
                }
            } else if (order > 0 && at != begin && !below(*(at - 1), code)) {
                // Before the last code looked up: a search of the codes up to it.
                at = std::lower_bound(begin, at, code, below);
                order = at == end ? 1 : compareNocase(at->key, code);
            }
            m_cursor = std::size_t(at - begin);
            return order == 0 ? at->column : None;
        }
        std::size_t next(std::size_t column) const { return m_next[column]; }

    private:
        struct Key {
            std::string key;
            std::size_t column;
        };
        std::vector<Key> m_keys;
        std::vector<std::size_t> m_next;
        mutable std::size_t m_cursor = 0;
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

        // Adds each flow's lines into the columns, whose periods end on ends[periodEnd[column]]: the
        // lines up to the start into the opening, those of the period into the flow's line and the
        // inflow or outflow.
        void read(qint64 warehouseId, const std::vector<BalanceGoods>& goods, const QString& start,
            const std::vector<QString>& ends, const std::vector<std::size_t>& periodEnd, const ColumnIndex& index,
            std::vector<BalanceColumn>& columns)
        {
            const std::string startText = start.toStdString();
            std::vector<std::string> endTexts;
            std::string last = startText;
            for (const QString& end : ends) {
                endTexts.push_back(end.toStdString());
                last = std::max(last, endTexts.back());
            }
            for (std::size_t f = 0; f < m_statements.size(); ++f) {
                const Flow& flow = m_flows[f];
                db::Statement& statement = m_statements[f];
                statement.reset();
                statement.bind(1, static_cast<int64_t>(warehouseId));
                statement.bind(2, QString::fromStdString(last));
                if (const char* status = flow.status)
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
                        first = index.first(lineCode);
                        looked = true;
                    }
                    const DateSide side = dateSide(statement, 1);
                    if (first == ColumnIndex::None || side == DateSide::Nowhere)
                        continue;
                    const std::string_view date = side == DateSide::Text ? statement.columnUtf8(1) : std::string_view();
                    // Sums of INTEGER ten-thousandths stay exact.
                    const Decimal quantity = Decimal::fromUnits(statement.columnInt64(2));
                    const bool beforeStart = side == DateSide::Before || date <= startText;
                    for (std::size_t c = first; c != ColumnIndex::None; c = index.next(c)) {
                        BalanceColumn& column = columns[c];
                        if (beforeStart) {
                            column.opening += flow.inflow ? quantity : -quantity;
                        } else if (date <= endTexts[periodEnd[c]]) {
                            column.*flow.row += quantity;
                            (flow.inflow ? column.inflow : column.outflow) += quantity;
                        }
                    }
                }
            }
        }

    private:
        std::vector<Flow> m_flows;
        bool m_named;
        std::vector<db::Statement> m_statements;
    };

    struct OpeningRow {
        qint64 row;
        Decimal count;
        QString countDate;
    };

    // A stored count as a Decimal: an INTEGER is read straight, anything else as it always was.
    Decimal storedCount(const db::Statement& statement, int column)
    {
        return statement.columnType(column) == db::ColumnType::Integer
            ? Decimal::fromUnits(statement.columnInt64(column))
            : storedDecimal(statement.columnValue(column));
    }

    // A stored count date as text: an empty text, most rows', costs nothing.
    QString storedCountDate(const db::Statement& statement, int column)
    {
        if (statement.columnType(column) == db::ColumnType::Text && statement.columnUtf8(column).empty())
            return {};
        return statement.columnValue(column).toString();
    }

    // The warehouse's 期初数 rows of the goods, by column: a seek per goods for a few, else one
    // read of the warehouse's rows. (goods, warehouse) is unique, so a column has at most one row.
    std::vector<std::optional<OpeningRow>> openingRows(
        db::Database& database, qint64 warehouseId, const std::vector<BalanceGoods>& goods, const ColumnIndex& columns)
    {
        std::vector<std::optional<OpeningRow>> rows(goods.size());
        if (goods.size() <= NamedGoodsLimit) {
            db::Statement statement = database.prepare(
                QStringLiteral("SELECT rowid, 实盘数量, 现在盘点时间 FROM 期初数 WHERE 货物编号 = ? AND 仓库编号 = ?"));
            for (std::size_t i = 0; i < goods.size(); ++i) {
                statement.reset();
                statement.bind(1, goods[i].code);
                statement.bind(2, static_cast<int64_t>(warehouseId));
                if (statement.step())
                    rows[i] = OpeningRow { statement.columnInt64(0), storedCount(statement, 1),
                        storedCountDate(statement, 2) };
            }
            return rows;
        }
        db::Statement statement = database.prepare(
            QStringLiteral("SELECT 货物编号, rowid, 实盘数量, 现在盘点时间 FROM 期初数 WHERE 仓库编号 = ?"));
        statement.bind(1, static_cast<int64_t>(warehouseId));
        while (statement.step()) {
            if (statement.columnType(0) != db::ColumnType::Text)
                continue;
            const std::size_t first = columns.first(statement.columnUtf8(0));
            if (first == ColumnIndex::None)
                continue;
            const OpeningRow row { statement.columnInt64(1), storedCount(statement, 2), storedCountDate(statement, 3) };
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
    const QString fixedEnd = (request.mode == BalanceMode::EndDate ? request.end : request.today).toString(DateFormat);
    for (std::size_t i = 0; i < request.goods.size(); ++i) {
        const std::optional<OpeningRow>& row = rows[i];
        counted.push_back(request.mode == BalanceMode::CountDate && row && !row->countDate.trimmed().isEmpty());
        const QString& end = counted.back() ? row->countDate : fixedEnd;
        // Most columns end on the day the one before them ends on.
        if (!periodEnd.empty() && end == ends[periodEnd.back()]) {
            periodEnd.push_back(periodEnd.back());
            continue;
        }
        auto at = endIndex.constFind(end);
        if (at == endIndex.constEnd()) {
            at = endIndex.insert(end, ends.size());
            ends.push_back(end);
        }
        periodEnd.push_back(at.value());
    }

    BalancePlan plan;
    plan.columns.resize(request.goods.size());
    // A column with a 期初数 row plans at most one write.
    plan.writes.reserve(
        std::size_t(std::count_if(rows.begin(), rows.end(), [](const auto& row) { return row.has_value(); })));
    for (std::size_t c = 0; c < request.goods.size(); ++c) {
        BalanceColumn& column = plan.columns[c];
        column.code = request.goods[c].code;
        column.name = request.goods[c].name;
        column.periodEnd = ends[periodEnd[c]];
    }
    FlowReader flows(database, request.goods);
    flows.read(
        request.warehouseId, request.goods, request.start.toString(DateFormat), ends, periodEnd, index, plan.columns);
    for (std::size_t c = 0; c < request.goods.size(); ++c) {
        const BalanceGoods& goods = request.goods[c];
        const std::optional<OpeningRow>& row = rows[c];
        BalanceColumn& column = plan.columns[c];
        column.computed = column.opening + column.inflow - column.outflow;

        if (counted[c]) {
            column.counted = row->count;
            const Decimal difference = row->count - column.computed;
            column.verdict = difference > Decimal() ? BalanceVerdict::Surplus
                : difference < Decimal()            ? BalanceVerdict::Shortage
                                                    : BalanceVerdict::Even;
            plan.writes.push_back({ goods.code, row->count, column.periodEnd, row->row });
        } else if (row && (request.mode == BalanceMode::CountDate || row->countDate.trimmed().isEmpty())) {
            // In 计算B a counted goods keeps its count for a later 计算A.
            plan.writes.push_back({ goods.code, column.computed, column.periodEnd, row->row });
        }
    }
    return plan;
}

void applyBalanceWrites(db::Database& database, qint64 warehouseId, const std::vector<OpeningWrite>& writes)
{
    db::Transaction transaction(database);
    const QString set = QStringLiteral(
        "UPDATE 期初数 SET 期初数量 = ?1, 实盘数量 = 0, 上次盘点时间 = ?2, 现在盘点时间 = '', 盘点人 = ''"
        " WHERE 货物编号 = ?3 AND 仓库编号 = ?4");
    // A write planned from a row read seeks it by its rowid, one seek in place of the index's and
    // the table's, and still checks the goods and warehouse; a row gone or moved since is found by
    // them.
    db::Statement byRow = database.prepare(set + QStringLiteral(" AND rowid = ?5"));
    std::optional<db::Statement> byGoods;
    const auto bind = [&](db::Statement& update, const OpeningWrite& write) {
        update.reset();
        update.bind(1, write.opening.units());
        update.bind(2, write.periodEnd);
        update.bind(3, write.goods);
        update.bind(4, static_cast<int64_t>(warehouseId));
    };
    for (const OpeningWrite& write : writes) {
        if (write.row) {
            bind(byRow, write);
            byRow.bind(5, static_cast<int64_t>(*write.row));
            if (byRow.exec() > 0)
                continue;
        }
        if (!byGoods)
            byGoods.emplace(database.prepare(set));
        bind(*byGoods, write);
        byGoods->exec();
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
