#pragma once

#include <QString>

#include <functional>

#include "core/CommandUi.h"

class QLabel;
class QLineEdit;
class QWidget;

namespace korslenta {

class LogPane;

// Shows a message box: modal, one OK button, no icon, result ignored. Non-empty details are the
// box's longer text, unfolded on request.
using MessageBoxFunction = std::function<void(QWidget* parent, const QString& text,
                                              const QString& caption, const QString& details)>;

MessageBoxFunction modalMessageBox();

// How commands reach the window: the log pane, message boxes, the three labels, the address.
struct WindowWidgets {
    QWidget* window = nullptr;
    LogPane* logPane = nullptr;
    QLabel* model = nullptr;
    QLabel* counter = nullptr;
    QLabel* serial = nullptr;
    QLineEdit* address = nullptr;
};

class WindowUi : public CommandUi {
public:
    WindowUi(WindowWidgets widgets, MessageBoxFunction messageBox);

    void log(const QString& line) override;
    void messageBox(const QString& text, const QString& caption) override;
    void detailedMessageBox(const QString& text, const QString& caption,
                            const QString& details) override;
    void setModelCaption(const QString& text) override;
    void setCounterCaption(const QString& text) override;
    void setSerialCaption(const QString& text) override;
    QString serialCaption() const override;
    QString address() const override;
    void processEvents() override;

private:
    // The counter label shows the latest caption once the window can be seen.
    void showCounter();

    WindowWidgets widgets_;
    MessageBoxFunction messageBox_;
    QString pendingCounter_;
    bool counterPending_ = false;
};

}  // namespace korslenta
