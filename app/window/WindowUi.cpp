#include "app/window/WindowUi.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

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
    // Register answers may end their lines with CR LF or a lone CR; each is one line break.
    QString text = line;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    QTextCursor cursor(widgets_.logPane->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
    cursor.insertText(text);
    QScrollBar* bar = widgets_.logPane->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void WindowUi::messageBox(const QString& text, const QString& caption) {
    messageBox_(widgets_.window, text, caption);
}

void WindowUi::setModelCaption(const QString& text) {
    widgets_.model->setText(text);
    widgets_.model->adjustSize();
}

void WindowUi::setCounterCaption(const QString& text) {
    widgets_.counter->setText(text);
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
    QApplication::processEvents();
}

}  // namespace korslenta
