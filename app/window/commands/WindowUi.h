#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "core/CommandUi.h"

class QLabel;
class QMessageBox;
class QLineEdit;
class QWidget;

namespace korslenta {

class LogPane;

// Shows a message box: modal, one OK button, no icon, result ignored. Non-empty details are the
// box's longer text, unfolded on request.
using MessageBoxFunction = std::function<void(QWidget* parent, const QString& text,
                                              const QString& caption, const QString& details)>;

MessageBoxFunction modalMessageBox();

// A box sizes itself to its text, and a short text ("завершено") left the caption cut in the
// title bar ("Ко… та"). This widens the box to hold its caption, in a title bar's bolder font,
// beside the title bar's buttons.
void fitCaption(QMessageBox& box);

// Asks a question with the buttons "Да" and "Нет"; true for "Да".
using QuestionFunction =
    std::function<bool(QWidget* parent, const QString& text, const QString& caption)>;

QuestionFunction modalQuestion();

// Asks whether to save what would otherwise be lost, with the buttons "Сохранить", "Не
// сохранять" and "Отмена" (also Esc and the title bar's close button).
enum class SaveAnswer { save, discard, cancel };
using SaveQuestionFunction =
    std::function<SaveAnswer(QWidget* parent, const QString& text, const QString& caption)>;

SaveQuestionFunction modalSaveQuestion();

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
    std::optional<Credentials> askCredentials(const QString& user) override;
    void credentialsAccepted(const Credentials& credentials) override;

    // Who asks the user for the register's credentials, and who keeps those the register took.
    using CredentialsQuestion = std::function<std::optional<Credentials>(const QString& user)>;
    using CredentialsKeeper = std::function<void(const Credentials&)>;
    void setCredentialHandlers(CredentialsQuestion ask, CredentialsKeeper keep) {
        askCredentials_ = std::move(ask);
        keepCredentials_ = std::move(keep);
    }

    // Also told every log line: the log window, the log file.
    void addLogListener(std::function<void(const QString& line)> listener) {
        logListeners_.push_back(std::move(listener));
    }
    // Hands the lines still waiting (see log) to the pane and the listeners now: at the end of a
    // command, and before anything shows the whole log.
    void flushLog();

private:
    // A long line (a request's body, a register's answer) waits a moment, and every line after
    // it, so that a box the command shows next is not held up by the pane and the log file taking
    // it. Their order stays as logged.
    static constexpr qsizetype kWaitingLine = 4096;
    static constexpr int kWaitMs = 50;
    void logNow(const QString& line);
    QStringList waitingLines_;
    bool flushQueued_ = false;

    // The counter label shows the latest caption once the window can be seen.
    void showCounter();

    WindowWidgets widgets_;
    MessageBoxFunction messageBox_;
    std::vector<std::function<void(const QString& line)>> logListeners_;
    CredentialsQuestion askCredentials_;
    CredentialsKeeper keepCredentials_;
    QString pendingCounter_;
    bool counterPending_ = false;
};

}  // namespace korslenta
