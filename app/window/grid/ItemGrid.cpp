#include "app/window/grid/ItemGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>

#include "app/window/grid/CellDelegate.h"
#include "app/window/grid/ItemTableModel.h"
#include "app/window/grid/TypedCharacter.h"

namespace korslenta {

namespace {

constexpr QAbstractItemView::EditTriggers kEditingOnTriggers = QAbstractItemView::AnyKeyPressed |
                                                               QAbstractItemView::EditKeyPressed |
                                                               QAbstractItemView::DoubleClicked;

bool isControlCharacter(const QString& characters) {
    return characters.size() == 1 && characters[0].unicode() < 0x20;
}

}  // namespace

ItemGrid::ItemGrid(ItemTable& table, QWidget* parent)
    : QTableView(parent),
      table_(table),
      model_(new ItemTableModel(table, this)),
      delegate_(new CellDelegate(*this)) {
    setModel(model_);
    setItemDelegate(delegate_);

    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(false);                    // Tab moves the focus on to the next control
    setContextMenuPolicy(Qt::PreventContextMenu);  // the menu opens on release, see below
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);

    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    QHeaderView* header = horizontalHeader();
    header->setMinimumSectionSize(0);
    header->setDefaultSectionSize(kDefaultColumnWidth);
    // The user may widen a column by its header's edge (the widths are kept for the next run);
    // the order of the columns is the register's.
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionsMovable(false);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setFixedHeight(kRowHeight);

    connect(model_, &ItemTableModel::fixedRowsChanged, this, &ItemGrid::followFixedRows);
    connect(model_, &ItemTableModel::edited, this, &ItemGrid::edited);
    connect(&table_, &ItemTable::editingChanged, this, &ItemGrid::followEditing);
    followFixedRows(model_->fixedRows());
    followEditing(table_.editing());

    // The first item cell is current from the start; that is no move of the user's.
    moveCurrent(0, model_->fixedRows());
    moveSwitchesEditingOn_ = true;
}

int ItemGrid::currentCol() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() : 0;
}

int ItemGrid::currentRow() const {
    const QModelIndex current = currentIndex();
    // Without a current cell, the first row under the fixed rows: 1 with one fixed row, 0 with
    // none.
    return current.isValid() ? current.row() : model_->fixedRows();
}

void ItemGrid::moveCurrent(int col, int row) {
    // The table counts (col, row), Qt's index (row, col). A cell outside the model gives an
    // invalid index, and the current cell then stays where it is.
    const QModelIndex target = model_->index(row, col);
    if (target.isValid())
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
}

Selection ItemGrid::selectionRect() const {
    // Starts as the current cell alone and grows to hold each selected range: current cell (2, 3)
    // with columns 1 to 4 and rows 3 to 5 selected gives left 1, top 3, right 4, bottom 5.
    Selection s{currentCol(), currentRow(), currentCol(), currentRow()};
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        s.left = std::min(s.left, range.left());
        s.top = std::min(s.top, range.top());
        s.right = std::max(s.right, range.right());
        s.bottom = std::max(s.bottom, range.bottom());
    }
    const int firstItemRow = model_->fixedRows();
    s.top = std::max(s.top, firstItemRow);
    // After top is pushed below the fixed rows, bottom may lie above it: rows 0 to 0 with one
    // fixed row become 1 to 1.
    s.bottom = std::max(s.bottom, s.top);
    return s;
}

void ItemGrid::setHistory(TableHistory* history) {
    history_ = history;
    model_->setHistory(history);
}

KeyPressOutcome ItemGrid::applyRules(const QString& characters) {
    KeyPressOutcome total;
    for (QChar ch : characters) {
        // Tab or Enter confirms the pending edit: its mark joins the edit's undo step.
        const bool confirms = (ch == QChar(9) || ch == QChar(13)) && table_.editedCol() != -1;
        // Recorded before the rules run, while the cell has no new mark yet; closeCellEdit follows
        // them, so the mark falls between the two.
        if (confirms && history_)
            history_->recordCell(table_, table_.editedCol(), table_.editedRow());
        const KeyPressOutcome one = applyTypingRules(table_, currentCol(), currentRow(), ch);
        if (confirms) {
            if (history_) history_->closeCellEdit(table_);
            emit edited();
        }
        // One refused character refuses the whole key press, though the rules still run for the
        // others; of several moves the last one counts.
        if (!one.passes) total.passes = false;
        if (one.moved) {
            total.moved = true;
            total.col = one.col;
            total.row = one.row;
        }
        total.editingOff = total.editingOff || one.editingOff;
    }
    return total;
}

