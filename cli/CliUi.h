#pragma once

#include <QString>

#include <functional>

#include "core/CommandUi.h"

namespace korslenta::cli {

// The user interface of one register in the command-line tool: log lines go to the verbose
// stream and the counter label drives the progress display. Message boxes are the window's way
// of telling: the command-line tool prints from each command's outcome instead.
class CliUi : public CommandUi {
public:
    using LineSink = std::function<void(const QString& address, const QString& line)>;
    using CounterSink = std::function<void(const QString& address, int value)>;

    CliUi(QString address, LineSink logSink, CounterSink counterSink);

    void log(const QString& line) override;
    bool keepsLog() const override { return bool(logSink_); }
    void messageBox(const QString&, const QString&) override {}
    void setModelCaption(const QString&) override {}
    void setCounterCaption(const QString& text) override;
    void setCounter(int value) override;
    void setSerialCaption(const QString& text) override { serial_ = text; }
    QString serialCaption() const override { return serial_; }
    QString address() const override { return address_; }

private:
    QString address_;
    LineSink logSink_;
    CounterSink counterSink_;
    QString serial_;  // also the sheet name of an exported workbook
};

}  // namespace korslenta::cli
