/*
 * Copies a worksheet grid into the item table and sorts the result by column 0, with a BulkUpdate
 * held open while each function changes the table.
 */
#include "workbook/GridImport.h"

#include <stdexcept>

#include "table/ItemTable.h"
#include "table/ShellSort.h"

namespace korslenta {

void fillTableFromGrid(ItemTable& table, const WorkbookGrid& grid) {
    if (grid.rows < 2)
        throw std::invalid_argument("на листе нет ни одной строки под строкой заголовков");
    ItemTable::BulkUpdate bulk(table);
    table.clearItemRows();
    table.setColCount(grid.cols);
    for (int r = 1; r < grid.rows; ++r)
        for (int c = 0; c < grid.cols; ++c) {
            const QString& text = grid.at(r, c);
            if (!text.isEmpty()) table.setText(c, r, text);  // the cleared cell is empty already
        }
    table.setRowCount(grid.rows + 2);
}

void importGrid(ItemTable& table, const WorkbookGrid& grid) {
    ItemTable::BulkUpdate bulk(table);
    fillTableFromGrid(table, grid);
    // Here rowCount() is R + 2, so minus 3 gives the last filled row: a sheet of 5 rows fills
    // 1..4, and 7 - 3 = 4.
    sortRowsByNumber(table, 0, 1, table.rowCount() - 3);
    table.setRowCount(ItemTable::kDefaultRowCount);
}

}  // namespace korslenta
