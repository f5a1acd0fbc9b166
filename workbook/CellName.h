#pragma once

#include <QString>

#include <string_view>

namespace korslenta {

// A worksheet's size in the format.
constexpr int kWorksheetRows = 1048576;
constexpr int kWorksheetCols = 16384;

// The A1-style name of a sheet cell, row and column counted from 1: CellName(1, 1) is "A1",
// CellName(15000, 8) is "H15000". Columns past Z go on as AA, AB, ..., AZ, BA, ... so that a
// table wider than 26 columns still has a name for its last cell.
QString CellName(int row, int col);
// The letters alone: ColumnName(28) is "AB".
QString ColumnName(int col);

// The other way round, counted from 0: "B3" is row 2, column 1. "$" marks and a leading
// "Sheet!" are ignored. Throws std::invalid_argument on a text that names no cell.
struct CellAddress {
    int row = 0;
    int col = 0;
};
CellAddress parseCellAddress(std::string_view name);

}  // namespace korslenta
