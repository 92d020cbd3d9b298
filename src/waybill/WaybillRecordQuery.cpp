/*
 * Turns a query request into SQL over one carrier's record table, runs it, and deletes records
 * from the resulting list. A carrier is addressed by its radio number, which indexes the layouts
 * rebuilt from the carrier list on each lookup; the select list found there fixes the column order
 * for querying, listing and deleting alike. A listed row is the first field, then all the
 * select-list fields, then the id, and deleteListedWaybillRecords relies on that shape. Callers
 * deleting ticked rows have to call checkTickedDelete themselves, since neither delete function
 * does.
 */
#include "waybill/WaybillRecordQuery.h"

#include "platform/Nz.h"
#include "platform/Refusal.h"
#include "platform/db/Database.h"
#include "platform/db/LoadedRow.h"
#include "waybill/WaybillSchema.h"
#include "waybill/carriers/Carriers.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace waybill {

namespace {

    const QString TimeHeader = QStringLiteral("  记录时间");

    // The two leading columns are present in both cases, the unused one at width 0, so the
    // positions of the further columns don't depend on the flag.
    std::vector<RecordListColumn> columns(bool tickColumnShowsTime, std::vector<RecordListColumn> further)
    {
        // Both leading columns show jilutime; only one of them is wide.
        std::vector<RecordListColumn> all;
        if (tickColumnShowsTime)
            all = { { TimeHeader, 2500 }, { TimeHeader, 0 } };
        else
            all = { { QString(), 0 }, { TimeHeader, 2500 } };
        all.insert(all.end(), further.begin(), further.end());
        return all;
    }

    RecordQueryLayout layout(const CarrierDefinition& carrier)
    {
        const RecordsLayout& records = carrier.records;
        return { carrier.recordTable(), records.selectList, columns(records.tickColumnShowsTime, records.columns) };
    }

    // None gives an empty name, which must not reach the SQL; buildWaybillQuerySql tests for None
    // before it asks.
    QString conditionColumn(ReceiverCondition condition)
    {
        switch (condition) {
        case ReceiverCondition::Name:
            return QStringLiteral("sjname");
        case ReceiverCondition::City:
            return QStringLiteral("sjshi2");
        case ReceiverCondition::Company:
            return QStringLiteral("sjdanwei");
        case ReceiverCondition::None:
            break;
        }
        return {};
    }

    // A number outside the list, negative ones included, ends in std::out_of_range from at().
    RecordQueryLayout layoutOf(int carrier) { return recordQueryLayouts().at(size_t(carrier)); }

    // Most cells are text, read without the general value path so that long lists stay quick.
    QString cellText(const db::Statement& statement, int column)
    {
        switch (statement.columnType(column)) {
        case db::ColumnType::Text:
            return statement.columnText(column);
        case db::ColumnType::Null:
            return QString();
        default:
            return NzStr(statement.columnValue(column));
        }
    }

} // namespace

int queryCarrierCount() { return int(carriers::allCarriers().size()); }

// Returns the layouts in radio order, whatever the order of the carrier list. With n carriers, n
// distinct radios within 0 to n-1 leave no slot empty, so these two checks are enough: radios 0, 1
// and 3 among three carriers are refused at the 3.
std::vector<RecordQueryLayout> recordQueryLayouts()
{
    const std::vector<const CarrierDefinition*>& all = carriers::allCarriers();
    std::vector<RecordQueryLayout> byRadio(all.size());
    std::vector<bool> taken(all.size());
    for (const CarrierDefinition* carrier : all) {
        const int radio = carrier->records.radio;
        if (radio < 0 || radio >= int(all.size()) || taken[size_t(radio)])
            throw carriers::CarrierListRefused(
                QStringLiteral("快递“%1”在打印数据查询中的选项%2与其他快递重复，或超出快递的家数")
                    .arg(carrier->name)
                    .arg(radio));
        taken[size_t(radio)] = true;
        byRadio[size_t(radio)] = layout(*carrier);
    }
    return byRadio;
}

