#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

#include "table/Columns.h"

namespace korslenta {

// The selection rectangle of the table, ordered so that left <= right and top <= bottom.
struct Selection {
    int left = 0;
    int top = 1;
    int right = 0;
    int bottom = 1;
};

// The item table as plain data: a rectangle of cells addressed column first, then row, both from 0.
//
// Invariants:
//  - Cells do not depend on the counts: a cell outside the row or column count keeps its text
//    and mark and shows again when the count grows over it. A cell never written reads as empty.
//  - firstEmptyHint_[c] is a lower bound of the first row of column c whose text is empty, so the
//    append never has to look above it; every operation that can empty a cell lowers it.
//
// Signals let a view follow the data; bulk work (a read of 15000 rows) runs inside a
// BulkUpdate, which mutes per-cell signals and sends one reset() at its end.
class ItemTable : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultRowCount = 15000;
    static constexpr int kDefaultColCount = kColumnCount;

    explicit ItemTable(QObject* parent = nullptr);

    // Cells ------------------------------------------------------------------------------
    QString text(int col, int row) const;
    // The same text without a copy, for walks over the whole table: valid until the table changes.
    const QString& textRef(int col, int row) const {
        const QString* text = find(col, row);
        return text ? *text : emptyText();
    }
    bool marked(int col, int row) const;
    // Replaces the text; the mark stays as it is.
    void setText(int col, int row, const QString& text);
    void setText(int col, int row, QString&& text);
    void setMarked(int col, int row, bool marked);

    // Writes text into the first cell of the column (from row 0, within the row count) whose text
    // is empty; an empty text is stored as " ". Gives the row written, or -1 when the column is
    // full (the text is then lost).
    int append(int col, const QString& text);
    // The same, taking the text over (no reference count to raise and drop).
    int append(int col, QString&& text);
    // Appends the texts one after another as append does, taking them over (`texts` keeps what
    // the cells held instead); gives how many found room. Those that did not (the column was
    // full) stay in `texts`, after that many.
    qsizetype appendAll(int col, QStringList& texts);
    // The same for a column whose rows below its first (a text, the header) are all empty and
    // unmarked, as clearItemRows leaves them, when every text finds room: the list itself becomes
    // the column's rows 1 and on, and `texts` is left empty. False, and nothing changed, for any
    // other column, or when not every text fits below the row count.
    bool takeItemTexts(int col, QStringList& texts);

    // Every cell of the row that holds a text or a mark, at any column, becomes empty and unmarked.
    void clearRow(int row);
    // Rows 1 to row count - 1 (the count taken once), row 0 keeps the headers.
    void clearItemRows();
    // Swaps texts and marks of two cells of one column.
    void exchange(int col, int rowA, int rowB);
    // Moves whole rows within columns 0 to colCount - 1: afterwards row firstRow + i holds what
    // row sourceRows[i] held (texts and marks). sourceRows must be a permutation of
    // firstRow .. firstRow + size - 1. Equivalent to a series of exchanges, in one pass.
    void reorderRows(int firstRow, const std::vector<int>& sourceRows);

    // Counts -----------------------------------------------------------------------------
    int rowCount() const { return rowCount_; }
    int colCount() const { return colCount_; }
    int fixedRows() const { return fixedRows_; }
    // Below 1 becomes 1; a count not above the fixed rows lowers the fixed rows to count - 1.
    void setRowCount(int n);
    void setColCount(int n);
    // Used by commands that must keep the header row fixed whatever the count went through.
    void setFixedRows(int n);

    // Editing state ----------------------------------------------------------------------
    bool editing() const { return editing_; }
    void setEditing(bool on);
    int editedCol() const { return editedCol_; }
    int editedRow() const { return editedRow_; }
    void setPendingEdit(int col, int row);

    // Number of columns that have storage (for whole-table walks beyond the column count).
    int storedColumns() const { return static_cast<int>(columns_.size()); }
    // Number of rows of a column that have storage; every cell at or below it is empty.
    int storedRows(int col) const {
        return col >= 0 && col < storedColumns() ? static_cast<int>(columns_[col].texts.size()) : 0;
    }

    // Contents ----------------------------------------------------------------------------
    // Every cell's text and mark and the counts, as a value. Its texts are the table's own
    // (implicitly shared lists): taking or giving one costs a reference count per column, and a
    // later change of a column copies that column's list of texts, not the texts.
    class Contents;
    Contents contents() const;
    // The table takes the contents (the editing state stays as it is), with one reset().
    void setContents(Contents contents);

    class BulkUpdate {
    public:
        explicit BulkUpdate(ItemTable& table);
        ~BulkUpdate();
        BulkUpdate(const BulkUpdate&) = delete;
        BulkUpdate& operator=(const BulkUpdate&) = delete;

    private:
        ItemTable& table_;
    };

signals:
    void cellChanged(int col, int row);
    void countsChanged();
    void editingChanged(bool on);
    // Everything may have changed.
    void reset();

private:
    // A column: the texts of its rows, and the edit marks of its first rows (a row at or beyond
    // marks.size() has none, a row at or beyond texts.size() no text). The texts are the list a
    // read makes, so that a read's column becomes the table's without a cell moved.
    struct CellColumn {
        QStringList texts;
        std::vector<bool> marks;
    };

    const QString* find(int col, int row) const {
        if (col < 0 || row < 0 || col >= static_cast<int>(columns_.size())) return nullptr;
        const CellColumn& column = columns_[col];
        if (row >= column.texts.size()) return nullptr;
        return &column.texts[row];
    }
    static const QString& emptyText();
    // The column's storage down to the row (made as the column's policy makes it).
    CellColumn& at(int col, int row);
    bool markAt(const CellColumn& column, int row) const {
        return row < static_cast<int>(column.marks.size()) && column.marks[row];
    }
    // Empties a cell with a text or a mark.
    void clearCell(int col, int row, CellColumn& column);
    void lowerHint(int col, int row);
    void notifyCell(int col, int row);
    void notifyCounts();

    std::vector<CellColumn> columns_;
    std::vector<int> firstEmptyHint_;
    int rowCount_ = kDefaultRowCount;
    int colCount_ = kDefaultColCount;
    int fixedRows_ = 1;
    bool editing_ = false;
    int editedCol_ = -1;
    int editedRow_ = -1;
    int bulkDepth_ = 0;
};

class ItemTable::Contents {
public:
    // The same text and mark in every cell, and the same counts. A cell never written and an
    // empty unmarked one are alike, whatever storage either table has.
    bool sameAs(const Contents& other) const;
    // Taken from one table, or from two that shared them, with no change since: the same lists
    // of texts, marks and counts. Costs a look at each column, never at a cell.
    bool sharedWith(const Contents& other) const;

private:
    friend class ItemTable;
    std::vector<CellColumn> columns;
    std::vector<int> firstEmptyHint;
    int rowCount = kDefaultRowCount;
    int colCount = kDefaultColCount;
    int fixedRows = 1;
};

// The eight column headers that start-up appends into row 0.
extern const char16_t* const kColumnHeaders[ItemTable::kDefaultColCount];

// Start-up's step: append the headers to columns 0 to 7 of the (empty) table.
void appendHeaders(ItemTable& table);

// The rows below the fixed rows, within the row count, whose code cell holds a text.
int countCodes(const ItemTable& table);

}  // namespace korslenta
