#include "register/plu/PluTableFill.h"

#include "register/plu/PluRecord.h"
#include "table/ItemTable.h"
#include "table/ShellSort.h"

namespace korslenta {

FillResult fillTableFromAnswer(ItemTable& table, const QString& answer,
                               const std::function<void(int codes)>& onCode) {
    FillResult result;
    ItemTable::BulkUpdate bulk(table);
    table.clearItemRows();
    // Each column fills from its own first empty row, so the columns may come interleaved.
    forEachMemberValue(answer, [&](int col, QString&& value) {
        const int row = table.append(col, std::move(value));
        if (col != kCodeColumn) return;
        ++result.codes;
        if (row < 0) ++result.notFitted;
        if (onCode) onCode(result.codes);
    });
    const int placed = result.codes - result.notFitted;
    table.setRowCount(placed + 1);
    sortRowsByNumber(table, kCodeColumn, 1, placed);
    table.setRowCount(ItemTable::kDefaultRowCount);
    table.setFixedRows(1);  // the header row stays fixed even when no code came
    return result;
}

}  // namespace korslenta
