#pragma once

#include <QString>

#include "table/ItemTable.h"

namespace korslenta {

// The selection as tab-separated text: fields joined by TAB, every line (the last too) ended by
// CR LF; cell texts go out unchanged.
QString copyText(const ItemTable& table, const Selection& selection);

// Writes clipboard text into the table from (left, top) on. The text counts up to its first NUL;
// a line ends at a CR, an LF or a CR LF pair (which ends one line), and text after the last line
// end is a last line of its own. Fields beyond the column count and lines beyond the row count are
// dropped; marks, counts and the editing state stay as they are.
void pasteText(ItemTable& table, int left, int top, const QString& clipboard);

}  // namespace korslenta
