#pragma once

#include <QString>

#include "core/Settings.h"

namespace korslenta::cli {

// What answers at one address.
struct ProbeResult {
    enum class Kind {
        nothing,      // no connection, no answer in time, or no HTTP
        notRegister,  // an HTTP server, but no register model and serial (reason says why)
        basicLogin,   // asks for Basic, which a scan does not answer
        cashRegister,
    };
    Kind kind = Kind::nothing;
    QString model;
    QString serial;
    QString reason;  // Russian, for notRegister
};

// Asks the address for its state exactly as the connect command does (same link set-up, same
// request bytes, challenges answered with the settings' credentials) and sorts the answer out.
// Model and serial are the last values the connect command's patterns find, as its labels would
// show them.
ProbeResult probeRegister(const QString& address, const RegisterSettings& settings);

}  // namespace korslenta::cli
