#pragma once

// The document tables of the warehouse, as one fixed list: the only table names the numbering and
// the key checks put into their statements.

namespace warehouse {

// The document tables a goods or handler key may occur in, in the order the checks consult them.
inline constexpr const char* DocumentTables[]
    = { "入库单", "出库单", "借入单", "借出单", "调拔单", "报损单", "领料单", "请购单", "退库单" };

// The numbers new documents took, one row per document type and number: the primary key makes a
// second document with a taken number impossible, whichever program stores it.
inline constexpr const char* NumberClaimsTable = "单据编号登记";

} // namespace warehouse
