#include "app/window/commands/WindowUi.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>

#include <utility>

#include "app/window/log/LogPane.h"

namespace korslenta {

MessageBoxFunction modalMessageBox() {
    return
        [](QWidget* parent, const QString& text, const QString& caption, const QString& details) {
            QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
            if (!details.isEmpty()) box.setDetailedText(details);
            fitCaption(box);
            box.exec();
        };
}

void fitCaption(QMessageBox& box) {
    // Room for a window icon and three title bar buttons, and the frame's margins.
    constexpr int kTitleBarExtras = 160;
    QFont titleFont = box.font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    const int width =
        QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + kTitleBarExtras;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

QuestionFunction modalQuestion() {
    return [](QWidget* parent, const QString& text, const QString& caption) {
        QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                        parent);
        box.setDefaultButton(QMessageBox::No);
        fitCaption(box);
        return box.exec() == QMessageBox::Yes;
    };
}

SaveQuestionFunction modalSaveQuestion() {
    return [](QWidget* parent, const QString& text, const QString& caption) {
        QMessageBox box(QMessageBox::Question, caption, text,
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
        // Qt's own Russian for Discard is "Отклонить"; the desktop's programs say this.
        box.button(QMessageBox::Save)->setText(QStringLiteral("Сохранить"));
        box.button(QMessageBox::Discard)->setText(QStringLiteral("Не сохранять"));
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("Отмена"));
        box.setDefaultButton(QMessageBox::Save);
        box.setEscapeButton(QMessageBox::Cancel);
        fitCaption(box);
        switch (box.exec()) {
            case QMessageBox::Save:
                return SaveAnswer::save;
            case QMessageBox::Discard:
                return SaveAnswer::discard;
            default:
                return SaveAnswer::cancel;
        }
    };
}

WindowUi::WindowUi(WindowWidgets widgets, MessageBoxFunction messageBox)
    : widgets_(widgets), messageBox_(std::move(messageBox)) {}

void WindowUi::log(const QString& line) {
    if (line.size() < kWaitingLine && waitingLines_.isEmpty()) {
        logNow(line);
        return;
    }
    waitingLines_.append(line);
    if (std::exchange(flushQueued_, true)) return;
    QTimer::singleShot(kWaitMs, widgets_.logPane, [this] { flushLog(); });
}

void WindowUi::flushLog() {
    flushQueued_ = false;
    while (!waitingLines_.isEmpty()) logNow(waitingLines_.takeFirst());
}

void WindowUi::logNow(const QString& line) {
    widgets_.logPane->appendLine(line);
    for (const auto& listener : logListeners_) listener(line);
}

void WindowUi::messageBox(const QString& text, const QString& caption) {
    detailedMessageBox(text, caption, QString());
}

void WindowUi::detailedMessageBox(const QString& text, const QString& caption,
                                  const QString& details) {
    showCounter();
    messageBox_(widgets_.window, text, caption, details);
}

void WindowUi::setModelCaption(const QString& text) {
    widgets_.model->setText(text);
    widgets_.model->adjustSize();
}

// The read sets the counter once per code, 15000 times while it holds the GUI thread: setting and
// measuring the caption each time cost more than the read itself, and only the last caption can
// be seen. So the label takes the latest caption, and its size, when the window can next be seen:
// at the next turn of the event loop, or before a box or a pause of a command for events.
void WindowUi::setCounterCaption(const QString& text) {
    pendingCounter_ = text;
    if (counterPending_) return;
    counterPending_ = true;
    QMetaObject::invokeMethod(
        widgets_.counter, [this] { showCounter(); }, Qt::QueuedConnection);
}

void WindowUi::showCounter() {
    if (!counterPending_) return;
    counterPending_ = false;
    widgets_.counter->setText(pendingCounter_);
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

std::optional<Credentials> WindowUi::askCredentials(const QString& user) {
    if (!askCredentials_) return std::nullopt;
    showCounter();
    return askCredentials_(user);
}

void WindowUi::credentialsAccepted(const Credentials& credentials) {
    if (keepCredentials_) keepCredentials_(credentials);
}

}  // namespace korslenta
