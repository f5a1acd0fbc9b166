#include "cli/Fleet.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

#include "core/FileErrors.h"

namespace korslenta::cli {

std::vector<RegisterResult> runOnRegisters(const QStringList& addresses, int jobs,
                                           const RegisterJob& job) {
    std::vector<RegisterResult> results(addresses.size());
    std::atomic<qsizetype> next{0};
    auto worker = [&] {
        for (qsizetype i = next++; i < addresses.size(); i = next++) {
            try {
                results[i] = job(addresses[i]);
            } catch (const std::exception& e) {
                results[i].ok = false;
                results[i].errors << exceptionText(e);
            }
            results[i].address = addresses[i];
        }
    };
    const qsizetype threads =
        std::clamp<qsizetype>(jobs, 1, std::max<qsizetype>(addresses.size(), 1));
    std::vector<std::jthread> pool;
    for (qsizetype t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
    pool.clear();  // joins: every result is written before it leaves
    return results;
}

}  // namespace korslenta::cli
