#pragma once

#include <QDialog>

#include <optional>

#include "core/CommandUi.h"

class QCheckBox;
class QLineEdit;

namespace korslenta {

// The register's user and password, asked for in a small box: the user filled in with the one
// held, the cursor in the password, Enter for OK. "Запомнить" keeps them in the keyring; without
// one the box says that they last only while the program runs.
class CredentialsDialog : public QDialog {
    Q_OBJECT

public:
    struct Answer {
        Credentials credentials;
        bool remember = false;
    };

    // `register_` names the register ("РРО <адрес> (<серийный номер>)"); a non-empty `refused`
    // says why the box opened.
    CredentialsDialog(QWidget* parent, const QString& register_, const QString& user,
                      const QString& refused, bool keyringLasts);

    Answer answer() const;

    // Opens the box modally; nothing when the user cancels it.
    static std::optional<Answer> ask(QWidget* parent, const QString& register_, const QString& user,
                                     const QString& refused, bool keyringLasts);

private:
    QLineEdit* user_;
    QLineEdit* password_;
    QCheckBox* remember_;
};

}  // namespace korslenta
