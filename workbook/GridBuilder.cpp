#include "workbook/GridBuilder.h"

#include <algorithm>

#include "workbook/CellReference.h"
#include "workbook/WorkbookError.h"

namespace korslenta {

void GridBuilder::checkRoom(std::int64_t row, std::int64_t col) const {
    if (row < 0 || col < 0) throw WorkbookError::damaged(QStringLiteral("ячейка до A1"));
    if (row >= kWorksheetRows || col >= kWorksheetCols)
        throw WorkbookError::tooLarge(QStringLiteral(
            "значение за пределами листа (больше 1048576 строк или 16384 столбцов)"));
    const std::int64_t rows = std::max<std::int64_t>(usedRows_, row + 1);
    const std::int64_t cols = std::max<std::int64_t>(usedCols_, col + 1);
    if (rows * cols > kCellBudget)
        throw WorkbookError::tooLarge(QStringLiteral("занятая область листа больше %1 ячеек (%2)")
                                          .arg(kCellBudget)
                                          .arg(cellName(int(rows), int(cols))));
}

void GridBuilder::put(std::int64_t row, std::int64_t col, QString text) {
    if (text.isEmpty()) return;
    checkRoom(row, col);
    const auto r = static_cast<size_t>(row);
    const auto c = static_cast<size_t>(col);
    if (r >= rows_.size()) rows_.resize(r + 1);
    auto& cells = rows_[r];
    if (c >= cells.size()) {
        // A new row is most likely as wide as those before it: room for that at once.
        if (cells.empty()) cells.reserve(std::max(c + 1, static_cast<size_t>(usedCols_)));
        cells.resize(c + 1);
    }
    cells[c] = std::move(text);
    usedRows_ = std::max(usedRows_, int(row) + 1);
    usedCols_ = std::max(usedCols_, int(col) + 1);
}

WorkbookGrid GridBuilder::finish() {
    WorkbookGrid grid(usedRows_, usedCols_);
    for (int r = 0; r < usedRows_; ++r) {
        auto& cells = rows_[size_t(r)];
        for (size_t c = 0; c < cells.size(); ++c) grid.at(r, int(c)) = std::move(cells[c]);
        std::vector<QString>().swap(cells);
    }
    rows_.clear();
    usedRows_ = usedCols_ = 0;
    return grid;
}

}  // namespace korslenta
