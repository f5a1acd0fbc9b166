/*
 * Builds the password box and hands back what was typed, without storing anything itself. ask()
 * makes the box on the stack, runs it modally and copies the fields through answer() before the
 * box is destroyed. The constructor adds the refusal text and the keyring note only when its
 * arguments call for them, so the box stays small otherwise. Acting on the remember flag is left
 * to the caller.
 */
#include "app/window/dialogs/CredentialsDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korslenta {

CredentialsDialog::CredentialsDialog(QWidget* parent, const QString& register_, const QString& user,
                                     const QString& refused, bool keyringLasts)
    : QDialog(parent),
      user_(new QLineEdit(user, this)),
      password_(new QLineEdit(this)),
      remember_(new QCheckBox(QStringLiteral("Запомнить"), this)) {
    setObjectName(QStringLiteral("credentialsDialog"));
    setWindowTitle(QStringLiteral("Пароль РРО"));
    user_->setObjectName(QStringLiteral("credentialsUser"));
    password_->setObjectName(QStringLiteral("credentialsPassword"));
    // Only the display is masked; text() still gives the characters as typed.
    password_->setEchoMode(QLineEdit::Password);
    remember_->setObjectName(QStringLiteral("credentialsRemember"));
    remember_->setChecked(true);

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(register_, this);
    layout->addWidget(heading);
    // The label exists only when there is a reason to show, so a lookup by its object name finds
    // nothing in a plain first question.
    if (!refused.isEmpty()) {
        auto* why = new QLabel(refused, this);
        why->setObjectName(QStringLiteral("credentialsRefused"));
        why->setWordWrap(true);
        layout->addWidget(why);
    }
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Пользователь:"), user_);
    form->addRow(QStringLiteral("Пароль:"), password_);
    layout->addLayout(form);
    layout->addWidget(remember_);
    // The tick box stays usable and ticked in this case as well; the note tells the user how short
    // the keeping is.
    if (!keyringLasts) {
        auto* note = new QLabel(QStringLiteral("Хранилище паролей рабочего стола недоступно: "
                                               "пароль будет храниться только до закрытия "
                                               "программы."),
                                this);
        note->setObjectName(QStringLiteral("credentialsSessionOnly"));
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(320);
    // The cursor goes to the password even when the user field is empty.
    password_->setFocus();
}

// The texts are taken untrimmed, since a space may be part of a password.
CredentialsDialog::Answer CredentialsDialog::answer() const {
    return {{user_->text(), password_->text()}, remember_->isChecked()};
}

std::optional<CredentialsDialog::Answer> CredentialsDialog::ask(QWidget* parent,
                                                                const QString& register_,
                                                                const QString& user,
                                                                const QString& refused,
                                                                bool keyringLasts) {
    CredentialsDialog dialog(parent, register_, user, refused, keyringLasts);
    // Cancel, Esc and closing the window all end here with nothing. OK with empty fields still
    // gives an answer, holding empty texts, so the caller must tell the two apart.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.answer();
}

}  // namespace korslenta
