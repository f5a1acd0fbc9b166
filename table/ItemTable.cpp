/*
 * Keeps a table's cells as one list of texts and one of marks per column, with storage made on
 * demand. Writes that may need new storage go through at(), while reads go through find() and take
 * a missing cell as empty. Each column's hint lets an append start near the first empty cell, so
 * code that empties a cell must lower it. Changes are signalled cell by cell, or as one reset()
 * when the outermost BulkUpdate ends. Contents share the text lists, so comparing them can skip
 * unchanged columns.
 */
#include "table/ItemTable.h"

#include <algorithm>

namespace korslenta {

const char16_t* const kColumnHeaders[ItemTable::kDefaultColCount] = {
    u"код", u"название", u"цена", u"отдел", u"группа", u"налог", u"кол-во", u"признак"};

void appendHeaders(ItemTable& table) {
    for (int c = 0; c < ItemTable::kDefaultColCount; ++c)
        table.append(c, QString::fromUtf16(kColumnHeaders[c]));
}

// Rows without storage read as empty. A code that append stored as " " counts as a text.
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
    // A mark keeps its cell: for texts "a", "", "" with a mark on row 1, row 2 is dropped, row 1
    // stops the walk and kept is 2.
    qsizetype kept = column.texts.size();
    while (kept > 0 && column.texts[kept - 1].isEmpty() &&
           !(kept - 1 < qsizetype(column.marks.size()) && column.marks[std::size_t(kept - 1)]))
        --kept;
    if (qsizetype(column.marks.size()) > kept) {
        column.marks.resize(std::size_t(kept));
        column.marks.shrink_to_fit();
    }
    if (kept == column.texts.size()) return;
    column.texts.resize(kept);
    column.texts.squeeze();
}

}  // namespace

ItemTable::ItemTable(QObject* parent) : QObject(parent) {}

const QString& ItemTable::emptyText() {
    // textRef hands this out by reference for cells without storage, so it must outlive the call.
    static const QString empty;
    return empty;
}

// Callers have ruled out negative indexes. Both vectors grow together so that each column has a
// hint, 0 for a new one.
ItemTable::CellColumn& ItemTable::at(int col, int row) {
    if (col >= static_cast<int>(columns_.size())) {
        columns_.resize(col + 1);
        firstEmptyHint_.resize(col + 1, 0);
    }
    CellColumn& column = columns_[col];
    // One of the eight columns gets the normal row count at once with its first item row: one
    // allocation instead of a series. Its header alone takes one cell, so that a table of headers
    // has no rows to walk. A column beyond them (a wide sheet's) holds only the rows down to its
    // last text: thousands of such columns with a text or two each must not cost 15000 cells
    // apiece.
    if (row >= column.texts.size())
        column.texts.resize(col < kDefaultColCount && row > 0 ? std::max(row + 1, kDefaultRowCount)
                                                              : row + 1);
    return column;
}

// Taking the minimum keeps the hint a lower bound: one too low only costs append a longer walk,
// one too high would make it pass over an empty cell.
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
    return find(col, row) && markAt(columns_[col], row);
}

void ItemTable::setText(int col, int row, const QString& text) {
    setText(col, row, QString(text));
}

void ItemTable::setText(int col, int row, QString&& text) {
    if (col < 0 || row < 0) return;
    if (text.isEmpty() && !find(col, row)) return;  // already empty, keep storage sparse
    // Noted before the move, which may leave text empty. Filling a cell need not raise the hint,
    // which stays a valid lower bound.
    const bool empty = text.isEmpty();
    at(col, row).texts[row] = std::move(text);
    if (empty) lowerHint(col, row);
    notifyCell(col, row);
}

