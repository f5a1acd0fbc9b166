#pragma once

#include <QChar>

namespace korslenta {

class ItemTable;

// What a typed character does, decided before the grid or its cell editor sees it.
struct KeyPressOutcome {
    bool passes = true;  // false: the character is swallowed
    bool moved = false;  // Enter confirmed an edit: the current cell moves to (col, row)
    int col = -1;
    int row = -1;
    bool editingOff = false;  // Esc switches editing off
};

// The date separator that start-up sets for the process; the numeric columns admit it.
inline constexpr char16_t kDateSeparator = u'.';

// The typing rules in their order: the column filter, then Tab/Enter marking the pending edit
// (Enter also moving the current cell), then Esc. Marks the table's pending edit cell.
KeyPressOutcome applyTypingRules(ItemTable& table, int currentCol, int currentRow, QChar ch,
                                 QChar dateSeparator = QChar(kDateSeparator));

}  // namespace korslenta
