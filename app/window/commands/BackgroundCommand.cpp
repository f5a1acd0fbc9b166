#include "app/window/commands/BackgroundCommand.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <exception>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "core/CommandUi.h"

namespace korslenta {

namespace {

// The command's CommandUi on its own thread: every call is handed to the window's on the GUI
// thread through the receiver's event queue, which keeps their order.
class ForwardingUi : public CommandUi {
public:
    // Built on the GUI thread before the worker starts, so the address and the serial caption can
    // be read from the widgets here and later answered from copies.
    ForwardingUi(CommandUi& target, QObject& receiver, const std::function<void()>& beforeBox)
        : target_(target),
          receiver_(receiver),
          beforeBox_(beforeBox),
          address_(target.address()),
          serial_(target.serialCaption()) {}

    void log(const QString& line) override {
        makeWaitingLines();
        post([&target = target_, line] { target.log(line); });
    }
    // Made on this thread once the box the command shows next has been answered (or before its
    // next line, or at its end), not on the command's way to the box; the log keeps the lines'
    // order.
    void logMade(const std::function<QString()>& make) override { waitingLines_.push_back(make); }
    void messageBox(const QString& text, const QString& caption) override {
        QMetaObject::invokeMethod(
            &receiver_,
            [&] {
                if (beforeBox_) beforeBox_();
                target_.messageBox(text, caption);
            },
            Qt::BlockingQueuedConnection);
        makeWaitingLines();
    }
    void detailedMessageBox(const QString& text, const QString& caption,
                            const QString& details) override {
        QMetaObject::invokeMethod(
            &receiver_,
            [&] {
                if (beforeBox_) beforeBox_();
                target_.detailedMessageBox(text, caption, details);
            },
            Qt::BlockingQueuedConnection);
        makeWaitingLines();
    }
    void makeWaitingLines() {
        for (const std::function<QString()>& make : std::exchange(waitingLines_, {}))
            post([&target = target_, line = make()] { target.log(line); });
    }
    void setModelCaption(const QString& text) override {
        post([&target = target_, text] { target.setModelCaption(text); });
    }
    void setCounterCaption(const QString& text) override {
        post([&target = target_, text] { target.setCounterCaption(text); });
    }
    // A read counts 15000 codes: only the latest count waits for the GUI thread, never a queue of
    // them.
    void setCounter(int value) override {
        counter_->value.store(value);
        if (counter_->posted.exchange(true)) return;
        post([&target = target_, counter = counter_] {
            counter->posted.store(false);
            target.setCounter(counter->value.load());
        });
    }
    void setSerialCaption(const QString& text) override {
        serial_ = text;
        post([&target = target_, text] { target.setSerialCaption(text); });
    }
    QString serialCaption() const override { return serial_; }
    QString address() const override { return address_; }
    std::optional<Credentials> askCredentials(const QString& user) override {
        std::optional<Credentials> given;
        QMetaObject::invokeMethod(
            &receiver_, [&] { given = target_.askCredentials(user); },
            Qt::BlockingQueuedConnection);
        return given;
    }
    void credentialsAccepted(const Credentials& credentials) override {
        post([&target = target_, credentials] { target.credentialsAccepted(credentials); });
    }

private:
    struct Counter {
        std::atomic<int> value{0};
        std::atomic<bool> posted{false};
    };

    template <class Call>
    void post(Call call) {
        QMetaObject::invokeMethod(&receiver_, std::move(call), Qt::QueuedConnection);
    }

    CommandUi& target_;
    QObject& receiver_;
    const std::function<void()>& beforeBox_;
    const QString address_;
    QString serial_;
    std::shared_ptr<Counter> counter_ = std::make_shared<Counter>();
    std::vector<std::function<QString()>> waitingLines_;
};

}  // namespace

void BackgroundCommand::run(const std::function<void(CommandUi&)>& command) {
    QObject receiver;
    QEventLoop loop;
    ForwardingUi ui(windowUi_, receiver, beforeBox_);
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            command(ui);
            ui.makeWaitingLines();
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued behind everything the command said, so the loop ends after the last of it.
        QMetaObject::invokeMethod(
            &receiver, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::AllEvents);
    worker.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace korslenta
