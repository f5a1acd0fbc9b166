#include "core/SideBySide.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

namespace korslenta {

void runSideBySide(int count, const std::function<void(int n)>& work) {
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(std::max(count, 0)));
    const auto run = [&](int n) {
        try {
            work(n);
        } catch (...) {
            failures[static_cast<std::size_t>(n)] = std::current_exception();
        }
    };
    if (count == 1) {
        run(0);
    } else {
        // The calling thread only waits: a thread it starts begins on its processor, and one
        // sharing it with the caller's own piece waits for the scheduler to move it.
        std::vector<std::jthread> threads;
        threads.reserve(failures.size());
        for (int n = 0; n < count; ++n) threads.emplace_back(run, n);
    }  // every thread joined
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

int sideBySideThreads(int most) {
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, std::max(most, 1));
}

}  // namespace korslenta