// The place at index i belongs to radio i. Both arrangements run down a column before starting the
// next.
std::vector<TwipsRect> queryRadioPlaces()
{
    const size_t count = carriers::allCarriers().size();
    // Up to nine, three down each column, the second column's last wider.
    static const TwipsRect places[] = { { 240, 360, 1095, 255 }, { 240, 840, 1095, 255 }, { 240, 1320, 1095, 255 },
        { 1560, 360, 1215, 255 }, { 1560, 840, 1215, 255 }, { 1560, 1320, 1455, 255 }, { 3060, 360, 1095, 255 },
        { 3060, 840, 1095, 255 }, { 3060, 1320, 1095, 255 } };
    if (count <= std::size(places))
        return { std::begin(places), std::begin(places) + count };
    // More take a fourth row in the same frame, the rows closer together.
    constexpr int Rows = 4;
    constexpr int RowPitchTwips = 360;
    constexpr std::pair<int, int> columns[] = { { 240, 1095 }, { 1560, 1215 }, { 3060, 1095 } };
    constexpr size_t most = Rows * std::size(columns);
    if (count > most) {
        // The carrier of the first radio without a place.
        const std::vector<const CarrierDefinition*>& all = carriers::allCarriers();
        // Radios count from 0, so the first one without a place is number 12. The last carrier is
        // named if none has that radio.
        const auto beyond = std::find_if(all.begin(), all.end(),
            [](const CarrierDefinition* carrier) { return carrier->records.radio == int(most); });
        throw carriers::CarrierListRefused(QStringLiteral("打印数据查询放不下快递“%1”：只排得下%2家快递的选项")
                                               .arg((beyond == all.end() ? all.back() : *beyond)->name)
                                               .arg(most));
    }
    std::vector<TwipsRect> fourRows;
    for (size_t i = 0; i < count; ++i) {
        // For example i = 5 gives column 1 and row 1: left 1560, top 360 + 360 = 720, width 1215.
        const auto [left, width] = columns[i / Rows];
        fourRows.push_back({ left, 360 + int(i % Rows) * RowPitchTwips, width, 255 });
    }
    return fourRows;
}

QString queryCarrierName(int carrier) { return layoutOf(carrier).recordTable; }

// The id is selected after the select list, so its result index equals the number of select-list
// fields; both readers of this query count on that. Parameters are appended in the order of their
// question marks, the optional text before the two times.
WaybillQuerySql buildWaybillQuerySql(const WaybillQueryRequest& request)
{
    const RecordQueryLayout carrier = layoutOf(request.carrier);
    QStringList select;
    for (const QString& column : carrier.selectList)
        select << quotedIdentifier(column);
    WaybillQuerySql query;
    query.sql = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(", id FROM ")
        + quotedIdentifier(carrier.recordTable) + QStringLiteral(" WHERE ");
    if (request.condition != ReceiverCondition::None) {
        // A Null column contains nothing, so an empty text lists every record whose column holds text.
        query.sql += conditionColumn(request.condition) + QStringLiteral(" LIKE ?") + QLatin1String(db::LikeEscape)
            + QStringLiteral(" AND ");
        query.params << db::containsPattern(request.text);
    }
    // Both ends are inclusive and cover whole days, so equal dates list that one day. The id
    // settles the order of records with the same time.
    query.sql += QStringLiteral("jilutime >= ? AND jilutime <= ? ORDER BY jilutime, id");
    query.params << request.from.toString(QStringLiteral("yyyy-MM-dd 00:00:00"))
                 << request.to.toString(QStringLiteral("yyyy-MM-dd 23:59:59"));
    return query;
}

