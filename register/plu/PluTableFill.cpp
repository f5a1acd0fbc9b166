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
    for (int col = 0; col < kColumnCount; ++col) {
        QStringList& values = members[std::size_t(col)];
        const qsizetype placed = table.appendAll(col, values);
        if (col != kCodeColumn) continue;
        result.codes = int(values.size());
        result.notFitted = int(values.size() - placed);
        for (qsizetype n = placed;
             n < values.size() && result.notFittedCodes.size() < FillResult::kNamedNotFitted; ++n)
            result.notFittedCodes << values[n];
        if (onCode)
            for (int codes = 1; codes <= result.codes; ++codes) onCode(codes);
    }
    const int placed = result.codes - result.notFitted;
    table.setRowCount(placed + 1);
    sortRowsByNumber(table, kCodeColumn, 1, placed);
    table.setRowCount(ItemTable::kDefaultRowCount);
    table.setFixedRows(1);  // the header row stays fixed even when no code came
    return result;
}

}  // namespace korslenta
