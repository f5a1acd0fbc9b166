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
        const qsizetype count = values.size();
        // The read's column becomes the table's where it fits whole, as the table's rows below
        // the headers are now.
        const qsizetype placed =
            table.takeItemTexts(col, values) ? count : table.appendAll(col, values);
        if (col != kCodeColumn) continue;
        result.codes = int(count);
        result.notFitted = int(count - placed);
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
