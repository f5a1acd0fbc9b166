// Copy, paste, clear and sort of the item table.
#include <QClipboard>
#include <QGuiApplication>

#include "app/window/ItemGrid.h"
#include "app/window/TForm1.h"
#include "table/ClipboardText.h"
#include "table/ShellSort.h"

void TForm1::CopyByf() {
    runCommand([this] {
        QGuiApplication::clipboard()->setText(
            korslenta::copyText(state().table, StringGrid1->selectionRect()));
    });
}

void TForm1::pasteByf() {
    runCommand([this] {
        const korslenta::Selection selection = StringGrid1->selectionRect();
        // Taken before the paste, so that undo gets the table as it was, and named, so that it
        // lives until the command ends.
        const auto step = rememberTable();
        korslenta::pasteText(state().table, selection.left, selection.top,
                             QGuiApplication::clipboard()->text());
    });
}

void TForm1::N9Click() {
    runCommand([this] {
        const auto step = rememberTable();
        state().table.clearItemRows();
    });
}

void TForm1::ShellSortC(int Cols, int startInd, int endInd) {
    // Passes the bounds on unchecked and records no undo step; a caller that wants the sort undone
    // must call rememberTable() first.
    korslenta::sortRowsByNumber(state().table, Cols, startInd, endInd);
}
