#pragma once

#include <QString>

#include "workbook/WorkbookGrid.h"

namespace korslenta {

class ItemTable;

// Puts a read worksheet into the table, replacing its items: the sheet's first row is the
// header row and is skipped (the table keeps its own headers in row 0), sheet rows 2..R go to
// table rows 1..R-1 and columns 0..C-1, the column count becomes C. The item rows are cleared
// first, texts and marks, so no item of the previous table stays behind the imported ones.
// The row count ends at R + 2, two rows below the last one filled, which is where the sort step
// of the import takes its range from.
//
// All or nothing: a grid with fewer than two rows (an empty or header-only sheet) throws
// std::invalid_argument before the table is touched.
void fillTableFromGrid(ItemTable& table, const WorkbookGrid& grid);
// The same with the grid's texts moved into the table (it keeps its counts, and empty texts).
void fillTableFromGrid(ItemTable& table, WorkbookGrid&& grid);

// The whole import of a read worksheet: fillTableFromGrid, then the rows sorted by the code in
// column 0 and the row count back to 15000. Throws like fillTableFromGrid.
void importGrid(ItemTable& table, const WorkbookGrid& grid);
void importGrid(ItemTable& table, WorkbookGrid&& grid);

}  // namespace korslenta
