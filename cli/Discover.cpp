/*
 * Expands address ranges into a list and probes that list in parallel. The strings from
 * discoveryAddresses() can go straight to discoverRegisters(), which borrows the thread pool of
 * runOnRegisters(). The pool's jobs return a RegisterResult, so each probe result is stored in a
 * separate vector by index and the pool gets an empty one back.
 */
#include "cli/Discover.h"

#include <QHash>

#include <atomic>

#include "cli/AddressRanges.h"
#include "cli/Fleet.h"
#include "cli/Progress.h"
#include "cli/Texts.h"

namespace korslenta::cli {

namespace {

const QString kProgressLabel = ru(text::kDiscoverProgress);

}  // namespace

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
                                           Progress* progress) {
    std::vector<ProbeResult> results(std::size_t(addresses.size()));
    QHash<QString, qsizetype> slot;  // read-only while the jobs run
    slot.reserve(addresses.size());
    for (qsizetype i = 0; i < addresses.size(); ++i) slot.insert(addresses[i], i);

    std::atomic<int> done{0};
    if (progress) progress->setTotal(kProgressLabel, int(addresses.size()));
    runOnRegisters(addresses, jobs, [&](const QString& address) {
        // Each address has its own index, so the threads write different elements without a lock.
        // This needs distinct addresses: a duplicate would send two jobs to the same slot.
        results[std::size_t(slot.value(address))] = probeRegister(address, settings);
        if (progress) progress->update(kProgressLabel, ++done);
        return RegisterResult{};
    });
    return results;
}

}  // namespace korslenta::cli
