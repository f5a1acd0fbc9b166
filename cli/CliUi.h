#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include "core/CommandUi.h"

namespace korslenta::cli {

// The user interface of one register in the command-line tool: log lines go to the verbose
// stream, error boxes become error sentences, the closing box is kept as the command's message,
// the counter label drives the progress display.
class CliUi : public CommandUi {
public:
    using LineSink = std::function<void(const QString& address, const QString& line)>;
    using CounterSink = std::function<void(const QString& address, int value)>;

    CliUi(QString address, LineSink logSink, CounterSink counterSink);

    void log(const QString& line) override;
    void messageBox(const QString& text, const QString& caption) override;
    void setModelCaption(const QString& text) override { model_ = text; }
    void setCounterCaption(const QString& text) override;
    void setSerialCaption(const QString& text) override { serial_ = text; }
    QString serialCaption() const override { return serial_; }
    QString address() const override { return address_; }

    const QString& model() const { return model_; }
    // Texts of the "Ошибка" boxes, in order.
    const QStringList& errors() const { return errors_; }
    // Texts of the other boxes (the closing messages), in order.
    const QStringList& messages() const { return messages_; }
    void addError(const QString& text) { errors_ << text; }

private:
    QString address_;
    LineSink logSink_;
    CounterSink counterSink_;
    QString model_;
    QString serial_;
    QStringList errors_;
    QStringList messages_;
};

}  // namespace korslenta::cli
