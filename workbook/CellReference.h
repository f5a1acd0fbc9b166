#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <string_view>

namespace korslenta {

// A worksheet's size in the format.
constexpr int kWorksheetRows = 1048576;
constexpr int kWorksheetCols = 16384;

// The A1-style name of a sheet cell, row and column counted from 1: cellName(1, 1) is "A1",
// cellName(15000, 8) is "H15000". Columns past Z go on as AA, AB, ..., AZ, BA, ... so that a
// table wider than 26 columns still has a name for its last cell.
QString cellName(int row, int col);
// The letters alone: columnName(28) is "AB".
QString columnName(int col);

// The other way round, counted from 0: "B3" is row 2, column 1. "$" marks and a leading
// "Sheet!" are ignored. Nothing for a text that names no cell of a worksheet. The readers take
// the cell references of a sheet through here, as UTF-8 or as UTF-16.
struct CellAddress {
    int row = 0;
    int col = 0;
};
std::optional<CellAddress> parseCellAddress(std::string_view name);
std::optional<CellAddress> parseCellAddress(QStringView name);

}  // namespace korslenta
