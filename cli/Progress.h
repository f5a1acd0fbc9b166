#pragma once

#include <QString>

#include <chrono>
#include <map>
#include <mutex>

namespace korslenta::cli {

// One status line on standard error, rewritten in place, with what each register has done
// ("192.168.0.2 1200/14999"). Silent unless standard error is a terminal.
class Progress {
public:
    explicit Progress(bool enabled);
    ~Progress();

    void setTotal(const QString& address, int total);
    void update(const QString& address, int done);
    // Clears the status line so that ordinary lines can follow.
    void clear();

private:
    void drawLocked(bool force);

    struct Counter {
        int done = 0;
        int total = 0;
    };
    bool enabled_;
    std::mutex mutex_;
    std::map<QString, Counter> counters_;
    std::chrono::steady_clock::time_point lastDraw_{};
    bool drawn_ = false;
};

}  // namespace korslenta::cli
