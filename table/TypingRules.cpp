/*
 * Runs one typed character through a column filter, then confirmation of a pending edit, then Esc.
 * A refused character returns before the table is touched. A move of the current cell is only
 * reported in the outcome, not carried out.
 */
#include "table/TypingRules.h"

#include "table/Columns.h"
#include "table/ItemTable.h"

namespace korslenta {

namespace {

constexpr char16_t kBackspace = 8, kTab = 9, kEnter = 13, kEsc = 27;

bool passesColumnFilter(int col, QChar ch, QChar dateSeparator) {
    const char16_t c = ch.unicode();
    if (col != kNameColumn) {
        return c == kBackspace || c == kTab || c == kEnter || c == kEsc || c == u',' ||
               (c >= u'0' && c <= u'9') || ch == dateSeparator;
    }
    switch (c) {
        case u'"':
        case u':':
        case u';':
        case u'[':
        case u']':
        case u'{':
        case u'}':
            return false;
        default:
            return true;
    }
}

}  // namespace

KeyPressOutcome applyTypingRules(ItemTable& table, int currentCol, int currentRow, QChar ch,
                                 QChar dateSeparator) {
    KeyPressOutcome out;
    if (!passesColumnFilter(currentCol, ch, dateSeparator)) {
        out.passes = false;
        return out;
    }
    const char16_t c = ch.unicode();
    if ((c == kTab || c == kEnter) && table.editedCol() != -1) {
        table.setMarked(table.editedCol(), table.editedRow(), true);
        // Comes after setMarked(), which still needs the pending cell's position.
        table.setPendingEdit(-1, -1);
        if (c == kEnter) {
            out.moved = true;
            // With 8 columns and 5 rows, Enter in column 3 goes to column 4, in column 7 of row 2
            // to kCodeColumn of row 3, and in column 7 of row 4 back to row 1.
            if (currentCol < table.colCount() - 1) {
                out.col = currentCol + 1;
                out.row = currentRow;
            } else if (currentRow < table.rowCount() - 1) {
                out.col = kCodeColumn;
                out.row = currentRow + 1;
            } else {
                out.col = kNameColumn;  // the first item row's name
                out.row = 1;
            }
        }
    }
    if (c == kEsc) {
        out.editingOff = true;
        table.setEditing(false);
    }
    return out;
}

}  // namespace korslenta
