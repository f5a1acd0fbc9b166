#pragma once

#include <QStringList>

#include "register/RegisterLink.h"

namespace korslenta {

struct ReadOutcome {
    bool answered = false;       // the register's table arrived
    int codes = 0;               // codes found in the answer
    int notFitted = 0;           // records that did not fit into the table's item rows
    QStringList notFittedCodes;  // the codes of the first 20 of them
    Failure failure;             // why the table did not arrive
};

// Replaces the item rows with the register's PLU table, sorted by code. A failed request leaves
// the rows as they were.
ReadOutcome readPluTable(CommandContext& ctx);

}  // namespace korslenta