void ItemTable::setMarked(int col, int row, bool marked) {
    if (col < 0 || row < 0) return;
    if (!marked && !find(col, row)) return;
    // at() gives a marked cell text storage even when its text is empty; clearRow and exchange
    // look for that storage first and would otherwise miss the mark.
    CellColumn& column = at(col, row);
    if (marked && row >= static_cast<int>(column.marks.size()))
        column.marks.resize(std::size_t(row) + 1);
    if (row < static_cast<int>(column.marks.size())) column.marks[std::size_t(row)] = marked;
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
    const QStringList& texts = columns_[col].texts;
    int row = hint;
    while (row < rowCount_ && row < texts.size() && !texts[row].isEmpty()) ++row;
    if (row >= rowCount_) {
        hint = row;  // every row below the count is filled
        return -1;
    }
    // An empty text would leave the cell free for the next append. With "a", "", "c" and hint 1,
    // row 1 is written and the hint becomes 2; the next append passes row 2 and lands in row 3.
    at(col, row).texts[row] = text.isEmpty() ? QStringLiteral(" ") : std::move(text);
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
    QStringList& column = columns_[col].texts;
    const int stored = static_cast<int>(column.size());
    QString* const cells = column.data();
    QString* const text = texts.data();
    const qsizetype count = texts.size();
    int row = hint;
    qsizetype placed = 0;
    for (; placed < count; ++placed, ++row) {
        while (row < rowCount_ && row < stored && !cells[row].isEmpty()) ++row;
        if (row >= rowCount_) break;
        // Filled cells in between can push the texts past the storage made above: "h", "", "x" in
        // column 8 with hint 1 and three more texts get 4 rows but also need row 4. at() may then
        // move the list, but cells is read only below stored, and row only rises.
        QString& cell = row < stored ? cells[row] : at(col, row).texts[row];
        if (text[placed].isEmpty())
            cell = QStringLiteral(" ");
        else
            cell.swap(text[placed]);
        notifyCell(col, row);
    }
    // Either every text is placed and row follows the last one, or the row count stopped the loop;
    // the rows before it are filled both ways.
    hint = row;
    return placed;
}

bool ItemTable::takeItemTexts(int col, QStringList& texts) {
    if (col < 0 || col >= static_cast<int>(columns_.size())) return false;
    CellColumn& column = columns_[col];
    // The first text goes where append puts it: into row 1, below a header in row 0.
    if (column.texts.isEmpty() || column.texts.front().isEmpty()) return false;
    // The header takes one row, so N texts need N + 1: with 15000 rows, 14999 fit and 15000 do
    // not.
    if (texts.size() >= rowCount_) return false;
    const auto holds = [](const QString& text) { return !text.isEmpty(); };
    // Row 0 is skipped, so its mark may stay; min() keeps the start valid for a column without
    // marks. A refusal comes before the first change to texts.
    if (std::any_of(column.texts.cbegin() + 1, column.texts.cend(), holds) ||
        std::find(column.marks.begin() + std::min<std::ptrdiff_t>(1, column.marks.size()),
                  column.marks.end(), true) != column.marks.end())
        return false;
    for (QString& text : texts)
        if (text.isEmpty()) text = QStringLiteral(" ");
    texts.prepend(std::move(column.texts.front()));
    column.texts = std::move(texts);
    texts = QStringList();
    // The header and the texts are all non-empty now, so the first empty row follows the list: a
    // header and 3 texts give 4.
    firstEmptyHint_[col] = static_cast<int>(column.texts.size());
    if (bulkDepth_ == 0)
        for (int row = 1; row < column.texts.size(); ++row) emit cellChanged(col, row);
    return true;
}

void ItemTable::clearRow(int row) {
    if (row < 0) return;
    for (int c = 0; c < static_cast<int>(columns_.size()); ++c) {
        CellColumn& column = columns_[c];
        if (row >= column.texts.size()) continue;
        clearCell(c, row, column);
    }
}

