#include "app/window/commands/CommandRunner.h"

#include <QAction>
#include <QApplication>
#include <QWidget>

#include <exception>

#include "core/CommandUi.h"
#include "core/FileErrors.h"

namespace korslenta {

bool CommandRunner::run(const std::function<void()>& command) {
    if (running_) return false;
    running_ = true;
    // A disabled control hands the keyboard focus on to the next one, which would leave it in the
    // log pane after every command; the focus rests nowhere meanwhile and comes back afterwards.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    if (focused && isGuarded(focused)) focused->clearFocus();
    setControlsEnabled(false);
    try {
        command();
    } catch (const std::exception& e) {
        reportFailure(exceptionText(e));
    } catch (...) {
        reportFailure(QStringLiteral("Неизвестная ошибка"));
    }
    setControlsEnabled(true);
    if (focused && isGuarded(focused) && !QApplication::focusWidget()) focused->setFocus();
    running_ = false;
    return true;
}

bool CommandRunner::isGuarded(QWidget* widget) const {
    for (const QPointer<QWidget>& guarded : widgets_)
        if (guarded == widget) return true;
    return false;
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
