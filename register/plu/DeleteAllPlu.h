#pragma once

#include <QString>

#include "register/RegisterLink.h"
#include "register/plu/BeforeChange.h"

namespace korslenta {

struct DeleteAllOutcome {
    bool answered = false;
    bool stoppedBeforeChange = false;  // beforeChange said no, or the table it needs was not read
    QString answer;                    // the register's answer
    Failure failure;
};

// Empties the register's PLU table. With beforeChange the table is read first (nothing is sent
// when that read fails).
DeleteAllOutcome deleteAllPlu(CommandContext& ctx, const BeforeChange& beforeChange = {});

}  // namespace korslenta
