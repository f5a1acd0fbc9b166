/*
 * Checks a write by reading the register's table back and planning the same write again: whatever
 * the plan would still change is a mismatch.
 */
#include "safety/Verify.h"

#include "register/plu/FetchPluTable.h"

namespace korslenta {

VerifyOutcome verifyWrite(CommandContext& ctx) {
    VerifyOutcome outcome;
    const std::optional<QString> held = fetchPluTable(ctx, outcome.failure);
    outcome.tableRead = held.has_value();
    if (!held) return outcome;
    const WritePlan after = planWrite(ctx.table, *held);
    outcome.itemsCompared = static_cast<int>(after.items.size());
    // Codes that only the register holds are not mismatches.
    for (const PlannedItem& item : after.items)
        if (item.kind != PlannedKind::Unchanged) outcome.mismatches << item;
    return outcome;
}

}  // namespace korslenta
