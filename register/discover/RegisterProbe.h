#pragma once

#include <QString>

#include "core/Settings.h"

namespace korslenta {

class Cancellation;

// What answers at one address.
struct ProbeResult {
    enum class Kind {
        nothing,      // no connection, no answer in time, or no HTTP
        notRegister,  // an HTTP server, but no register model and serial (refusal says why)
        basicLogin,   // asks for Basic, which a scan does not answer
        cashRegister,
        cancelled,  // the search was stopped before the address answered
    };
    // Why an HTTP server counts as no register.
    enum class Refusal {
        none,
        credentials,      // a 401 to the credentials sent, or one that cannot be answered
        digestAlgorithm,  // a Digest challenge with an algorithm we do not know (detail names it)
        status,           // another status outside 200-299 (status holds it)
        noState,          // an answer without model and serial
    };
    Kind kind = Kind::nothing;
    QString model;
    QString serial;
    Refusal refusal = Refusal::none;
    int status = 0;
    QString detail;
    // The register asked for Digest and took the answer (cashRegister), or refused it
    // (credentials).
    bool digest = false;
};

// Asks the address for its state exactly as the connect command does (same link set-up, same
// request bytes, challenges answered with the settings' credentials) and sorts the answer out.
// Model and serial are the last values the connect command's patterns find, as its labels would
// show them. A raised cancellation ends the request at once (Kind::cancelled).
ProbeResult probeRegister(const QString& address, const RegisterSettings& settings,
                          const Cancellation* cancellation = nullptr);

}  // namespace korslenta
