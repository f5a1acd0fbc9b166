#pragma once

#include <QString>

#include <optional>

#include "register/RegisterLink.h"
#include "register/plu/PluTableAnswer.h"

namespace korslenta {

// The register's PLU table as it came and as read.
struct PluTableAnswer {
    AnswerBody answer;      // as it came
    MemberColumns columns;  // its records (readPluTableAnswer)

    // The answer's text, for the log and for a backup: made when asked for.
    QString text() const { return answer.text(); }
};

// The register's PLU table as the read and the write ask for it: a fresh client, the log lines
// "чтение кодов из РРО" and "Get запрос /cgi/tbl/PLU", a guarded GET, its answer read as a table.
// Nothing when the request failed or its answer is no table (the common failure report has run
// then, and `failure` says why: "ответ РРО не разобран: запись 3: нет поля Qty"). The client is
// released before it returns.
std::optional<PluTableAnswer> fetchPluTableRecords(CommandContext& ctx, Failure& failure);
// The same, the answer's text alone.
std::optional<QString> fetchPluTable(CommandContext& ctx, Failure& failure);

}  // namespace korslenta