// Reads the whole result into memory as text. With three select-list fields a row has five cells:
// field 0, field 0 again, field 1, field 2, id.
std::vector<QStringList> runWaybillQuery(db::Database& database, const WaybillQueryRequest& request)
{
    const WaybillQuerySql query = buildWaybillQuerySql(request);
    db::Statement statement = database.prepare(query.sql);
    for (int i = 0; i < query.params.size(); ++i)
        statement.bind(i + 1, query.params.at(i));

    const int fields = int(layoutOf(request.carrier).selectList.size());
    std::vector<QStringList> rows;
    while (statement.step()) {
        QStringList row;
        row.reserve(fields + 2);
        row << cellText(statement, 0);
        for (int field = 0; field < fields; ++field)
            row << cellText(statement, field);
        row << QString::number(statement.columnInt64(fields));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Runs the same query as runWaybillQuery but keeps only the ids, in result order, and leaves the
// cells to KeyedRecordRows, which gets the database access, table and columns to read them with.
std::unique_ptr<db::KeyedRecordRows> listWaybillRecords(
    const db::DatabaseAccess& database, const WaybillQueryRequest& request)
{
    const WaybillQuerySql query = buildWaybillQuerySql(request);
    db::Statement statement = database().prepare(query.sql);
    for (int i = 0; i < query.params.size(); ++i)
        statement.bind(i + 1, query.params.at(i));
    const RecordQueryLayout carrier = layoutOf(request.carrier);
    const int fields = int(carrier.selectList.size());
    std::vector<qint64> keys;
    while (statement.step())
        keys.push_back(statement.columnInt64(fields));
    // The keys stay with the returned rows, so the spare capacity left by push_back is given up
    // first.
    keys.shrink_to_fit();

    QStringList select;
    for (const QString& column : carrier.selectList)
        select << quotedIdentifier(column);
    // jilutime in the tick column, every field of the select list, then the id.
    std::vector<int> fieldOfColumn { 0 };
    // Three fields make the mapping 0, 0, 1, 2, KeyColumn, the same column order as a row of
    // runWaybillQuery.
    for (int field = 0; field < fields; ++field)
        fieldOfColumn.push_back(field);
    fieldOfColumn.push_back(db::KeyedRecordRows::KeyColumn);
    return std::make_unique<db::KeyedRecordRows>(database, quotedIdentifier(carrier.recordTable), QStringLiteral("id"),
        select, std::move(fieldOfColumn), std::move(keys));
}

QString historyDeleteRefusalText() { return QStringLiteral("列表中是历史数据库的记录，只能查询，不能删除！"); }

QString carrierChangedRefusalText() { return QStringLiteral("快递公司已改变，请先重新查询，再打勾删除！"); }

// Returns normally when the delete may go ahead and throws otherwise. The history check comes
// first, so a history listing gets that message even if the carrier has changed too.
void checkTickedDelete(const WaybillListing& listing, int currentCarrier)
{
    if (!listing.historyFile.isEmpty())
        throw platform::Refusal(historyDeleteRefusalText(), QStringLiteral("提示"), platform::MessageIcon::Exclamation);
    // The ids belong to the listed carrier's table; in another carrier's table the same number
    // would be a different record.
    if (listing.carrier != currentCarrier)
        throw platform::Refusal(
            carrierChangedRefusalText(), QStringLiteral("提示"), platform::MessageIcon::Exclamation);
}

// Deletes by id alone, without comparing the stored content with what was listed. All ids share
// one transaction, committed after the last of them, and the result adds up what each exec()
// returns.
int deleteWaybillRecords(db::Database& database, int carrier, const std::vector<std::int64_t>& ids)
{
    db::Transaction transaction(database);
    db::Statement remove = database.prepare(
        QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(quotedIdentifier(layoutOf(carrier).recordTable)));
    int removed = 0;
    for (std::int64_t id : ids) {
        remove.bind(1, id);
        removed += remove.exec();
        // Readies the one prepared statement for the next id.
        remove.reset();
    }
    transaction.commit();
    return removed;
}

// Unlike deleteWaybillRecords, this hands over the listed texts along with each id, so
// removeLoadedRows has the row as the operator saw it. The rows must come from this carrier's list
// in the shape runWaybillQuery builds.
int deleteListedWaybillRecords(db::Database& database, int carrier, const std::vector<QStringList>& listedRows)
{
    const RecordQueryLayout layout = layoutOf(carrier);
    db::RowShape shape { quotedIdentifier(layout.recordTable), QStringLiteral("id"), {},
        // The list shows a stored value as cellText does.
        [](int, const QVariant& value) { return NzStr(value); } };
    for (const QString& column : layout.selectList)
        shape.columns << quotedIdentifier(column);
    const qsizetype fields = layout.selectList.size();
    std::vector<db::LoadedRow> listed;
    listed.reserve(listedRows.size());
    for (const QStringList& row : listedRows) {
        // The tick column, then jilutime and the other select-list fields, then the id.
        if (row.size() != fields + 2)
            throw std::logic_error("deleteListedWaybillRecords: a row of another carrier's list");
        // mid(1, fields) leaves out the repeated first cell and the id, so the texts line up one
        // to one with shape.columns.
        listed.emplace_back(shape, QVariant::fromValue<qint64>(row.last().toLongLong()), row.mid(1, fields));
    }
    db::removeLoadedRows(database, listed);
    // Counts the rows handed in; removeLoadedRows reports a failure only by throwing, as no result
    // of it is read here.
    return int(listed.size());
}

} // namespace waybill
