#include "register/discover/Discover.h"

#include <exception>

#include "core/ParallelJobs.h"
#include "http/Cancellation.h"
#include "register/discover/AddressRanges.h"

namespace korslenta {

RegisterSettings discoverSettings(RegisterSettings settings) {
    settings.answerBasic = false;
    return settings;
}

QStringList discoveryAddresses(const QStringList& ranges, int port, bool force) {
    const std::vector<std::uint32_t> numbers = expandAddressRanges(ranges, force);
    const QString suffix = port == 80 ? QString() : QStringLiteral(":%1").arg(port);
    QStringList addresses;
    addresses.reserve(qsizetype(numbers.size()));
    for (std::uint32_t n : numbers) addresses << ipv4Text(n) + suffix;
    return addresses;
}

std::vector<ProbeResult> discoverRegisters(const QStringList& addresses,
                                           const RegisterSettings& settings, int jobs,
                                           const ProbeDone& done,
                                           const Cancellation* cancellation) {
    std::vector<ProbeResult> results(std::size_t(addresses.size()));
    // Each address with a link of its own, so one silent device holds up only itself.
    runParallel(addresses.size(), jobs, [&](qsizetype i) {
        ProbeResult& result = results[std::size_t(i)];
        if (cancellation && cancellation->cancelled()) {
            result.kind = ProbeResult::Kind::cancelled;
            return;
        }
        try {
            result = probeRegister(addresses[i], settings, cancellation);
        } catch (const std::exception&) {
            result = {};  // an answer past reading: nobody there who speaks like a register
        }
        if (result.kind != ProbeResult::Kind::cancelled && done) done(i, result);
    });
    return results;
}

}  // namespace korslenta
