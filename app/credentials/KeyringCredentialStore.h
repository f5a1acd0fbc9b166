#pragma once

#include <QSet>

#include <memory>

#include "app/credentials/CredentialStore.h"

namespace QKeychain {
class ReadPasswordJob;
}

namespace korslenta {

// The desktop's keyring through QtKeychain (Secret Service or KWallet), one entry per register
// under the service kService. Where no keyring answers, what is kept stays in memory for this
// run (lasting() false), and the keyring is not asked again. Each entry is asked for once a run:
// what it held, or that it held nothing, is remembered, so a command costs no keyring request.
class KeyringCredentialStore : public CredentialStore {
public:
    static inline const QString kService = QStringLiteral("korslenta");

    KeyringCredentialStore();
    ~KeyringCredentialStore() override;

    std::optional<Credentials> find(const QString& registerKey) override;
    void keep(const QString& registerKey, const Credentials& credentials) override;
    bool lasting() override;
    void lookAhead(const QString& registerKey) override;

private:
    enum class Keyring { Unknown, Answers, Missing };

    // Takes what the keyring answered for the key.
    void take(const QKeychain::ReadPasswordJob& job, const QString& registerKey);
    // Waits for the look ahead under way, if any.
    void awaitLookAhead();

    std::unique_ptr<QKeychain::ReadPasswordJob> lookingAhead_;
    QString lookAheadKey_;

    Keyring keyring_ = Keyring::Unknown;
    SessionCredentialStore session_;  // everything found or kept this run
    QSet<QString> asked_;             // keys the keyring was asked for (or given) this run
};

}  // namespace korslenta
