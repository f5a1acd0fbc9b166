/*
 * Passes a command's log lines and counter values to the sinks, tagged with the register's
 * address; an empty sink drops them.
 */
#include "cli/CliUi.h"

namespace korslenta::cli {

CliUi::CliUi(QString address, LineSink logSink, CounterSink counterSink)
    : address_(std::move(address)),
      logSink_(std::move(logSink)),
      counterSink_(std::move(counterSink)) {}

void CliUi::log(const QString& line) {
    if (logSink_) logSink_(address_, line);
}

void CliUi::setCounterCaption(const QString& text) {
    // Text that is not a number counts as 0.
    setCounter(text.toInt());
}

void CliUi::setCounter(int value) {
    if (counterSink_) counterSink_(address_, value);
}

}  // namespace korslenta::cli
