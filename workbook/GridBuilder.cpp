#include "workbook/GridBuilder.h"

#include <algorithm>
#include <iterator>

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
    if (c >= stride_) widen(c + 1);
    const size_t at = r * stride_ + c;
    if (at >= cells_.size()) cells_.resize((r + 1) * stride_);
    // A text made from UTF-8 has room for as many UTF-16 units as it had bytes: twice what a
    // Russian text needs. A long one gives the rest back, so that a sheet of long texts costs
    // its texts.
    if (text.capacity() - text.size() > std::max<qsizetype>(256, text.size() / 4)) text.squeeze();
    cells_[at] = std::move(text);
    usedRows_ = std::max(usedRows_, int(row) + 1);
    usedCols_ = std::max(usedCols_, int(col) + 1);
}

void GridBuilder::widen(size_t cols) {
    // By half at least, so that rows reaching one column further each do not move the texts once
    // a row; at most to a worksheet's width. Each text is moved once into the wider rows, and only
    // the new cells are made empty.
    const size_t stride = std::min(std::max(cols, stride_ + stride_ / 2), size_t(kWorksheetCols));
    const size_t rows = stride_ == 0 ? 0 : cells_.size() / stride_;
    std::vector<QString> wider;
    wider.reserve(rows * stride);
    for (size_t r = 0; r < rows; ++r) {
        const auto row = cells_.begin() + std::ptrdiff_t(r * stride_);
        wider.insert(wider.end(), std::make_move_iterator(row),
                     std::make_move_iterator(row + std::ptrdiff_t(stride_)));
        wider.resize(wider.size() + (stride - stride_));
    }
    cells_ = std::move(wider);
    stride_ = stride;
}

WorkbookGrid GridBuilder::finish() {
    WorkbookGrid grid;
    grid.rows = usedRows_;
    grid.cols = usedCols_;
    const auto cols = static_cast<size_t>(usedCols_);
    // Rows close up to the used width in place: each moves to where it starts in the grid, at or
    // before where it starts now.
    if (stride_ != cols)
        for (size_t r = 0; r < size_t(usedRows_); ++r)
            for (size_t c = 0; c < cols; ++c)
                cells_[r * cols + c] = std::move(cells_[r * stride_ + c]);
    cells_.resize(size_t(usedRows_) * cols);
    grid.cells = std::move(cells_);
    cells_ = {};
    stride_ = 0;
    usedRows_ = usedCols_ = 0;
    return grid;
}

}  // namespace korslenta
