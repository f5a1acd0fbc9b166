#pragma once

#include <QString>

#include <optional>

#include "register/RegisterLink.h"

namespace korslenta {

// The register's PLU table as the read and the write ask for it: a fresh client, the log lines
// "чтение кодов из РРО" and "Get запрос /cgi/tbl/PLU", a guarded GET. Nothing when the request
// failed or its answer is not one whole JSON text (the common failure report has run then, and
// `failure` says why). The client is released before it returns.
std::optional<QString> fetchPluTable(CommandContext& ctx, Failure& failure);

}  // namespace korslenta
