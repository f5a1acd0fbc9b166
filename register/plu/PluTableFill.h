#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include "register/plu/PluTableAnswer.h"

namespace korslenta {

class ItemTable;

struct FillResult {
    static constexpr int kNamedNotFitted = 20;
    int codes = 0;               // codes found in the answer
    int notFitted = 0;           // records that did not fit into the table's item rows
    QStringList notFittedCodes;  // the codes of the first kNamedNotFitted of them
};

// Replaces the item rows with the register's records (readPluTableAnswer), taken over, and sorts
// them by code: record n lands in row n, then rows 1 to the count of placed codes are sorted by
// the number in column 0. The table keeps its fixed header row and ends with the default row
// count. onCode is told the count after every code (the counter label).
FillResult fillTableFromMembers(ItemTable& table, MemberColumns&& members,
                                const std::function<void(int codes)>& onCode = {});

}  // namespace korslenta
