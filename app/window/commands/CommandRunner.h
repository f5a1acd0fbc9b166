#pragma once

#include <QList>
#include <QPointer>

#include <functional>

class QAction;
class QWidget;

namespace korslenta {

class CommandUi;

// Runs every command of the window: one at a time, with the command buttons and menus disabled
// meanwhile (a register command keeps the window alive on its own thread), and with any failure
// that escapes the command shown in the error box with its own message. The program goes on.
class CommandRunner {
public:
    explicit CommandRunner(CommandUi& ui) : ui_(ui) {}

    void guard(QWidget* control) { widgets_ << control; }
    void guard(QAction* action) { actions_ << action; }

    bool running() const { return running_; }
    // Gives false when another command is still running (the new one is not started).
    bool run(const std::function<void()>& command);

private:
    bool isGuarded(QWidget* widget) const;
    void setControlsEnabled(bool enabled);
    void reportFailure(const QString& message);

    CommandUi& ui_;
    QList<QPointer<QWidget>> widgets_;
    QList<QPointer<QAction>> actions_;
    bool running_ = false;
};

}  // namespace korslenta
