#include "workbook/GridImport.h"

#include <stdexcept>
#include <type_traits>
#include <utility>

#include "table/ItemTable.h"
#include "table/ShellSort.h"

namespace korslenta {

namespace {

// Texts copied from a grid the caller keeps, moved from one it gives up: a copy of a text is an
// atomic count up, and down again when the grid goes.
template <class Grid>
void fill(ItemTable& table, Grid&& grid) {
    if (grid.rows < 2)
        throw std::invalid_argument("на листе нет ни одной строки под строкой заголовков");
    ItemTable::BulkUpdate bulk(table);
    table.clearItemRows();
    table.setColCount(grid.cols);
    for (int r = 1; r < grid.rows; ++r)
        for (int c = 0; c < grid.cols; ++c) {
            auto& text = grid.at(r, c);
            if (text.isEmpty()) continue;  // the cleared cell is empty already
            if constexpr (std::is_lvalue_reference_v<Grid>)
                table.setText(c, r, text);
            else
                table.setText(c, r, std::move(text));
        }
    table.setRowCount(grid.rows + 2);
}

void sortImported(ItemTable& table) {
    sortRowsByNumber(table, 0, 1, table.rowCount() - 3);
    table.setRowCount(ItemTable::kDefaultRowCount);
}

}  // namespace

void fillTableFromGrid(ItemTable& table, const WorkbookGrid& grid) {
    fill(table, grid);
}

void fillTableFromGrid(ItemTable& table, WorkbookGrid&& grid) {
    fill(table, std::move(grid));
}

void importGrid(ItemTable& table, const WorkbookGrid& grid) {
    ItemTable::BulkUpdate bulk(table);
    fillTableFromGrid(table, grid);
    sortImported(table);
}

void importGrid(ItemTable& table, WorkbookGrid&& grid) {
    ItemTable::BulkUpdate bulk(table);
    fillTableFromGrid(table, std::move(grid));
    sortImported(table);
}

}  // namespace korslenta
