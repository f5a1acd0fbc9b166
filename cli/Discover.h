#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "cli/RegisterProbe.h"
#include "core/Settings.h"

namespace korslenta::cli {

class Progress;

// The addresses of the ranges as -a takes them: "host" on port 80, "host:port" otherwise, in
// ascending order, each once. Throws AddressRangeError for a bad or too large range.
QStringList discoveryAddresses(const QStringList& ranges, int port, bool force);

// Probes every address, `jobs` at once; results in the order of the addresses. The progress
// display, when given, counts the addresses done.
std::vector<ProbeResult> discoverRegisters(const QStringList& addresses,
                                           const RegisterSettings& settings, int jobs,
                                           Progress* progress);

}  // namespace korslenta::cli
