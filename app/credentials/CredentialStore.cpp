/*
 * Builds the text keys for registers and keeps credentials in a hash that lives as long as the
 * store object.
 */
#include "app/credentials/CredentialStore.h"

namespace korslenta {

QString registerKey(const QString& serial, const QString& address) {
    // The prefix keeps equal texts apart: "123" becomes "serial 123" or "address 123".
    return serial.isEmpty() ? QStringLiteral("address ") + address
                            : QStringLiteral("serial ") + serial;
}

std::optional<Credentials> SessionCredentialStore::find(const QString& registerKey) {
    const auto kept = kept_.constFind(registerKey);
    if (kept == kept_.cend()) return std::nullopt;
    return *kept;
}

void SessionCredentialStore::keep(const QString& registerKey, const Credentials& credentials) {
    // Inserting under a key already present replaces its earlier credentials.
    kept_.insert(registerKey, credentials);
}

}  // namespace korslenta
