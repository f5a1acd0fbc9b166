// Hands work from one thread to another in two slots.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace korslenta {

// A thread of its own fills slots one ahead of the thread that takes them: while the taker works
// on one slot, the other is filled; a filled slot waits until the taker has taken it, so a slot
// is never filled while it is being taken from.
//
// The filling function returns whether more follows; the slot it fills last is taken like any
// other. Destroying the relay stops the filling after its current slot and waits for the thread.
template <class Slot>
class Relay {
public:
    template <class Fill>
    explicit Relay(Fill fill) : thread_([this, fill] { run(fill); }) {}

    ~Relay() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    // The next filled slot, valid until the next take(); nullptr once the relay is stopping.
    Slot* take() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return full_ || stop_; });
        if (!full_) return nullptr;
        full_ = false;
        changed_.notify_all();
        return ready_;
    }

private:
    template <class Fill>
    void run(Fill& fill) {
        for (int next = 0;; next = 1 - next) {
            const bool more = fill(slots_[next]);
            std::unique_lock lock(mutex_);
            full_ = true;
            ready_ = &slots_[next];
            changed_.notify_all();
            // Once this slot is taken, the taker is done with the other one.
            changed_.wait(lock, [&] { return !full_ || stop_; });
            if (!more || stop_) return;
        }
    }

    Slot slots_[2];
    Slot* ready_ = nullptr;
    bool full_ = false;  // a filled slot waits to be taken
    bool stop_ = false;  // the taker is gone
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;  // last: it starts once everything it uses is there
};

}  // namespace korslenta
