/*
 * Settles by build type whether memory is freed at exit; a flag set before the command runs makes
 * objects handed over later stay in a store that is never destroyed.
 */
#include "cli/ProcessEnd.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace korslenta::cli {

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

std::atomic<bool> leftToProcessEnd{false};

// Never destroyed: what it holds stays reachable, and stays, until the process ends.
struct Kept {
    std::mutex mutex;
    std::vector<std::shared_ptr<void>> objects;
};

Kept& kept() {
    static Kept* const held = new Kept;
    return *held;
}

}  // namespace

bool endsWithoutFreeing() {
    return !kSanitized;
}

void leaveMemoryToProcessEnd() {
    leftToProcessEnd = endsWithoutFreeing();
}

void keepToProcessEnd(std::shared_ptr<void> object) {
    // Returning drops this reference, so the object is destroyed here if no other holder remains.
    if (!leftToProcessEnd) return;
    Kept& held = kept();
    std::lock_guard lock(held.mutex);
    held.objects.push_back(std::move(object));
}

void endProcess(int status) {
    // _Exit need not flush stdio buffers, so text still in them could be lost without these calls.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

}  // namespace korslenta::cli
