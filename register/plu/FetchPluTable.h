#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "register/RegisterLink.h"

namespace korslenta {

// The register's PLU table as the read and the write ask for it: a fresh client, the log lines
// "чтение кодов из РРО" and "Get запрос /cgi/tbl/PLU", a guarded GET. Nothing when the request
// failed or its answer is not one whole JSON text (the common failure report has run then, and
// `failure` says why). The client is released before it returns.
std::optional<QString> fetchPluTable(CommandContext& ctx, Failure& failure);

// The same, handing the answer to `alongside` on this thread while the whole-JSON check runs on
// another: on a table of 15000 items the check takes as long as the caller's own walk over it,
// and the two need not wait for each other. When the check fails, nothing is given and what
// `alongside` made of the answer must be dropped; it must not talk to the user.
std::optional<QString> fetchPluTable(CommandContext& ctx, Failure& failure,
                                     const std::function<void(const QString& answer)>& alongside);

}  // namespace korslenta
