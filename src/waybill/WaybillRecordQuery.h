#pragma once

// The rules of the waybill records query: which printed-waybill records of one carrier a period of
// days and a receiver condition select, the texts each listed record shows, and the delete of the
// records the operator ticked. No widgets here; the window Frm_CXdata shows what these return.
//
// The carriers are those of the query's radio buttons, one per carrier definition, numbered as the
// buttons are; each has a RecordQueryLayout made from its definition. Table and column names come only from those
// layouts, typed texts only ever as bound values. A carrier whose record table the database lacks fails its query with
// the engine's error, like any statement the database refuses.

#include "platform/db/KeyedRecordRows.h"
#include "waybill/carriers/CarrierDefinition.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <cstdint>
#include <memory>
#include <vector>

namespace waybill {

// A column of the record list: its header and width in twips.
using RecordListColumn = RecordsColumn;

// What the query reads and shows for one carrier radio.
struct RecordQueryLayout {
    QString recordTable;
    // The columns read, in order, always beginning with jilutime.
    QStringList selectList;
    // Every list column: the two leading time columns, then one per select-list field after
    // jilutime. Column 1 holds jilutime as well, and column k + 1 the select-list field k.
    std::vector<RecordListColumn> columns;
};

// The number of carrier radios: one per carrier definition.
int queryCarrierCount();

// The layouts of the carrier radios from 0, each from the carrier definition that takes the radio;
// throws carriers::CarrierListRefused, naming the carrier, when two carriers take one radio or a radio
// has none.
std::vector<RecordQueryLayout> recordQueryLayouts();

// Where each carrier radio stands in its frame, in twips (height 255), filled down one column after
// the other: up to nine carriers three columns of three, the first eight where the window has always
// had them; up to twelve three columns of four. Throws carriers::CarrierListRefused for more carriers,
// naming the first without a place.
std::vector<TwipsRect> queryRadioPlaces();

// The carrier radio's caption: the name of its record table.
QString queryCarrierName(int carrier);

// The receiver condition radios; None ignores the condition text.
enum class ReceiverCondition { None, Name, City, Company };

struct WaybillQueryRequest {
    int carrier = 0; // radio index from 0
    ReceiverCondition condition = ReceiverCondition::None;
    QString text; // looked for within the condition's column, % and _ as they stand
    QDate from; // from its 00:00:00
    QDate to; // through its 23:59:59
};

// The statement and its bound values.
struct WaybillQuerySql {
    QString sql;
    QVariantList params;
};
WaybillQuerySql buildWaybillQuerySql(const WaybillQueryRequest& request);

// Runs the query and reads every record in print-time order. Each row holds the list columns'
// texts (Null shows "") followed by the record's id, as ui::RecordListModel keeps its rows.
// Throws db::DbError.
std::vector<QStringList> runWaybillQuery(db::Database& database, const WaybillQueryRequest& request);

// The same records without their texts: each record's id, in print-time order (8 bytes a record),
// and the rows read by id, in runWaybillQuery's row shape, as the list asks for them through
// `database` (a record deleted since shows its id and empty texts; a list of the live database
// reads a snapshot, db::readSnapshot). Throws db::DbError.
std::unique_ptr<db::KeyedRecordRows> listWaybillRecords(
    const db::DatabaseAccess& database, const WaybillQueryRequest& request);

// What the list shows: the carrier whose records it holds and the backup file they came from ("" for
// the live database). A delete goes only to the table and database the rows came from.
struct WaybillListing {
    int carrier = -1; // -1: no query has filled the list
    QString historyFile;
};

// Refusals of a ticked delete, before anything is asked or changed.
QString historyDeleteRefusalText();
QString carrierChangedRefusalText();

// Throws platform::Refusal when the listed rows may not be deleted with the carrier now chosen:
// rows of a backup file, or rows of another carrier than `currentCarrier`.
void checkTickedDelete(const WaybillListing& listing, int currentCarrier);

// Deletes the records with these ids from the carrier's record table in one transaction: all of
// them or, on a failure, none. Returns how many went. Throws db::DbError.
int deleteWaybillRecords(db::Database& database, int carrier, const std::vector<std::int64_t>& ids);

// Deletes the listed records (each the list's row as it showed it: the list columns' texts, then the
// id) from the carrier's record table in one transaction, only while each is still as listed: when
// another program changed or deleted one of them, db::RecordChanged and nothing is deleted. Returns
// how many went. Throws db::DbError.
int deleteListedWaybillRecords(db::Database& database, int carrier, const std::vector<QStringList>& listedRows);

} // namespace waybill
