// Each register's user and password: set from "Настройка → Пароль РРО…", asked for when the
// register refuses the ones held, and kept per register.
#include <QLabel>
#include <QLineEdit>

#include "app/credentials/KeyringCredentialStore.h"
#include "app/window/MainWindow.h"
#include "app/window/dialogs/CredentialsDialog.h"
#include "table/Columns.h"

namespace korslenta {

QString MainWindow::knownSerial() const {
    // Until a connect names the register the label shows kSampleSerial, which is read here as no
    // serial.
    const QString serial = serialLabel_->text();
    return serial == kSampleSerial ? QString() : serial;
}

QString MainWindow::registerName() const {
    const QString serial = knownSerial();
    QString name = QStringLiteral("РРО ") + addressEdit_->text();
    if (!serial.isEmpty()) name += QStringLiteral(" (%1)").arg(serial);
    return name;
}

// The key can change during a run: the address before a connect has named the serial, the serial
// after it.
QString MainWindow::registerKeyNow() const {
    return registerKey(knownSerial(), addressEdit_->text());
}

// Given for this run first, then kept (by serial, then by address), then the defaults.
void MainWindow::takeCredentials() {
    // Credentials given before the serial was known lie under the address, so that key is tried as
    // well. With no serial both keys are the same.
    const QString byAddress = registerKey({}, addressEdit_->text());
    std::optional<Credentials> found;
    for (const QString& key : {registerKeyNow(), byAddress}) {
        if (!found) found = runOnly_.find(key);
        if (!found) found = credentials_->find(key);
    }
    // The link's settings are overwritten even when nothing was found, so one register's password
    // is not carried over to the next.
    const Credentials use = found.value_or(defaultCredentials_);
    state_->link.settings().user = use.user;
    state_->link.settings().password = use.password;
}

std::optional<Credentials> MainWindow::askCredentials(const QString& user, bool refused) {
    const std::optional<CredentialsDialog::Answer> answer = CredentialsDialog::ask(
        this, registerName(), user,
        refused ? QStringLiteral("РРО не принял пароль пользователя %1.").arg(user) : QString(),
        credentials_->lasting());
    if (!answer) return std::nullopt;
    // Read by keepCredentials(), so the question must come before the keeping. A cancelled dialog
    // leaves the earlier choice as it was.
    rememberGiven_ = answer->remember;
    return answer->credentials;
}

void MainWindow::keepCredentials(const Credentials& credentials) {
    const QString key = registerKeyNow();
    if (rememberGiven_)
        credentials_->keep(key, credentials);
    else
        runOnly_.keep(key, credentials);
}

void MainWindow::setRegisterPassword() {
    runCommand([this] {
        // Puts this register's own user into the settings first, for the dialog to start from. The
        // pair given is only stored here; runInBackground() takes it up through takeCredentials()
        // at the next command.
        takeCredentials();
        if (const std::optional<Credentials> given =
                askCredentials(state_->link.settings().user, false))
            keepCredentials(*given);
    });
}

void MainWindow::forgetRegister() {
    // These two captions are what knownModel() and knownSerial() read as unknown, so
    // registerKeyNow() goes back to the address.
    ui_->setModelCaption(kModelCaption);
    ui_->setSerialCaption(kSampleSerial);
}

void MainWindow::countCodes() {
    // Qualified, because the plain name would find this member instead of the free function.
    ui_->setCounter(korslenta::countCodes(state_->table));
}

}  // namespace korslenta
