/*
 * Takes table changes back and does them again by swapping states between the table and two
 * deques, undo_ and redo_. A whole table is first held as ItemTable::Contents and later packed by
 * compact() into a TableSnapshot, one text buffer with flat arrays of ends and marks; a cell edit
 * holds just its cell. The totals bytes_ and tableSteps_ cover both deques, so code that adds,
 * drops or alters an entry must keep them in step. Recording has to come before the change, since
 * it reads the state to return to.
 */
#include "table/TableHistory.h"

#include <algorithm>
#include <utility>

namespace korslenta {

// Works in two passes: the first finds the rows to keep and the totals to reserve, the second
// packs. Only empty, unmarked cells at a column's end are cut: "a", "", "b", "" without marks
// keeps three cells with ends 1, 1, 2. Tables that differ only in such tails therefore give equal
// snapshots.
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

// Covers the larger of the stored and the kept cells, so that what the table holds beyond the
// snapshot is cleared. The index cell advances only on kept cells, to stay in line with textEnds
// and marks.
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

// Counts capacity, not size, as that is the memory held; marks take one bit each.
std::size_t TableSnapshot::bytes() const {
    return sizeof(TableSnapshot) + columnRows.capacity() * sizeof(int) +
           textEnds.capacity() * sizeof(quint32) + marks.capacity() / 8 +
           static_cast<std::size_t>(chars.capacity()) * sizeof(QChar);
}

// A table held as Contents counts only as the entry itself until compact() packs it.
std::size_t TableHistory::Entry::bytes() const {
    if (const auto* snapshot = std::get_if<TableSnapshot>(&state)) return snapshot->bytes();
    if (std::holds_alternative<ItemTable::Contents>(state)) return sizeof(Entry);
    const CellState& cell = std::get<CellState>(state);
    return sizeof(Entry) + static_cast<std::size_t>(cell.text.capacity()) * sizeof(QChar);
}

TableHistory::TableHistory(std::size_t maxTableSteps, std::size_t maxBytes)
    : maxTableSteps_(std::max<std::size_t>(maxTableSteps, 1)), maxBytes_(maxBytes) {}

void TableHistory::record(const ItemTable& table) {
    compact();
    push({table.contents()});
    unpacked_ = true;
}

// Packing goes through a temporary ItemTable, because TableSnapshot::of reads one. The flag spares
// the walk when no entry can be waiting.
void TableHistory::compact() {
    if (!std::exchange(unpacked_, false)) return;
    bool packed = false;
    for (std::deque<Entry>* side : {&undo_, &redo_})
        for (Entry& entry : *side) {
            auto* held = std::get_if<ItemTable::Contents>(&entry.state);
            if (!held) continue;
            ItemTable table;
            table.setContents(std::move(*held));
            // The contents are already moved out, but the entry still has the same alternative, so
            // this takes off exactly what was added for it.
            bytes_ -= entry.bytes();
            entry.state = TableSnapshot::of(table);
            bytes_ += entry.bytes();
            packed = true;
        }
    // Packed tables count in full, so the byte limit may only now be passed.
    if (packed) trim();
}

// While the newest step is an open edit of this cell, nothing is added: the step keeps the text
// and mark from before the first change, and one undo restores both.
void TableHistory::recordCell(const ItemTable& table, int col, int row) {
    if (!undo_.empty()) {
        if (auto* cell = std::get_if<CellState>(&undo_.back().state);
            cell && cell->open && cell->col == col && cell->row == row) {
            forgetRedo();
            return;
        }
    }
    // Another cell's open edit is compared with the table here and dropped if it changed nothing;
    // push() would only close it.
    closeCellEdit(table);
    push({CellState{col, row, table.text(col, row), table.marked(col, row), true}});
}

void TableHistory::closeCellEdit(const ItemTable& table) {
    if (undo_.empty()) return;
    auto* cell = std::get_if<CellState>(&undo_.back().state);
    if (!cell || !cell->open) return;
    cell->open = false;
    if (cell->text == table.textRef(cell->col, cell->row) &&
        cell->marked == table.marked(cell->col, cell->row))
        dropNewest();
}

void TableHistory::push(Entry entry) {
    forgetRedo();
    if (!undo_.empty())
        if (auto* cell = std::get_if<CellState>(&undo_.back().state)) cell->open = false;
    if (entry.wholeTable()) ++tableSteps_;
    bytes_ += entry.bytes();
    undo_.push_back(std::move(entry));
    trim();
}

void TableHistory::forgetRedo() {
    for (const Entry& entry : redo_) {
        bytes_ -= entry.bytes();
        if (entry.wholeTable()) --tableSteps_;
    }
    redo_.clear();
}

void TableHistory::dropNewest() {
    bytes_ -= undo_.back().bytes();
    if (undo_.back().wholeTable()) --tableSteps_;
    undo_.pop_back();
}

// Drops from the oldest end but leaves the newest step, even when it alone exceeds maxBytes_. With
// a limit of 16 tables, an old cell edit followed by 17 tables loses the edit and then the first
// table.
void TableHistory::trim() {
    while (undo_.size() > 1 &&
           (tableSteps_ > maxTableSteps_ || bytes_ > maxBytes_ || undo_.size() > kMaxSteps)) {
        bytes_ -= undo_.front().bytes();
        if (undo_.front().wholeTable()) --tableSteps_;
        undo_.pop_front();
    }
}

// The entry keeps its kind of state, so tableSteps_ stays right. In each branch the table's
// present state is taken before it is overwritten, or there would be nothing to swap back.
void TableHistory::swapWith(Entry& entry, ItemTable& table) {
    if (auto* held = std::get_if<ItemTable::Contents>(&entry.state)) {
        ItemTable::Contents now = table.contents();
        table.setContents(std::move(*held));
        *held = std::move(now);
        unpacked_ = true;
        return;
    }
    if (auto* snapshot = std::get_if<TableSnapshot>(&entry.state)) {
        TableSnapshot now = TableSnapshot::of(table);
        snapshot->restoreInto(table);
        *snapshot = std::move(now);
        return;
    }
    CellState& cell = std::get<CellState>(entry.state);
    // Closed, so that the next change of this cell starts a step of its own.
    cell.open = false;
    QString text = table.text(cell.col, cell.row);
    const bool marked = table.marked(cell.col, cell.row);
    table.setText(cell.col, cell.row, cell.text);
    table.setMarked(cell.col, cell.row, cell.marked);
    cell.text = std::move(text);
    cell.marked = marked;
    // An edit taken back or done again is not waiting for its Enter any more.
    if (table.editedCol() == cell.col && table.editedRow() == cell.row)
        table.setPendingEdit(-1, -1);
}

// If a change led from A to B, the entry holds A; after undo the table has A and the entry, now in
// redo_, holds B.
bool TableHistory::step(std::deque<Entry>& from, std::deque<Entry>& to, ItemTable& table) {
    if (from.empty()) return false;
    Entry entry = std::move(from.back());
    from.pop_back();
    // Taken off before the swap and added after it, because the two states may differ in size.
    bytes_ -= entry.bytes();
    swapWith(entry, table);
    bytes_ += entry.bytes();
    to.push_back(std::move(entry));
    return true;
}

bool TableHistory::undo(ItemTable& table) {
    return step(undo_, redo_, table);
}

bool TableHistory::redo(ItemTable& table) {
    return step(redo_, undo_, table);
}

TableHistory::Step::Step(TableHistory& history, const ItemTable& table)
    : history_(history), table_(table), before_(table.contents()) {
    history_.record(table_);
}

// Compares with before_ rather than with the entry, which may have been packed since. The table
// and the history must outlive this object.
TableHistory::Step::~Step() {
    std::deque<Entry>& undo = history_.undo_;
    if (!undo.empty() && undo.back().wholeTable() && table_.contents().sameAs(before_))
        history_.dropNewest();
}

}  // namespace korslenta
