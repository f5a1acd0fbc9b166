#pragma once

#include <QString>

#include <functional>

#include "core/CommandUi.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace korslenta {

// Shows a message box: modal, one OK button, no icon, result ignored.
using MessageBoxFunction =
    std::function<void(QWidget* parent, const QString& text, const QString& caption)>;

MessageBoxFunction modalMessageBox();

// How commands reach the window: the log pane, message boxes, the three labels, the address.
struct WindowWidgets {
    QWidget* window = nullptr;
    QPlainTextEdit* logPane = nullptr;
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
    void setModelCaption(const QString& text) override;
    void setCounterCaption(const QString& text) override;
    void setSerialCaption(const QString& text) override;
    QString serialCaption() const override;
    QString address() const override;
    void processEvents() override;

private:
    WindowWidgets widgets_;
    MessageBoxFunction messageBox_;
};

}  // namespace korslenta
