#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace korslenta {

// A user name and password for the register's challenges.
struct Credentials {
    QString user;
    QString password;
    bool operator==(const Credentials&) const = default;
};

// Message box captions.
inline const QString kCaptionProgram = QStringLiteral("Корс-Лента");
inline const QString kCaptionError = QStringLiteral("Ошибка");

// What a command needs of the window: the log pane, message boxes, the three labels and the
// address field. The window implements it with widgets, the command-line tool with streams, the
// tests with plain lists, so that every command has one implementation.
class CommandUi {
public:
    virtual ~CommandUi() = default;

    // Appends one line to the log pane (a text with line breaks spans several lines).
    virtual void log(const QString& line) = 0;
    // Whether log lines go anywhere: a front end that drops them spares a command making a long
    // one (the register's whole answer) only to be dropped.
    virtual bool keepsLog() const { return true; }
    // One line that costs something to make (the register's whole answer as text): made by
    // `make` when and where the line is taken, never where log lines go nowhere.
    virtual void logMade(const std::function<QString()>& make) {
        if (keepsLog()) log(make());
    }
    // A modal box with one OK button and no icon; the result is not used.
    virtual void messageBox(const QString& text, const QString& caption) = 0;
    // The same box with a longer text the user can unfold; where there is no room for that, the
    // plain box.
    virtual void detailedMessageBox(const QString& text, const QString& caption,
                                    const QString& details) {
        (void)details;
        messageBox(text, caption);
    }

    // The label of the register's model.
    virtual void setModelCaption(const QString& text) = 0;
    // The counter of codes or rows.
    virtual void setCounterCaption(const QString& text) = 0;
    // The counter as a number; a front end that keeps the number needs no text made for it.
    virtual void setCounter(int value) { setCounterCaption(QString::number(value)); }
    // The label of the register's serial number, also the sheet name of an exported workbook.
    virtual void setSerialCaption(const QString& text) = 0;
    virtual QString serialCaption() const = 0;

    // The text of the register's address field.
    virtual QString address() const = 0;

    // Between the batches of a long command: the moment for a front end that runs commands on its
    // own GUI thread to let events through. The window runs them on a thread of their own.
    virtual void processEvents() {}

    // The register refused the credentials held (`user` is theirs): others from the user, or
    // none to give the request up. Only a front end with someone to ask asks.
    virtual std::optional<Credentials> askCredentials(const QString& user) {
        (void)user;
        return std::nullopt;
    }
    // The register took the credentials askCredentials gave last.
    virtual void credentialsAccepted(const Credentials& credentials) { (void)credentials; }
};

}  // namespace korslenta
