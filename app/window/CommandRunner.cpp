/*
 * Runs one command at a time with the guarded widgets and actions disabled, and turns whatever it
 * throws into an error box.
 */
#include "app/window/CommandRunner.h"

#include <QAction>
#include <QWidget>

#include <exception>

#include "core/CommandUi.h"

namespace korslenta {

bool CommandRunner::run(const std::function<void()>& command) {
    // A command that runs an event loop can let a second one be triggered; that one is dropped,
    // not queued.
    if (running_) return false;
    running_ = true;
    setControlsEnabled(false);
    try {
        command();
    } catch (const std::exception& e) {
        reportFailure(QString::fromUtf8(e.what()));
    } catch (...) {
        reportFailure(QStringLiteral("Неизвестная ошибка"));
    }
    // Also reached after a failure, because both handlers and reportFailure let no exception out.
    setControlsEnabled(true);
    running_ = false;
    return true;
}

void CommandRunner::setControlsEnabled(bool enabled) {
    for (const QPointer<QWidget>& widget : widgets_)
        if (widget) widget->setEnabled(enabled);
    for (const QPointer<QAction>& action : actions_)
        if (action) action->setEnabled(enabled);
}

void CommandRunner::reportFailure(const QString& message) {
    try {
        ui_.messageBox(message, kCaptionError);
    } catch (...) {
        // The error box itself failed: nothing is left to tell the user with.
    }
}

}  // namespace korslenta
