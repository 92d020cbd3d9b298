#pragma once

// A carrier's layout table (N + "XY"): one row per letter X, Y, H and W holding, by field name,
// every box's Left, Top, Height and Width in twips, and in the X row the two print offsets
// allup and allleft as the millimetres typed into the offset boxes. Columns are addressed by
// name, so their order in the table does not matter. No widgets here.

#include "waybill/carriers/CarrierDefinition.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <optional>

namespace db {
class Database;
}

namespace waybill {

// One letter's row: the numbers it holds, by field name. A field whose column is missing, Null
// or not a number has no entry and keeps the geometry it has.
using LayoutRow = QHash<QString, double>;

struct StoredLayout {
    std::optional<LayoutRow> left; // X
    std::optional<LayoutRow> top; // Y
    std::optional<LayoutRow> height; // H
    std::optional<LayoutRow> width; // W
    // The offset texts of the X row, a Null offset read as "0"; nothing without an X row.
    std::optional<QString> allup;
    std::optional<QString> allleft;
};

// The first row of each letter (in the order the rows were stored). Throws db::DbError.
StoredLayout readLayout(db::Database& database, const CarrierDefinition& carrier);

// What a save stores: every field's geometry (a combo field's from its proxy) and the texts of
// the two offset boxes.
struct LayoutToSave {
    QHash<QString, BoxGeometry> boxes;
    QString allup;
    QString allleft;
};

// Replaces the table's rows with the four rows of `layout`, in one transaction: a failure leaves
// the stored layout as it was. An offset that is not a number of millimetres (or lies beyond the
// print range) is refused with platform::Refusal before anything is written; an empty offset box
// is stored as Null, which reads back as 0. Throws db::DbError when the database refuses a write.
void saveLayout(db::Database& database, const CarrierDefinition& carrier, const LayoutToSave& layout);

// Adds the four rows X, Y, H and W: each field's Left, Top, Height and Width from `boxes` (a field
// without an entry from its created geometry), the offsets in the X row only. Nothing is deleted.
// Throws db::DbError.
void insertLayoutRows(db::Database& database, const CarrierDefinition& carrier,
    const QHash<QString, BoxGeometry>& boxes, const QVariant& allup, const QVariant& allleft);

} // namespace waybill
