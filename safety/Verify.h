#pragma once

#include <QList>

#include "register/RegisterLink.h"
#include "safety/WritePlan.h"

namespace korslenta {

struct VerifyOutcome {
    bool tableRead = false;         // the register's table came back
    int itemsCompared = 0;          // rows sent, up to the first empty code
    QList<PlannedItem> mismatches;  // New: the register lacks the code; Changed: fields differ
    Failure failure;                // why the table did not come back
};

// Reads the register's table back and compares every row a write sends (the table's rows up to
// the first empty code) field by field with what the register holds, numbers as it stores them.
VerifyOutcome verifyWrite(CommandContext& ctx);

}  // namespace korslenta
