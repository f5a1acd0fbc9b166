#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "workbook/WorkbookGrid.h"

namespace korslenta {

// Gathers the cell texts of a worksheet as a reader meets them and gives their used range from
// A1, laid out as the grid is, so that finishing moves nothing. Only non-empty texts are
// placed, so memory follows the range the sheet's texts span, not the rectangles a file claims
// (a formatted but empty column, a row repeated to the sheet's end).
//
// Bounds: a cell beyond a worksheet's 1,048,576 rows or 16,384 columns cannot be, and a used
// range of more than kCellBudget cells (about 100 MB of cell texts before a character is
// stored) is more than any item table; both throw WorkbookError (TooLarge) at the cell that
// goes past them.
class GridBuilder {
public:
    static constexpr std::int64_t kCellBudget = std::int64_t(1) << 22;  // 4,194,304 cells

    // row and col from 0; an empty text leaves the used range as it is.
    void put(std::int64_t row, std::int64_t col, QString text);
    // Throws the same way as put() would for a cell at (row, col), without storing one: for a
    // reader about to repeat a value.
    void checkRoom(std::int64_t row, std::int64_t col) const;
    WorkbookGrid finish();

private:
    void widen(std::size_t cols);

    // Row after row, stride_ texts each: the grid's own layout once stride_ is its width.
    std::vector<QString> cells_;
    std::size_t stride_ = 0;
    int usedRows_ = 0;
    int usedCols_ = 0;
};

}  // namespace korslenta
