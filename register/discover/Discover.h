#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <vector>

#include "core/Settings.h"
#include "register/discover/RegisterProbe.h"

namespace korslenta {

class Cancellation;

// A search knocks on many doors, most of them empty: the waits are short and many at once.
inline constexpr std::chrono::milliseconds kDiscoverConnectTimeout{500};
inline constexpr std::chrono::milliseconds kDiscoverReadTimeout{2000};
inline constexpr int kDiscoverJobs = 64;

// The settings a search sends with: these credentials and limits, but never a Basic answer, which
// would hand the password in clear text to every device of the range that asks for it.
RegisterSettings discoverSettings(RegisterSettings settings);

// The addresses of the ranges as -a takes them: "host" on port 80, "host:port" otherwise, in
// ascending order, each once. Throws AddressRangeError for a bad or too large range.
QStringList discoveryAddresses(const QStringList& ranges, int port, bool force);

// Told of each address probed, from the probing threads, in the order the answers come.
using ProbeDone = std::function<void(qsizetype index, const ProbeResult& result)>;

// Probes every address, `jobs` at once; results in the order of the addresses. A raised
// cancellation ends the probes under way at once and starts no more: their results are
// Kind::cancelled, and `done` is not told of them.
std::vector<ProbeResult> discoverRegisters(const QStringList& addresses,
                                           const RegisterSettings& settings, int jobs,
                                           const ProbeDone& done = {},
                                           const Cancellation* cancellation = nullptr);

}  // namespace korslenta
