/*
 * Runs one job per address in parallel, gathering results and escaped exceptions by index.
 */
#include "cli/Fleet.h"

#include <exception>

#include "core/FileErrors.h"
#include "core/ParallelJobs.h"

namespace korslenta::cli {

std::vector<RegisterResult> runOnRegisters(const QStringList& addresses, int jobs,
                                           const RegisterJob& job) {
    std::vector<RegisterResult> results(addresses.size());
    runParallel(addresses.size(), jobs, [&](qsizetype i) {
        try {
            results[i] = job(addresses[i]);
        } catch (const std::exception& e) {
            results[i].ok = false;
            results[i].errors << exceptionText(e);
        }
        // Set after the job, whose returned result overwrites the whole slot, and on the failure
        // path too.
        results[i].address = addresses[i];
    });
    return results;
}

}  // namespace korslenta::cli
