#pragma once

#include <QString>

#include <utility>
#include <vector>

#include "table/ItemTable.h"

namespace korslenta::testing {

// Every stored cell's text and mark, plus the counts: what a command that must leave the
// technician's table alone may not change.
struct TableSnapshot {
    int rows = 0;
    int cols = 0;
    std::vector<std::pair<QString, bool>> cells;

    explicit TableSnapshot(const ItemTable& table)
        : rows(table.rowCount()), cols(table.colCount()) {
        cells.reserve(std::size_t(ItemTable::kDefaultColCount) * ItemTable::kDefaultRowCount);
        for (int c = 0; c < ItemTable::kDefaultColCount; ++c)
            for (int r = 0; r < ItemTable::kDefaultRowCount; ++r)
                cells.emplace_back(table.text(c, r), table.marked(c, r));
    }
    bool operator==(const TableSnapshot&) const = default;
};

// A table as a technician leaves it: headers, `items` rows of codes 1.. with every column
// filled, and a few edited (marked) cells.
inline void fillTechnicianTable(ItemTable& table, int items) {
    appendHeaders(table);
    for (int r = 1; r <= items; ++r) {
        table.setText(0, r, QString::number(r));
        table.setText(1, r, QStringLiteral("Товар %1").arg(r));
        table.setText(2, r, QStringLiteral("12,50"));
        for (int c = 3; c < 8; ++c) table.setText(c, r, QStringLiteral("1"));
    }
    table.setMarked(1, 3, true);
    table.setMarked(2, items, true);
}

}  // namespace korslenta::testing