void ItemGrid::keyPressEvent(QKeyEvent* event) {
    // The context menu from the keyboard, beside the current cell.
    if (event->key() == Qt::Key_Menu ||
        (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        event->accept();
        if (popupMenu_)
            popupMenu_->popup(viewport()->mapToGlobal(visualRect(currentIndex()).center()));
        return;
    }
    const QString characters = typedCharacters(*event);
    if (characters.isEmpty()) {  // arrows, pages, F2: the grid's own moves
        QTableView::keyPressEvent(event);
        return;
    }
    event->accept();
    const KeyPressOutcome outcome = applyRules(characters);
    if (!outcome.passes) return;
    // Move first, edit after: a move to another cell switches editing on through currentChanged,
    // and the editor has to open on the new cell.
    if (outcome.moved) moveCurrent(outcome.col, outcome.row);
    if (characters[0] == QChar(13)) {
        // The grid's own Enter: opens the editor on the (new) current cell.
        if (table_.editing()) edit(currentIndex());
        return;
    }
    // Esc, Ctrl+I and other control characters have done all they do (no copy or select-all
    // shortcuts in the grid); Backspace and printable characters open the editor and go on to it.
    if (isControlCharacter(characters) && characters[0] != QChar(8)) return;
    if (!table_.editing()) return;
    // edit() passes the event to the new editor before it returns, so the flag covers just that
    // one delivery.
    forwardingKey_ = true;
    edit(currentIndex(), QAbstractItemView::AnyKeyPressed, event);
    forwardingKey_ = false;
}

void ItemGrid::enterInEditor(QWidget* editor, bool usedPendingEdit,
                             const KeyPressOutcome& outcome) {
    // After a confirmed edit, commitData would make this cell a pending edit again. Where there
    // was none, the text is handed over now, while the editor is still open.
    if (!usedPendingEdit) commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (outcome.moved) moveCurrent(outcome.col, outcome.row);
}

void ItemGrid::tabInEditor(QWidget* editor, bool forward) {
    // Leaving the editor with Tab confirms the edit as Enter does: the cell gets its mark.
    const bool usedPendingEdit = table_.editedCol() != -1;
    // The outcome is not used: Tab leaves the grid, so no cell move follows.
    applyRules(QString(QChar(9)));
    if (!usedPendingEdit) commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    focusNextPrevChild(forward);
}

void ItemGrid::closeOpenEditor() {
    // An editor closed by Enter lingers until it is deleted; it is no longer the view's.
    if (state() != QAbstractItemView::EditingState) return;
    if (QWidget* editor = delegate_->openEditor()) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void ItemGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {  // the right button neither selects nor moves
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void ItemGrid::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() == Qt::RightButton) return;
    QTableView::mouseMoveEvent(event);
}

void ItemGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        if (popupMenu_) popupMenu_->popup(event->globalPosition().toPoint());
        return;
    }
    QTableView::mouseReleaseEvent(event);
    // Clicking the cell that is already current causes no currentChanged, so the release switches
    // editing on too.
    if (event->button() == Qt::LeftButton) table_.setEditing(true);  // a click or a range's end
}

void ItemGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (moveSwitchesEditingOn_ && current.isValid()) table_.setEditing(true);
}

void ItemGrid::followFixedRows(int fixedRows) {
    // Both calls use the same test, so row 0's texts show in one place: in the header with a fixed
    // row, among the cells without one.
    setRowHidden(0, fixedRows >= 1);
    horizontalHeader()->setVisible(fixedRows >= 1);
}

void ItemGrid::followEditing(bool on) {
    setEditTriggers(on ? kEditingOnTriggers : QAbstractItemView::NoEditTriggers);
    if (!on) closeOpenEditor();
}

}  // namespace korslenta
