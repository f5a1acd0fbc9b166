/*
 * Keeps a counter per label and redraws them all as one terminal line. Threads may report at the
 * same time: the mutex guards the counters and the drawing state, while enabled_ is fixed at
 * construction and read without it. Setting a total draws nothing; the next update that draws
 * shows it.
 */
#include "cli/Progress.h"

#include <cstdio>

namespace korslenta::cli {

Progress::Progress(bool enabled) : enabled_(enabled) {}

Progress::~Progress() {
    clear();
}

void Progress::setTotal(const QString& address, int total) {
    if (!enabled_) return;
    std::lock_guard lock(mutex_);
    counters_[address].total = total;
}

void Progress::update(const QString& address, int done) {
    if (!enabled_) return;
    std::lock_guard lock(mutex_);
    counters_[address].done = done;
    drawLocked(false);
}

void Progress::clear() {
    if (!enabled_) return;
    std::lock_guard lock(mutex_);
    // Erased only if something was drawn. With drawn_ reset, the next update draws at once,
    // whatever the time since the last one.
    if (drawn_) std::fputs("\r\033[K", stderr);
    drawn_ = false;
}

void Progress::drawLocked(bool force) {
    const auto now = std::chrono::steady_clock::now();
    // At most one redraw per 100 ms; an update that comes sooner still changes its counter, and a
    // later draw shows it.
    if (!force && drawn_ && now - lastDraw_ < std::chrono::milliseconds(100)) return;
    lastDraw_ = now;
    QString line;
    for (const auto& [address, counter] : counters_) {
        if (!line.isEmpty()) line += QStringLiteral("  ");
        line += address + u' ' + QString::number(counter.done);
        if (counter.total > 0) line += u'/' + QString::number(counter.total);
    }
    std::fprintf(stderr, "\r\033[K%s", line.toLocal8Bit().constData());
    std::fflush(stderr);
    drawn_ = true;
}

}  // namespace korslenta::cli
