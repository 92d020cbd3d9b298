#pragma once

// Every schema upgrade's version, of every subsystem, in one list. The versions are one space over
// all parts (the file's PRAGMA user_version is one number; registerSchema refuses a number taken
// twice when the program starts), so an upgrade of any part takes the next place here, and the
// part's own header names it after what it does.

namespace db::versions {

// An upgrade's version is its place in this list: a new one goes at the end without a number of its
// own and takes the next, so no two can share one and none stands outside the list. Only the first
// is numbered (version 1 is the file as it was first made).
enum Version : int {
    // The warehouse (warehouse/WarehouseSchema.h).
    StockPairsUnique = 2,
    ReturnSupplierColumn,
    OpeningTable,
    NumberClaims,
    BalanceIndexes,
    // The user accounts (platform/accounts/UserTable.h).
    HashedPasswords,
    // The warehouse again.
    DocumentNumberingRules,
};

// The versions files already carry: renumbering one would run its upgrade again, or never.
static_assert(ReturnSupplierColumn == 3 && OpeningTable == 4 && NumberClaims == 5 && BalanceIndexes == 6
        && HashedPasswords == 7 && DocumentNumberingRules == 8,
    "a schema version stored files carry has moved: new upgrades go at the end of the list");

} // namespace db::versions
