/*
 * Reads and writes registers' credentials as keyring entries, with a store in memory in front from
 * which find() takes its answer. A read, whether find() makes it or lookAhead() started it
 * earlier, ends in take(), which settles whether a keyring answers and copies a usable entry into
 * memory. find() and keep() first wait out a look ahead under way. Once a request fails for want
 * of a keyring, the rest of the run works from memory alone.
 */
#include "app/credentials/KeyringCredentialStore.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>

#include <qt6keychain/keychain.h>

namespace korslenta {

namespace {

// Runs a keyring job to its end: the window waits for it, as for any short question.
void runToEnd(QKeychain::Job& job) {
    // Connected before start(), so the end of the job cannot be missed. User input stays out of
    // the loop, so no click or key begins another command during the wait.
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// Errors that say no keyring is there to ask, rather than that the entry is missing.
bool keyringMissing(QKeychain::Error error) {
    // EntryNotFound gives false, since only a keyring that answered can say so; AccessDenied gives
    // true, like any other failure.
    return error != QKeychain::NoError && error != QKeychain::EntryNotFound;
}

// An entry is a JSON object {"user": …, "password": …}; one of another shape counts as none.
std::optional<Credentials> credentialsOf(const QString& text) {
    // Text that is not JSON gives a null document with an empty object, so the isString() checks
    // below turn it down.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    const QJsonObject object = document.object();
    const QJsonValue user = object.value(QStringLiteral("user"));
    const QJsonValue password = object.value(QStringLiteral("password"));
    if (!user.isString() || !password.isString()) return std::nullopt;
    return Credentials{user.toString(), password.toString()};
}

}  // namespace

// Defined here, where ReadPasswordJob is a complete type: the header only declares it, and the
// unique_ptr needs the whole type to delete it.
KeyringCredentialStore::KeyringCredentialStore() = default;

KeyringCredentialStore::~KeyringCredentialStore() = default;

bool KeyringCredentialStore::lasting() {
    // Even EntryNotFound settles the question, as take() then sets Answers.
    if (keyring_ == Keyring::Unknown) find(QStringLiteral("probe"));  // a key no register has
    return keyring_ == Keyring::Answers;
}

std::optional<Credentials> KeyringCredentialStore::find(const QString& registerKey) {
    awaitLookAhead();
    if (keyring_ != Keyring::Missing && !asked_.contains(registerKey)) {
        QKeychain::ReadPasswordJob job(kService);
        // The job lives on the stack, and by default it would delete itself once finished.
        job.setAutoDelete(false);
        job.setKey(registerKey);
        runToEnd(job);
        take(job, registerKey);
    }
    return session_.find(registerKey);
}

void KeyringCredentialStore::take(const QKeychain::ReadPasswordJob& job,
                                  const QString& registerKey) {
    if (keyringMissing(job.error())) {
        keyring_ = Keyring::Missing;
        return;
    }
    keyring_ = Keyring::Answers;
    asked_.insert(registerKey);
    if (job.error() == QKeychain::NoError)
        if (const std::optional<Credentials> kept = credentialsOf(job.textData()))
            session_.keep(registerKey, *kept);
}

void KeyringCredentialStore::lookAhead(const QString& registerKey) {
    // One look ahead at a time: a second key is passed over here, and find() asks for it itself.
    if (lookingAhead_ || keyring_ == Keyring::Missing || asked_.contains(registerKey)) return;
    lookingAhead_ = std::make_unique<QKeychain::ReadPasswordJob>(kService);
    lookingAhead_->setAutoDelete(false);
    lookingAhead_->setKey(registerKey);
    lookAheadKey_ = registerKey;
    // The job is also the context, so destroying the store, which deletes the job, drops this
    // handler.
    QObject::connect(lookingAhead_.get(), &QKeychain::Job::finished, lookingAhead_.get(), [this] {
        take(*lookingAhead_, lookAheadKey_);
        // Deleted once its own signal is over.
        lookingAhead_.release()->deleteLater();
    });
    lookingAhead_->start();
}

void KeyringCredentialStore::awaitLookAhead() {
    if (!lookingAhead_) return;
    QEventLoop loop;
    // Queued, so the loop ends only after the handler from lookAhead() has run take() and emptied
    // lookingAhead_.
    QObject::connect(lookingAhead_.get(), &QKeychain::Job::finished, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void KeyringCredentialStore::keep(const QString& registerKey, const Credentials& credentials) {
    awaitLookAhead();  // its older answer must not take the place of these
    // Memory comes first, so find() returns the new pair even if the write below fails.
    session_.keep(registerKey, credentials);
    asked_.insert(registerKey);
    if (keyring_ == Keyring::Missing) return;
    QKeychain::WritePasswordJob job(kService);
    job.setAutoDelete(false);
    job.setKey(registerKey);
    job.setTextData(QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("user"), credentials.user},
                                  {QStringLiteral("password"), credentials.password}})
            .toJson(QJsonDocument::Compact)));
    runToEnd(job);
    keyring_ = job.error() == QKeychain::NoError ? Keyring::Answers : Keyring::Missing;
}

}  // namespace korslenta
