#pragma once

#include <QString>

#include <optional>

#include "register/RegisterLink.h"

namespace korslenta {

// The register's state as connect, the backup and discover ask for it: a fresh client, the log
// line "Get запрос /cgi/state ", GET base URL + "/cgi/state", the answer through decodeUtf8Pairs.
// The client is released before either returns.

// Guarded: a failure runs the common failure report, is kept in `failure` and gives nothing.
std::optional<QString> requestState(CommandContext& ctx, Failure& failure);
// Unguarded: a failure leaves as HttpError, for callers that tell its kinds apart themselves.
// digestAnswered, when given, tells whether the register asked for Digest and got an answer,
// also when the request then failed.
QString requestState(RegisterLink& link, CommandUi& ui, bool* digestAnswered = nullptr);

}  // namespace korslenta
