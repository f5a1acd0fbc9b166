#pragma once

#include <QStringView>

#include <vector>

#include "table/ItemTable.h"

namespace korslenta {

// A cell a search found: the code's or the name's, in an item row.
struct ItemMatch {
    int col = 0;
    int row = 0;
    bool operator==(const ItemMatch&) const = default;
};

// The item rows (below the fixed rows, within the row count) whose code or name holds the text,
// in any case: first the rows whose code is the text itself, then every other row top to bottom.
// A row found by its code is found at the code's cell, else at the name's. An empty text finds
// nothing.
std::vector<ItemMatch> findItems(const ItemTable& table, QStringView text);

}  // namespace korslenta
