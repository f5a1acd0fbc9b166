#pragma once

#include <atomic>

namespace korslenta {

// A request's way out: another thread (the window, on Esc) raises the flag, and the client, which
// looks at it at least every few tens of milliseconds while it waits for the register, closes its
// connection and fails the request as cancelled. Raised, it stays so until reset.
class Cancellation {
public:
    void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    void reset() { cancelled_.store(false, std::memory_order_relaxed); }
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> cancelled_{false};
};

}  // namespace korslenta
