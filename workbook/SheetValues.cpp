/*
 * Collects a worksheet's cells in whatever order a reader meets them, then turns them into a grid
 * of texts in one go. set and setFormat are independent and may come in either order for a cell.
 * toGrid first measures the used range and then converts each cell inside it, since dates and
 * shared texts can be resolved only with the format test and string table passed to it.
 */
#include "workbook/SheetValues.h"

#include <algorithm>
#include <stdexcept>

namespace korslenta {

namespace {

const QString& sharedString(const std::vector<QString>& strings, uint32_t index) {
    if (index >= strings.size()) throw std::runtime_error("a shared string that does not exist");
    return strings[index];
}

// A refused value counts as not empty, so it lies inside the used range and makes the conversion
// throw instead of vanishing as a blank.
bool isEmpty(const SheetValues::Value& value, const std::vector<QString>& strings) {
    if (std::holds_alternative<SheetValues::Empty>(value)) return true;
    if (const auto* text = std::get_if<std::string>(&value)) return text->empty();
    if (const auto* shared = std::get_if<SheetValues::SharedText>(&value))
        return sharedString(strings, shared->index).isEmpty();
    return false;
}

// The visitor that makes a cell's text, with one overload for each alternative of Value. It holds
// references only, so it must not outlive the arguments of toGrid.
struct TextOf {
    const std::vector<QString>& strings;
    bool dateFormat;
    const QDate& origin;
    const ValueTextFormat& format;

    QString operator()(SheetValues::Empty) const { return {}; }
    QString operator()(SheetValues::SharedText shared) const {
        return sharedString(strings, shared.index);
    }
    QString operator()(const std::string& text) const {
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    QString operator()(double number) const {
        return dateFormat ? serialDateText(number, origin, format) : numberText(number, format);
    }
    QString operator()(bool value) const { return booleanText(value); }
    QString operator()(const SheetValues::DateTime& value) const {
        return dateTimeText(value.date, value.time, format);
    }
    QString operator()(const SheetValues::Refused& refused) const {
        throw std::runtime_error("a cell value that has no text: " + refused.what);
    }
};

}  // namespace

// Grows the storage on demand: on an empty sheet, at(4, 2) makes five rows, of which only the last
// has cells, three of them. The reference is good only until the next call, which may move the
// cells.
SheetValues::Cell& SheetValues::at(int row, int col) {
    if (row < 0 || col < 0) throw std::out_of_range("a cell before A1");
    if (row >= static_cast<int>(rows_.size())) rows_.resize(row + 1);
    auto& cells = rows_[row];
    if (col >= static_cast<int>(cells.size())) cells.resize(col + 1);
    return cells[col];
}

void SheetValues::set(int row, int col, Value value) {
    at(row, col).value = std::move(value);
}

// A format alone leaves the value Empty, so a formatted blank cell does not widen the used range.
void SheetValues::setFormat(int row, int col, uint32_t formatIndex) {
    Cell& cell = at(row, col);
    cell.format = formatIndex;
    cell.hasFormat = true;
}

const SheetValues::Value* SheetValues::find(int row, int col) const {
    if (row < 0 || col < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
    const auto& cells = rows_[row];
    return col < static_cast<int>(cells.size()) ? &cells[col].value : nullptr;
}

WorkbookGrid SheetValues::toGrid(const ValueTextFormat& format, const QDate& dateOrigin,
                                 const std::function<bool(uint32_t)>& isDateFormat,
                                 const std::vector<QString>& sharedStrings) const {
    int usedRows = 0, usedCols = 0;
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r)
        for (int c = 0; c < static_cast<int>(rows_[r].size()); ++c) {
            if (isEmpty(rows_[r][c].value, sharedStrings)) continue;
            // Each bound grows on its own: texts in D1 and B2 alone give 2 rows and 4 columns.
            usedRows = std::max(usedRows, r + 1);
            usedCols = std::max(usedCols, c + 1);
        }
    WorkbookGrid grid(usedRows, usedCols);
    for (int r = 0; r < usedRows; ++r) {
        const auto& cells = rows_[r];
        // Rows differ in length, so the loop stops at the shorter of the row and the used width.
        for (int c = 0; c < std::min(usedCols, static_cast<int>(cells.size())); ++c) {
            const Cell& cell = cells[c];
            // The format matters only for a double; without isDateFormat every number is read as a
            // plain number.
            const bool dateFormat = cell.hasFormat && isDateFormat && isDateFormat(cell.format);
            grid.at(r, c) =
                std::visit(TextOf{sharedStrings, dateFormat, dateOrigin, format}, cell.value);
        }
    }
    return grid;
}

}  // namespace korslenta
