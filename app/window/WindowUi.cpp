#include "app/window/WindowUi.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>

#include "app/window/LogPane.h"

namespace korslenta {

MessageBoxFunction modalMessageBox() {
    return [](QWidget* parent, const QString& text, const QString& caption) {
        QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
        box.exec();
    };
}

WindowUi::WindowUi(WindowWidgets widgets, MessageBoxFunction messageBox)
    : widgets_(widgets), messageBox_(std::move(messageBox)) {}

void WindowUi::log(const QString& line) {
    widgets_.logPane->appendLine(line);
}

void WindowUi::messageBox(const QString& text, const QString& caption) {
    fitCounter();
    messageBox_(widgets_.window, text, caption);
}

void WindowUi::setModelCaption(const QString& text) {
    widgets_.model->setText(text);
    widgets_.model->adjustSize();
}

// The read sets the counter once per code, 15000 times while it holds the GUI thread; measuring
// the caption each time cost more than the read itself, and only the last size can be seen.
void WindowUi::setCounterCaption(const QString& text) {
    widgets_.counter->setText(text);
    fitCounterLater();
}

void WindowUi::fitCounterLater() {
    if (counterFitPending_) return;
    counterFitPending_ = true;
    QMetaObject::invokeMethod(
        widgets_.counter, [this] { fitCounter(); }, Qt::QueuedConnection);
}

void WindowUi::fitCounter() {
    if (!counterFitPending_) return;
    counterFitPending_ = false;
    widgets_.counter->adjustSize();
}

void WindowUi::setSerialCaption(const QString& text) {
    widgets_.serial->setText(text);
    widgets_.serial->adjustSize();
}

QString WindowUi::serialCaption() const {
    return widgets_.serial->text();
}

QString WindowUi::address() const {
    return widgets_.address->text();
}

void WindowUi::processEvents() {
    fitCounter();
    QApplication::processEvents();
}

}  // namespace korslenta
