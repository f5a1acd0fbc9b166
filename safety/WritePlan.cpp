/*
 * Works out what a write of the table would do to a register, without sending anything. The
 * comparison yields the rows to send, and a second walk counts the filled rows behind the first
 * gap.
 */
#include "safety/WritePlan.h"

#include "table/ItemTable.h"

namespace korslenta {

int WritePlan::count(PlannedKind kind) const {
    int n = 0;
    for (const PlannedItem& item : items) n += item.kind == kind ? 1 : 0;
    return n;
}

int WritePlan::countSkippedWhenChangedOnly() const {
    int n = 0;
    for (const PlannedItem& item : items) n += item.sentWhenChangedOnly() ? 0 : 1;
    return n;
}

QString plannedKindText(PlannedKind kind) {
    switch (kind) {
        case PlannedKind::New:
            return QStringLiteral("новый");
        case PlannedKind::Changed:
            return QStringLiteral("изменится");
        case PlannedKind::Unchanged:
            break;
    }
    return QStringLiteral("без изменений");
}

WritePlan planWrite(const ItemTable& table, const QString& registerTable) {
    WritePlan plan;
    TableComparison compared = compareTable(table, registerTable);
    plan.items = std::move(compared.rows);
    plan.heldOnly = std::move(compared.heldOnly);
    // Sized by plan.items, because compared.rows has already been moved from.
    plan.cellsNotNumbers = cellsNotNumbers(table, static_cast<int>(plan.items.size()));

    // Items start at row 1, so 3 items put the gap at row 4.
    const int gap = static_cast<int>(plan.items.size()) + 1;
    for (int r = gap; r < table.rowCount(); ++r) {
        for (int col = 0; col < table.colCount(); ++col) {
            // One filled cell is enough to count the row, and the break counts it once.
            if (!table.textRef(col, r).isEmpty()) {
                ++plan.rowsNotSent;
                break;
            }
        }
    }
    if (plan.rowsNotSent > 0) plan.firstRowWithoutCode = gap;
    return plan;
}

}  // namespace korslenta