void ItemTable::clearCell(int col, int row, CellColumn& column) {
    const bool mark = markAt(column, row);
    if (column.texts[row].isEmpty() && !mark) return;
    column.texts[row].clear();
    if (mark) column.marks[std::size_t(row)] = false;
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
        if (column.texts.size() > 1 && column.texts.size() <= count) {
            // Nothing kept below the count: the column becomes its first row alone, with no walk
            // over the rows it held and no copy of a list it shares with another table's contents.
            const bool mark = markAt(column, 0);
            // Shrinks the storage to one row, the state takeItemTexts accepts when that row holds
            // a text.
            column.texts = QStringList{column.texts.constFirst()};
            column.marks.assign(mark ? 1 : 0, true);
            lowerHint(c, 1);
            continue;
        }
        // Cells from the row count on must survive, so the rows before it are emptied one by one:
        // with a count of 100 and 15000 rows stored, rows 1 to 99 are cleared.
        const int rows = std::min(count, static_cast<int>(column.texts.size()));
        for (int row = 1; row < rows; ++row) clearCell(c, row, column);
    }
}

void ItemTable::exchange(int col, int rowA, int rowB) {
    if (col < 0 || rowA < 0 || rowB < 0 || rowA == rowB) return;
    if (!find(col, rowA) && !find(col, rowB)) return;
    CellColumn& column = at(col, std::max(rowA, rowB));
    column.texts.swapItemsAt(rowA, rowB);
    const bool markA = markAt(column, rowA);
    const bool markB = markAt(column, rowB);
    if (markA != markB) {
        if (static_cast<int>(column.marks.size()) <= std::max(rowA, rowB))
            column.marks.resize(std::size_t(std::max(rowA, rowB)) + 1);
        column.marks[std::size_t(rowA)] = markB;
        column.marks[std::size_t(rowB)] = markA;
    }
    if (column.texts[rowA].isEmpty()) lowerHint(col, rowA);
    if (column.texts[rowB].isEmpty()) lowerHint(col, rowB);
    notifyCell(col, rowA);
    notifyCell(col, rowB);
}

void ItemTable::reorderRows(int firstRow, const std::vector<int>& sourceRows) {
    if (sourceRows.empty() || firstRow < 0) return;
    BulkUpdate bulk(*this);
    const int lastRow = firstRow + static_cast<int>(sourceRows.size()) - 1;
    std::vector<QString> moved(sourceRows.size());
    std::vector<bool> movedMarks;
    for (int c = 0; c < colCount_; ++c) {
        if (c >= static_cast<int>(columns_.size())) break;  // no storage: nothing to move
        CellColumn& column = at(c, lastRow);
        QString* const texts = column.texts.data();
        // Takes out every text before putting one back, since a direct write could overwrite a
        // source not yet read. With firstRow 1 and sourceRows {3, 1, 2}, rows 1, 2 and 3 get the
        // texts of rows 3, 1 and 2.
        for (size_t i = 0; i < sourceRows.size(); ++i) moved[i] = std::move(texts[sourceRows[i]]);
        for (size_t i = 0; i < sourceRows.size(); ++i) texts[firstRow + i] = std::move(moved[i]);
        // Marks, where the column has any, move with their rows.
        if (std::find(column.marks.begin(), column.marks.end(), true) != column.marks.end()) {
            column.marks.resize(std::max(column.marks.size(), std::size_t(lastRow) + 1));
            movedMarks.assign(sourceRows.size(), false);
            for (size_t i = 0; i < sourceRows.size(); ++i)
                movedMarks[i] = column.marks[std::size_t(sourceRows[i])];
            for (size_t i = 0; i < sourceRows.size(); ++i)
                column.marks[firstRow + i] = movedMarks[i];
        }
        // Where an empty cell landed is not tracked; the block's first row is low enough for each
        // outcome.
        lowerHint(c, firstRow);
        // at() may have stretched a column beyond the default ones to lastRow just for the move;
        // its empty end is given back.
        if (c >= kDefaultColCount) dropEmptyTail(column);
    }
}

