#include "register/plu/PluTableFill.h"

#include "table/ItemTable.h"
#include "table/ShellSort.h"

namespace korslenta {

FillResult fillTableFromMembers(ItemTable& table, MemberColumns&& members,
                                const std::function<void(int codes)>& onCode) {
    FillResult result;
    ItemTable::BulkUpdate bulk(table);
    table.clearItemRows();
    // Each column fills from its own first empty row: the n-th value of each member lands in
    // row n, with the n-th record.
    for (int col = 0; col < kColumnCount; ++col)
        for (QString& value : members[std::size_t(col)]) {
            const QString kept = col == kCodeColumn ? value : QString();  // shared, not copied
            const int row = table.append(col, std::move(value));
            if (col != kCodeColumn) continue;
            ++result.codes;
            if (row < 0 && ++result.notFitted <= FillResult::kNamedNotFitted)
                result.notFittedCodes << kept;
            if (onCode) onCode(result.codes);
        }
    const int placed = result.codes - result.notFitted;
    table.setRowCount(placed + 1);
    sortRowsByNumber(table, kCodeColumn, 1, placed);
    table.setRowCount(ItemTable::kDefaultRowCount);
    table.setFixedRows(1);  // the header row stays fixed even when no code came
    return result;
}

}  // namespace korslenta
