#pragma once

// Pieces the carrier definitions are made of, so that a definition reads as its data: a table of
// boxes, the sources every carrier shares (the goods picker over 物品, the receiver picker over
// the orders' customers, the company look-up over the address book) and whole-box placeholders.

#include "waybill/carriers/CarrierDefinition.h"

#include <initializer_list>

namespace waybill::carriers {

// A row of a carrier's box table: the field name, its box and the box's design geometry.
struct BoxRow {
    const char* name;
    const char* box;
    BoxGeometry design;
};

// The fields of the table, in its order, all text boxes; `combos` become the sender-name combo
// (JJname) and the company combo (sjdanwei), `multiLine` the multi-line boxes, and the fields of
// `notStored` get no record column; the quantity box JJnum starts at 1. The cleared fields are the
// receiver's boxes the pickers and the look-up fill (sjname, sjshi2, sjdanwei, sjdizhi, sjtel1)
// and the contents JJwuName.
std::vector<WaybillField> fieldsFromTable(std::initializer_list<BoxRow> rows, const QStringList& notStored = {});

// Marks exactly the named fields as emptied after a recorded print.
void setClearedFields(std::vector<WaybillField>& fields, const QStringList& names);

// The goods picker over 物品 titled "请选择寄件物品", filling the given boxes from the chosen row.
RowSource goodsPicker(std::vector<ColumnTarget> targets);

// The receiver picker over the customers of the orders: name, mobile number and address.
RowSource orderReceiverPicker();

// A company look-up in the address book: 单位名称 and `columns` selected from the row whose
// 单位名称 is the company box's text, each column of `targets` copied into its field.
RowSource companyLookUp(const QStringList& columns, std::vector<ColumnTarget> targets);

// The usual company look-up: the receiver's name, address, the telephone box `phoneField` and the
// destination, and with `postcode` the receiver's postcode.
RowSource companyLookUp(const QString& phoneField, bool postcode);

// The sender defaults the load copies, in its order: the first `remarks` remarks, the sender's
// name (also as the signature), telephone, address and company, then `more`.
std::vector<SenderDefault> senderDefaults(int remarks, const std::vector<SenderDefault>& more = {});

// The proxies Text_Add(0) of the receiver company and Text_Add(1) of the sender name.
std::vector<ComboProxy> comboProxies(const BoxGeometry& company, const BoxGeometry& senderName);

// The layout order as a print order.
QStringList layoutOrder(const std::vector<WaybillField>& fields);

// A placeholder replaced by a box's whole text.
Placeholder wholeBox(const char* text, const char* field);

// Appends `more` to `list`.
void append(std::vector<Placeholder>& list, const std::vector<Placeholder>& more);

// The records query's list of the carriers whose records keep the whole receiver and the number of
// pieces; the tick column shows the time where `tickColumnShowsTime`.
RecordsLayout fullRecords(int radio, bool tickColumnShowsTime = false);
// The same list without the number of pieces.
RecordsLayout recordsWithoutQuantity(int radio);

} // namespace waybill::carriers