void ItemTable::setRowCount(int n) {
    n = std::max(n, 1);
    // With 2 fixed rows, a count of 2 leaves 1 fixed and a count of 1 leaves none. Raising the
    // count later does not bring them back.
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

ItemTable::Contents ItemTable::contents() const {
    Contents contents;
    contents.columns = columns_;
    contents.firstEmptyHint = firstEmptyHint_;
    contents.rowCount = rowCount_;
    contents.colCount = colCount_;
    contents.fixedRows = fixedRows_;
    return contents;
}

void ItemTable::setContents(Contents contents) {
    // Declared first so that its destructor, which sends reset(), runs after the columns and
    // counts are in place. No countsChanged() is sent for the new counts.
    const BulkUpdate bulk(*this);
    columns_ = std::move(contents.columns);
    firstEmptyHint_ = std::move(contents.firstEmptyHint);
    rowCount_ = contents.rowCount;
    colCount_ = contents.colCount;
    fixedRows_ = contents.fixedRows;
}

namespace {

template <class Column>
bool sameColumn(const Column* a, const Column* b) {
    static const Column none;
    const Column& x = a ? *a : none;
    const Column& y = b ? *b : none;
    // A list shared with the other table holds the same texts: only a changed column is walked.
    if (x.texts.constData() == y.texts.constData() && x.texts.size() == y.texts.size() &&
        x.marks == y.marks)
        return true;
    static const QString empty;
    const auto textOf = [](const Column& column, qsizetype row) -> const QString& {
        return row < column.texts.size() ? column.texts[row] : empty;
    };
    const auto markOf = [](const Column& column, qsizetype row) {
        return row < qsizetype(column.marks.size()) && column.marks[std::size_t(row)];
    };
    // Goes to the end of the longest of the four lists, reading past a shorter one as empty or
    // unmarked: texts "a" and "a", "", "" make the same column.
    const qsizetype rows = std::max(
        {x.texts.size(), y.texts.size(), qsizetype(x.marks.size()), qsizetype(y.marks.size())});
    for (qsizetype row = 0; row < rows; ++row)
        if (textOf(x, row) != textOf(y, row) || markOf(x, row) != markOf(y, row)) return false;
    return true;
}

}  // namespace

bool ItemTable::Contents::sameAs(const Contents& other) const {
    if (rowCount != other.rowCount || colCount != other.colCount || fixedRows != other.fixedRows)
        return false;
    // The larger number, so that a text in a column only one side has makes a difference.
    const std::size_t count = std::max(columns.size(), other.columns.size());
    for (std::size_t c = 0; c < count; ++c)
        if (!sameColumn(c < columns.size() ? &columns[c] : nullptr,
                        c < other.columns.size() ? &other.columns[c] : nullptr))
            return false;
    return true;
}

bool ItemTable::Contents::sharedWith(const Contents& other) const {
    if (rowCount != other.rowCount || colCount != other.colCount || fixedRows != other.fixedRows ||
        columns.size() != other.columns.size())
        return false;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const CellColumn& x = columns[c];
        const CellColumn& y = other.columns[c];
        // Both sides hold a reference to a shared list, so a table writing to it detaches first;
        // the same address and size mean the same texts. Different addresses may still hold equal
        // texts, which sameAs finds out.
        if (x.texts.constData() != y.texts.constData() || x.texts.size() != y.texts.size() ||
            x.marks != y.marks)
            return false;
    }
    return true;
}

ItemTable::BulkUpdate::BulkUpdate(ItemTable& table) : table_(table) {
    ++table_.bulkDepth_;
}

ItemTable::BulkUpdate::~BulkUpdate() {
    // Updates nest: clearItemRows inside an outer update takes the depth from 1 to 2 and back to
    // 1, and only the fall to 0 sends reset().
    if (--table_.bulkDepth_ == 0) emit table_.reset();
}

}  // namespace korslenta
