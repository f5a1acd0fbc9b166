// Taking back table-wide changes, and the grid's standard editing keys.
#include <QAction>
#include <QKeySequence>

#include "app/window/ItemGrid.h"
#include "app/window/TForm1.h"

korslenta::TableHistory::Step TForm1::rememberTable() {
    return {state().history, state().table};
}

void TForm1::N21Click() {
    runCommand([this] { state().history.undo(state().table); });
}

// Ctrl+C, Ctrl+V and Ctrl+Z while the grid has the focus run the same commands as the menu
// items. An open cell editor keeps these keys for its own text.
void TForm1::wireGridKeys() {
    const std::pair<QKeySequence::StandardKey, void (TForm1::*)()> keys[] = {
        {QKeySequence::Copy, &TForm1::CopyByf},
        {QKeySequence::Paste, &TForm1::pasteByf},
        {QKeySequence::Undo, &TForm1::N21Click},
    };
    for (const auto& [key, command] : keys) {
        auto* action = new QAction(StringGrid1);
        action->setShortcuts(key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        StringGrid1->addAction(action);
        connect(action, &QAction::triggered, this, command);
    }
}
