#pragma once

#include <QString>

#include <cstddef>
#include <deque>
#include <variant>
#include <vector>

#include "table/ItemTable.h"

namespace korslenta {

// The whole item table as it stood at one moment: every stored text and mark, and the counts.
// Texts are packed into one buffer, so a full table (15000 x 8) costs about its characters plus
// four bytes a cell, whatever the table's own storage looks like.
struct TableSnapshot {
    int rowCount = 0;
    int colCount = 0;
    int fixedRows = 0;
    std::vector<int> columnRows;    // cells kept per column: up to its last text or mark
    std::vector<quint32> textEnds;  // end of each kept cell's text in chars, column by column
    std::vector<bool> marks;        // one per kept cell, same order
    QString chars;                  // the texts, one after another

    static TableSnapshot of(const ItemTable& table);
    // Gives the table exactly these texts, marks and counts; the editing state stays as it is.
    void restoreInto(ItemTable& table) const;
    std::size_t bytes() const;
    bool operator==(const TableSnapshot&) const = default;
};

// The table's changes that can be taken back and done again: every table-wide change (a read, an
// import, a paste, a clear) and every edit the user confirms in a cell (its text and its mark).
// Steps go back newest first; taking one back makes it the first that can be done again, and a
// new change forgets what could be done again. So an edit typed after a read is taken back before
// the read is, never with it.
//
// A step keeps the state of what its change touched on the other side of the change: the whole
// table for a table-wide change (first as the table held it, then packed: see compact()), one
// cell for an edit. Taking a step back or forth swaps that
// state with the table's. Keeps at most maxTableSteps whole tables and, beyond the newest step,
// at most maxBytes; the oldest steps go first.
class TableHistory {
public:
    static constexpr std::size_t kDefaultSteps = 16;
    static constexpr std::size_t kDefaultBytes = 80u * 1024 * 1024;
    // Cell edits are small; this only keeps a long day's typing from growing without end.
    static constexpr std::size_t kMaxSteps = 100000;

    explicit TableHistory(std::size_t maxTableSteps = kDefaultSteps,
                          std::size_t maxBytes = kDefaultBytes);

    // Before a table-wide change.
    void record(const ItemTable& table);
    // Before the user changes a cell by hand: its text from the cell editor, then its mark when
    // the edit is confirmed. Changes of the same cell join one step until closeCellEdit().
    void recordCell(const ItemTable& table, int col, int row);
    // The edit of the cell is confirmed (or left): the next change of the cell is a new step. An
    // edit that changed neither text nor mark leaves no step.
    void closeCellEdit(const ItemTable& table);

    // Packs every whole table still held as the table held it. Until then such a table keeps the
    // texts it shared with the table alive and counts for nothing towards maxBytes: the window
    // calls this once a command is over, so that a read shows its box first. A new table-wide
    // step packs the ones before it.
    void compact();

    // Take back the newest step / do again the step last taken back; false when there is none.
    bool undo(ItemTable& table);
    bool redo(ItemTable& table);
    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }

    std::size_t steps() const { return undo_.size(); }
    std::size_t redoSteps() const { return redo_.size(); }
    std::size_t bytes() const { return bytes_; }

    // Records on creation; at the end of the command drops the step if the table did not change:
    // a change that changed nothing (a cancelled or failed command) leaves no step to take back.
    class Step {
    public:
        Step(TableHistory& history, const ItemTable& table);
        ~Step();
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        TableHistory& history_;
        const ItemTable& table_;
        // The table before the change, sharing its texts: a column the change left alone is
        // known to be unchanged without a walk.
        ItemTable::Contents before_;
    };

private:
    struct CellState {
        int col = -1;
        int row = -1;
        QString text;
        bool marked = false;
        bool open = false;  // still taking changes of its cell
    };
    struct Entry {
        // A whole table is taken as the table holds it, sharing its texts, and packed into a
        // TableSnapshot by compact(); a cell edit keeps its cell.
        std::variant<TableSnapshot, CellState, ItemTable::Contents> state;
        std::size_t bytes() const;
        bool wholeTable() const { return !std::holds_alternative<CellState>(state); }
    };

    void push(Entry entry);
    // Swaps the entry's state with the table's.
    void swapWith(Entry& entry, ItemTable& table);
    bool step(std::deque<Entry>& from, std::deque<Entry>& to, ItemTable& table);
    void dropNewest();
    void forgetRedo();
    void trim();

    std::deque<Entry> undo_;
    std::deque<Entry> redo_;
    std::size_t maxTableSteps_;
    std::size_t maxBytes_;
    std::size_t tableSteps_ = 0;  // whole tables held on either side
    std::size_t bytes_ = 0;       // held on either side
    bool unpacked_ = false;       // some whole table may wait for compact()
};

}  // namespace korslenta
