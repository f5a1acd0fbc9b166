#pragma once

#include <QHash>
#include <QString>

#include <optional>

#include "core/CommandUi.h"

namespace korslenta {

// Where the window keeps each register's user and password between commands: the desktop's
// keyring, or, where there is none, memory for as long as the program runs. Never prog.ini, the
// log or a backup.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    // The credentials kept for the register; none when none are.
    virtual std::optional<Credentials> find(const QString& registerKey) = 0;
    virtual void keep(const QString& registerKey, const Credentials& credentials) = 0;
    // Whether what is kept outlasts the program (a keyring holds it).
    virtual bool lasting() = 0;
    // Starts looking for the register's credentials beside the window's work, so that a later
    // find() of the key has them at hand. A store in memory has them at hand always.
    virtual void lookAhead(const QString& /*registerKey*/) {}
};

// The key a register's credentials are kept under: its serial number when it is known, else its
// address.
QString registerKey(const QString& serial, const QString& address);

// Kept in memory only, for as long as the program runs.
class SessionCredentialStore : public CredentialStore {
public:
    std::optional<Credentials> find(const QString& registerKey) override;
    void keep(const QString& registerKey, const Credentials& credentials) override;
    bool lasting() override { return false; }

private:
    QHash<QString, Credentials> kept_;
};

}  // namespace korslenta
