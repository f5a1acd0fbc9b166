#pragma once

#include <QString>

#include "cli/Fleet.h"
#include "cli/Texts.h"
#include "core/Failure.h"
#include "register/RegisterLink.h"

namespace korslenta::cli {

// The line for a register request that failed: the window's words, then the cause.
inline QString noConnection(const Failure& failure) {
    QString line = kNoConnectionBox;
    if (!failure.reason.isEmpty()) line += ru(text::kCause) + failure.reason;
    return line;
}

// The register failed the command; the sentence goes to standard error after its address.
inline void fail(RegisterResult& result, const QString& error) {
    result.ok = false;
    result.errors << error;
}

}  // namespace korslenta::cli
