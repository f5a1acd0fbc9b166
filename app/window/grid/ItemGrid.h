#pragma once

#include <QTableView>

#include "table/ItemTable.h"
#include "table/TableHistory.h"
#include "table/TypingRules.h"

class QMenu;

namespace korslenta {

class CellDelegate;
class ItemTableModel;

// The item table's view (the grid). Row 0, while it is the fixed row, is hidden from the cells
// and shown as the horizontal header, so it stays at the top as the rows scroll and can be
// neither selected nor edited. Every typed character passes the typing rules before the grid or
// its cell editor acts on it.
class ItemGrid : public QTableView {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 24;
    static constexpr int kDefaultColumnWidth = 64;

    explicit ItemGrid(ItemTable& table, QWidget* parent = nullptr);

    ItemTable& table() const { return table_; }
    ItemTableModel& itemModel() const { return *model_; }

    // The current cell (Col, Row); moving it counts as a click and switches editing on.
    int currentCol() const;
    int currentRow() const;
    void moveCurrent(int col, int row);

    // The rectangle spanned by the current cell and the selection's anchor, never in a fixed row.
    Selection selectionRect() const;

    // Opens on the release of the right mouse button, and with the Menu key or Shift+F10.
    void setPopupMenu(QMenu* menu) { popupMenu_ = menu; }

    // Every edit the user makes in a cell (its text, and the mark that Tab or Enter sets) becomes
    // a step of this history.
    void setHistory(TableHistory* history);
    // An open cell editor hands its text to the cell and closes.
    void closeOpenEditor();

signals:
    // The user changed a cell's text or confirmed an edit.
    void edited();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // The grid has no type-ahead search: letters typed while editing is off do nothing.
    void keyboardSearch(const QString&) override {}

private:
    friend class CellDelegate;

    // The typing rules for the characters of one key press, at the current cell.
    KeyPressOutcome applyRules(const QString& characters);
    // Enter typed in the open editor: the editor closes keeping its text, then the current cell
    // moves. A closing editor hands its text on (a new pending edit) unless this Enter has just
    // used the pending edit.
    void enterInEditor(QWidget* editor, bool usedPendingEdit, const KeyPressOutcome& outcome);
    // The Tab key in the open editor: the pending edit is confirmed (marked) as by Enter, the
    // editor closes and the focus goes on to the next control.
    void tabInEditor(QWidget* editor, bool forward);
    void followFixedRows(int fixedRows);
    void followEditing(bool on);

    ItemTable& table_;
    ItemTableModel* model_;
    CellDelegate* delegate_;
    QMenu* popupMenu_ = nullptr;
    TableHistory* history_ = nullptr;
    bool moveSwitchesEditingOn_ = false;
    // Set while a key press that already passed the rules is handed on to a new editor.
    bool forwardingKey_ = false;
};

}  // namespace korslenta
