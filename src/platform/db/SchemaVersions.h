#pragma once

// Every schema upgrade's version, of every subsystem, in one list. The versions are one space over
// all parts (the file's PRAGMA user_version is one number; registerSchema refuses a number taken
// twice when the program starts), so an upgrade of any part takes the next number here, and the
// part's own header names it after what it does.

namespace db::versions {

// The warehouse (warehouse/WarehouseSchema.h).
inline constexpr int StockPairsUnique = 2;
inline constexpr int ReturnSupplierColumn = 3;
inline constexpr int OpeningTable = 4;
inline constexpr int NumberClaims = 5;
inline constexpr int BalanceIndexes = 6;
// The user accounts (platform/accounts/UserTable.h).
inline constexpr int HashedPasswords = 7;
// The warehouse again.
inline constexpr int DocumentNumberingRules = 8;

// The list above, for the check below: a number taken twice fails the build, not the start.
inline constexpr int All[] = { StockPairsUnique, ReturnSupplierColumn, OpeningTable, NumberClaims, BalanceIndexes,
    HashedPasswords, DocumentNumberingRules };

constexpr bool allDistinct()
{
    for (int i : All) {
        int seen = 0;
        for (int j : All)
            seen += i == j ? 1 : 0;
        if (seen != 1)
            return false;
    }
    return true;
}
static_assert(allDistinct(), "a schema version is taken twice");

} // namespace db::versions
