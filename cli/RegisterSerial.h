#pragma once

#include "cli/Fleet.h"
#include "cli/RegisterSession.h"

namespace korslenta::cli {

// The register's serial number as the member "serial" of a --json result, so that a script that
// names registers by address learns which register it reached (and which backup is whose). Asked
// with GET /cgi/state; null when the register gives none or the request fails: the command's own
// outcome is not changed by it.
void reportSerial(RegisterResult& r, RegisterSession& s);

}  // namespace korslenta::cli
