#include "core/ParallelJobs.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace korslenta {

void runParallel(qsizetype count, int jobs, const std::function<void(qsizetype index)>& job) {
    std::atomic<qsizetype> next{0};
    auto worker = [&] {
        for (qsizetype i = next++; i < count; i = next++) job(i);
    };
    const qsizetype threads = std::clamp<qsizetype>(jobs, 1, std::max<qsizetype>(count, 1));
    std::vector<std::jthread> pool;
    for (qsizetype t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
    pool.clear();  // joins: every job has returned before this does
}

}  // namespace korslenta
