#pragma once

#include <QString>

#include <cstddef>
#include <deque>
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

// The table before each of its last table-wide changes (a read, an import, a paste, a clear),
// newest last. Keeps at most maxSteps snapshots and, beyond the newest one, at most maxBytes;
// the oldest go first.
class TableHistory {
public:
    static constexpr std::size_t kDefaultSteps = 16;
    static constexpr std::size_t kDefaultBytes = 80u * 1024 * 1024;

    explicit TableHistory(std::size_t maxSteps = kDefaultSteps,
                          std::size_t maxBytes = kDefaultBytes);

    void record(const ItemTable& table);
    // Puts the table back as it was before the last recorded change; false when there is none.
    bool undo(ItemTable& table);
    // Forgets the newest snapshot when the table still equals it: a change that changed nothing
    // (a cancelled or failed command) leaves no step to undo.
    void dropIfUnchanged(const ItemTable& table);

    std::size_t steps() const { return snapshots_.size(); }
    std::size_t bytes() const { return bytes_; }

    // Records on creation; at the end of the command drops the step if the table did not change.
    class Step {
    public:
        Step(TableHistory& history, const ItemTable& table);
        ~Step();
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        TableHistory& history_;
        const ItemTable& table_;
    };

private:
    void trim();

    std::deque<TableSnapshot> snapshots_;
    std::size_t maxSteps_;
    std::size_t maxBytes_;
    std::size_t bytes_ = 0;
};

}  // namespace korslenta
