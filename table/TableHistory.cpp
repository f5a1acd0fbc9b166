#include "table/TableHistory.h"

#include <algorithm>

namespace korslenta {

TableSnapshot TableSnapshot::of(const ItemTable& table) {
    TableSnapshot s;
    s.rowCount = table.rowCount();
    s.colCount = table.colCount();
    s.fixedRows = table.fixedRows();
    const int columns = table.storedColumns();
    s.columnRows.resize(columns);
    qsizetype totalChars = 0;
    std::size_t totalCells = 0;
    for (int c = 0; c < columns; ++c) {
        int rows = table.storedRows(c);
        while (rows > 0 && table.textRef(c, rows - 1).isEmpty() && !table.marked(c, rows - 1))
            --rows;
        s.columnRows[c] = rows;
        totalCells += rows;
        for (int r = 0; r < rows; ++r) totalChars += table.textRef(c, r).size();
    }
    while (!s.columnRows.empty() && s.columnRows.back() == 0) s.columnRows.pop_back();
    s.textEnds.reserve(totalCells);
    s.marks.reserve(totalCells);
    s.chars.reserve(totalChars);
    for (int c = 0; c < static_cast<int>(s.columnRows.size()); ++c)
        for (int r = 0; r < s.columnRows[c]; ++r) {
            s.chars += table.textRef(c, r);
            s.textEnds.push_back(static_cast<quint32>(s.chars.size()));
            s.marks.push_back(table.marked(c, r));
        }
    return s;
}

void TableSnapshot::restoreInto(ItemTable& table) const {
    ItemTable::BulkUpdate bulk(table);
    const int columns = std::max(table.storedColumns(), static_cast<int>(columnRows.size()));
    std::size_t cell = 0;
    for (int c = 0; c < columns; ++c) {
        const int kept = c < static_cast<int>(columnRows.size()) ? columnRows[c] : 0;
        const int rows = std::max(table.storedRows(c), kept);
        for (int r = 0; r < rows; ++r) {
            if (r < kept) {
                const quint32 start = cell == 0 ? 0 : textEnds[cell - 1];
                table.setText(c, r, chars.mid(start, textEnds[cell] - start));
                table.setMarked(c, r, marks[cell]);
                ++cell;
            } else {
                table.setText(c, r, QString());
                table.setMarked(c, r, false);
            }
        }
    }
    table.setRowCount(rowCount);
    table.setColCount(colCount);
    table.setFixedRows(fixedRows);
}

std::size_t TableSnapshot::bytes() const {
    return sizeof(TableSnapshot) + columnRows.capacity() * sizeof(int) +
           textEnds.capacity() * sizeof(quint32) + marks.capacity() / 8 +
           static_cast<std::size_t>(chars.capacity()) * sizeof(QChar);
}

TableHistory::TableHistory(std::size_t maxSteps, std::size_t maxBytes)
    : maxSteps_(std::max<std::size_t>(maxSteps, 1)), maxBytes_(maxBytes) {}

void TableHistory::record(const ItemTable& table) {
    snapshots_.push_back(TableSnapshot::of(table));
    bytes_ += snapshots_.back().bytes();
    trim();
}

void TableHistory::trim() {
    while (snapshots_.size() > maxSteps_ || (snapshots_.size() > 1 && bytes_ > maxBytes_)) {
        bytes_ -= snapshots_.front().bytes();
        snapshots_.pop_front();
    }
}

bool TableHistory::undo(ItemTable& table) {
    if (snapshots_.empty()) return false;
    snapshots_.back().restoreInto(table);
    bytes_ -= snapshots_.back().bytes();
    snapshots_.pop_back();
    return true;
}

void TableHistory::dropIfUnchanged(const ItemTable& table) {
    if (snapshots_.empty() || !(snapshots_.back() == TableSnapshot::of(table))) return;
    bytes_ -= snapshots_.back().bytes();
    snapshots_.pop_back();
}

TableHistory::Step::Step(TableHistory& history, const ItemTable& table)
    : history_(history), table_(table) {
    history_.record(table_);
}

TableHistory::Step::~Step() {
    history_.dropIfUnchanged(table_);
}

}  // namespace korslenta
