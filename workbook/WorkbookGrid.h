#pragma once

#include <QString>

#include <cstddef>
#include <vector>

namespace korslenta {

// The used range of a worksheet from A1, every value already turned into the text a cell of the
// item table gets. Row 0 is the sheet's first row (the header row of an exported workbook).
struct WorkbookGrid {
    int rows = 0;
    int cols = 0;
    std::vector<QString> cells;  // row after row, rows * cols texts

    WorkbookGrid() = default;
    WorkbookGrid(int rowCount, int colCount)
        : rows(rowCount), cols(colCount), cells(static_cast<size_t>(rowCount) * colCount) {}

    const QString& at(int row, int col) const { return cells[index(row, col)]; }
    QString& at(int row, int col) { return cells[index(row, col)]; }

private:
    size_t index(int row, int col) const { return static_cast<size_t>(row) * cols + col; }
};

}  // namespace korslenta
