#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include "register/plu/PluRecord.h"

namespace korslenta {

class ItemTable;

struct FillResult {
    static constexpr int kNamedNotFitted = 20;
    int codes = 0;               // codes found in the answer
    int notFitted = 0;           // records that did not fit into the table's item rows
    QStringList notFittedCodes;  // the codes of the first kNamedNotFitted of them
};

// Replaces the item rows with the records of a PLU table answer and sorts them by code: the n-th
// value of every member lands in row n, then rows 1 to the count of placed codes are sorted by
// the number in column 0. The table keeps its fixed header row and ends with the default row
// count. onCode is told the count after every code (the counter label).
FillResult fillTableFromAnswer(ItemTable& table, const QString& answer,
                               const std::function<void(int codes)>& onCode = {});
// The same from the answer's member values as allMemberValues gives them, taken over.
FillResult fillTableFromMembers(ItemTable& table, MemberColumns&& members,
                                const std::function<void(int codes)>& onCode = {});

}  // namespace korslenta
