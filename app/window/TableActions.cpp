// Copy, paste, clear, undo and redo of the item table.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>

#include "app/window/MainWindow.h"
#include "app/window/grid/ItemGrid.h"
#include "table/ClipboardText.h"

namespace korslenta {

void MainWindow::copySelection() {
    runCommand([this] {
        QGuiApplication::clipboard()->setText(copyText(state_->table, itemGrid_->selectionRect()));
    });
}

void MainWindow::pasteClipboard() {
    runCommand([this] {
        // The selection's left column and top row are where the pasted text starts; its right and
        // bottom edges are not used.
        const Selection selection = itemGrid_->selectionRect();
        // The step needs a name to live until the lambda returns; a discarded temporary would be
        // destroyed before the paste had run.
        const auto step = rememberTable();
        pasteText(state_->table, selection.left, selection.top,
                  QGuiApplication::clipboard()->text());
    });
}

void MainWindow::clearItems() {
    runCommand([this] {
        const auto step = rememberTable();
        state_->table.clearItemRows();
    });
}

void MainWindow::clearSelectedCells() {
    runCommand([this] {
        const Selection selection = itemGrid_->selectionRect();
        const auto step = rememberTable();
        // Both edges are inclusive: columns 2 to 4 of row 3 alone make three cells. Each loses its
        // text and its mark.
        for (int row = selection.top; row <= selection.bottom; ++row)
            for (int col = selection.left; col <= selection.right; ++col) {
                state_->table.setText(col, row, QString());
                state_->table.setMarked(col, row, false);
            }
    });
}

TableHistory::Step MainWindow::rememberTable() {
    return {state_->history, state_->table};
}

void MainWindow::undo() {
    runCommand([this] {
        // The editor is closed before the history replaces the table, so whatever closing does to
        // a cell happens ahead of the undo, not on top of its result.
        itemGrid_->closeOpenEditor();
        // The codes are counted again only when undo() reports true.
        if (state_->history.undo(state_->table)) countCodes();
    });
}

void MainWindow::redo() {
    runCommand([this] {
        itemGrid_->closeOpenEditor();
        if (state_->history.redo(state_->table)) countCodes();
    });
}

void MainWindow::updateUndoActions() {
    undoAction_->setEnabled(state_->history.canUndo());
    redoAction_->setEnabled(state_->history.canRedo());
}

}  // namespace korslenta
