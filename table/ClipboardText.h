#pragma once

#include <QString>

#include "table/ItemTable.h"

namespace korslenta {

// The selection as tab-separated text: fields joined by TAB, every line (the last too) ended by
// CR LF; cell texts go out unchanged.
QString copyText(const ItemTable& table, const Selection& selection);

// Writes clipboard text into the table from (left, top) on. The text counts up to its first NUL;
// a line is the text before a CR, one LF right after it is skipped, and text after the last CR is
// not pasted. Fields beyond the column count and lines beyond the row count are dropped; marks,
// counts and the editing state stay as they are.
void pasteText(ItemTable& table, int left, int top, const QString& clipboard);

}  // namespace korslenta
