#pragma once

namespace korslenta {

// The item table's columns, left to right; each keeps one member of a PLU record (Code, Name,
// Price, Dep, Grp, Tax, Qty, Flg). Cells are addressed by these wherever a column means a
// member; loops over all columns count from 0 to the table's column count.
enum Column : int {
    kCodeColumn = 0,
    kNameColumn = 1,
    kPriceColumn = 2,
    kDepartmentColumn = 3,
    kGroupColumn = 4,
    kTaxColumn = 5,
    kQuantityColumn = 6,
    kFlagsColumn = 7,
};

// The number of columns above, the item table's column count at start.
inline constexpr int kColumnCount = 8;

}  // namespace korslenta
