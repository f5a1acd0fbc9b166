// Copy, paste, clear and undo of the item table, and the grid's standard editing keys.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>

#include "app/window/ItemGrid.h"
#include "app/window/MainWindow.h"
#include "table/ClipboardText.h"

namespace korslenta {

void MainWindow::copySelection() {
    runCommand([this] {
        QGuiApplication::clipboard()->setText(copyText(state_->table, itemGrid_->selectionRect()));
    });
}

void MainWindow::pasteClipboard() {
    runCommand([this] {
        const Selection selection = itemGrid_->selectionRect();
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

TableHistory::Step MainWindow::rememberTable() {
    return {state_->history, state_->table};
}

void MainWindow::undo() {
    runCommand([this] { state_->history.undo(state_->table); });
}

// Ctrl+C, Ctrl+V and Ctrl+Z while the grid has the focus run the same commands as the menu
// items. An open cell editor keeps these keys for its own text.
void MainWindow::wireGridKeys() {
    const std::pair<QKeySequence::StandardKey, void (MainWindow::*)()> keys[] = {
        {QKeySequence::Copy, &MainWindow::copySelection},
        {QKeySequence::Paste, &MainWindow::pasteClipboard},
        {QKeySequence::Undo, &MainWindow::undo},
    };
    for (const auto& [key, command] : keys) {
        auto* action = new QAction(itemGrid_);
        action->setShortcuts(key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        itemGrid_->addAction(action);
        connect(action, &QAction::triggered, this, command);
    }
}

}  // namespace korslenta
