#include "table/ItemTable.h"

#include <algorithm>

namespace korslenta {

const char16_t* const kColumnHeaders[ItemTable::kDefaultColCount] = {
    u"код", u"название", u"цена", u"отдел", u"группа", u"налог", u"кол-во", u"признак"};

void appendHeaders(ItemTable& table) {
    for (int c = 0; c < ItemTable::kDefaultColCount; ++c)
        table.append(c, QString::fromUtf16(kColumnHeaders[c]));
}

int countCodes(const ItemTable& table) {
    int codes = 0;
    for (int row = table.fixedRows(); row < table.rowCount(); ++row)
        if (!table.textRef(kCodeColumn, row).isEmpty()) ++codes;
    return codes;
}

namespace {

// Drops the empty cells below a column's last text or mark, storage and all.
template <class Column>
void dropEmptyTail(Column& column) {
    const auto empty = [](const auto& cell) { return cell.text.isEmpty() && !cell.marked; };
    const auto kept = static_cast<std::size_t>(
        column.rend() - std::find_if_not(column.rbegin(), column.rend(), empty));
    if (kept == column.size()) return;
    column.resize(kept);
    column.shrink_to_fit();
}

}  // namespace

ItemTable::ItemTable(QObject* parent) : QObject(parent) {}

const QString& ItemTable::emptyText() {
    static const QString empty;
    return empty;
}

ItemTable::Cell& ItemTable::at(int col, int row) {
    if (col >= static_cast<int>(columns_.size())) {
        columns_.resize(col + 1);
        firstEmptyHint_.resize(col + 1, 0);
    }
    CellColumn& column = columns_[col];
    // One of the eight columns gets the normal row count at once: one allocation instead of a
    // series. A column beyond them (a wide sheet's) holds only the rows down to its last text:
    // thousands of such columns with a text or two each must not cost 15000 cells apiece.
    if (row >= static_cast<int>(column.size()))
        column.resize(col < kDefaultColCount ? std::max(row + 1, kDefaultRowCount) : row + 1);
    return column[row];
}

void ItemTable::lowerHint(int col, int row) {
    if (col < static_cast<int>(firstEmptyHint_.size()))
        firstEmptyHint_[col] = std::min(firstEmptyHint_[col], row);
}

void ItemTable::notifyCell(int col, int row) {
    if (bulkDepth_ == 0) emit cellChanged(col, row);
}

void ItemTable::notifyCounts() {
    if (bulkDepth_ == 0) emit countsChanged();
}

QString ItemTable::text(int col, int row) const {
    return textRef(col, row);
}

bool ItemTable::marked(int col, int row) const {
    const Cell* cell = find(col, row);
    return cell && cell->marked;
}

void ItemTable::setText(int col, int row, const QString& text) {
    setText(col, row, QString(text));
}

void ItemTable::setText(int col, int row, QString&& text) {
    if (col < 0 || row < 0) return;
    if (text.isEmpty() && !find(col, row)) return;  // already empty, keep storage sparse
    const bool empty = text.isEmpty();
    at(col, row).text = std::move(text);
    if (empty) lowerHint(col, row);
    notifyCell(col, row);
}

void ItemTable::setMarked(int col, int row, bool marked) {
    if (col < 0 || row < 0) return;
    if (!marked && !find(col, row)) return;
    at(col, row).marked = marked;
    notifyCell(col, row);
}

int ItemTable::append(int col, const QString& text) {
    return append(col, QString(text));
}

int ItemTable::append(int col, QString&& text) {
    if (col < 0) return -1;
    if (col >= static_cast<int>(columns_.size())) {
        columns_.resize(col + 1);
        firstEmptyHint_.resize(col + 1, 0);
    }
    int& hint = firstEmptyHint_[col];
    const CellColumn& column = columns_[col];
    int row = hint;
    while (row < rowCount_ && row < static_cast<int>(column.size()) && !column[row].text.isEmpty())
        ++row;
    if (row >= rowCount_) {
        hint = row;  // every row below the count is filled
        return -1;
    }
    at(col, row).text = text.isEmpty() ? QStringLiteral(" ") : std::move(text);
    hint = row + 1;
    notifyCell(col, row);
    return row;
}

qsizetype ItemTable::appendAll(int col, QStringList& texts) {
    if (col < 0 || texts.isEmpty()) return 0;
    if (col >= static_cast<int>(columns_.size())) {
        columns_.resize(col + 1);
        firstEmptyHint_.resize(col + 1, 0);
    }
    int& hint = firstEmptyHint_[col];
    // Storage for every row the texts can reach, made at once as at() makes it.
    const qsizetype reach = std::min<qsizetype>(rowCount_, hint + texts.size());
    if (reach > hint) at(col, static_cast<int>(reach - 1));
    CellColumn& column = columns_[col];
    const int stored = static_cast<int>(column.size());
    QString* const text = texts.data();
    const qsizetype count = texts.size();
    int row = hint;
    qsizetype placed = 0;
    for (; placed < count; ++placed, ++row) {
        while (row < rowCount_ && row < stored && !column[row].text.isEmpty()) ++row;
        if (row >= rowCount_) break;
        QString& cell = row < stored ? column[row].text : at(col, row).text;
        if (text[placed].isEmpty())
            cell = QStringLiteral(" ");
        else
            cell.swap(text[placed]);
        notifyCell(col, row);
    }
    hint = row;
    return placed;
}

void ItemTable::clearRow(int row) {
    if (row < 0) return;
    for (int c = 0; c < static_cast<int>(columns_.size()); ++c) {
        CellColumn& column = columns_[c];
        if (row >= static_cast<int>(column.size())) continue;
        clearCell(c, row, column[row]);
    }
}

void ItemTable::clearCell(int col, int row, Cell& cell) {
    if (cell.text.isEmpty() && !cell.marked) return;
    cell.text.clear();
    cell.marked = false;
    lowerHint(col, row);
    notifyCell(col, row);
}

void ItemTable::clearItemRows() {
    BulkUpdate bulk(*this);
    const int count = rowCount_;
    // Column by column, as far as each column has storage: a column of headers alone (a new
    // table's) holds nothing to clear below them.
    for (int c = 0; c < static_cast<int>(columns_.size()); ++c) {
        CellColumn& column = columns_[c];
        const int rows = std::min(count, static_cast<int>(column.size()));
        for (int row = 1; row < rows; ++row) clearCell(c, row, column[row]);
    }
}

void ItemTable::exchange(int col, int rowA, int rowB) {
    if (col < 0 || rowA < 0 || rowB < 0 || rowA == rowB) return;
    if (!find(col, rowA) && !find(col, rowB)) return;
    at(col, std::max(rowA, rowB));
    CellColumn& column = columns_[col];
    std::swap(column[rowA], column[rowB]);
    if (column[rowA].text.isEmpty()) lowerHint(col, rowA);
    if (column[rowB].text.isEmpty()) lowerHint(col, rowB);
    notifyCell(col, rowA);
    notifyCell(col, rowB);
}

void ItemTable::reorderRows(int firstRow, const std::vector<int>& sourceRows) {
    if (sourceRows.empty() || firstRow < 0) return;
    BulkUpdate bulk(*this);
    const int lastRow = firstRow + static_cast<int>(sourceRows.size()) - 1;
    std::vector<Cell> moved(sourceRows.size());
    for (int c = 0; c < colCount_; ++c) {
        if (c >= static_cast<int>(columns_.size())) break;  // no storage: nothing to move
        at(c, lastRow);
        CellColumn& column = columns_[c];
        for (size_t i = 0; i < sourceRows.size(); ++i) moved[i] = std::move(column[sourceRows[i]]);
        for (size_t i = 0; i < sourceRows.size(); ++i) column[firstRow + i] = std::move(moved[i]);
        lowerHint(c, firstRow);
        if (c >= kDefaultColCount) dropEmptyTail(column);
    }
}

void ItemTable::setRowCount(int n) {
    n = std::max(n, 1);
    if (n <= fixedRows_) fixedRows_ = n - 1;
    if (n == rowCount_) return;
    rowCount_ = n;
    notifyCounts();
}

void ItemTable::setColCount(int n) {
    n = std::max(n, 1);
    if (n == colCount_) return;
    colCount_ = n;
    notifyCounts();
}

void ItemTable::setFixedRows(int n) {
    n = std::clamp(n, 0, rowCount_ - 1);
    if (n == fixedRows_) return;
    fixedRows_ = n;
    notifyCounts();
}

void ItemTable::setEditing(bool on) {
    if (on == editing_) return;
    editing_ = on;
    emit editingChanged(on);
}

void ItemTable::setPendingEdit(int col, int row) {
    editedCol_ = col;
    editedRow_ = row;
}

ItemTable::BulkUpdate::BulkUpdate(ItemTable& table) : table_(table) {
    ++table_.bulkDepth_;
}

ItemTable::BulkUpdate::~BulkUpdate() {
    if (--table_.bulkDepth_ == 0) emit table_.reset();
}

}  // namespace korslenta
