#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "cli/Fleet.h"
#include "cli/RegisterSession.h"
#include "cli/commands/Command.h"

namespace korslenta::cli {

// Why a command sends nothing at all: the line for standard error and the exit status.
struct Stop {
    int exitStatus = kExitUsage;
    QString line;
};

// A command that runs on each register named by -a and -A, several at once (-j), and prints
// each register's result in the order of the addresses.
class FleetCommand : public Command {
public:
    int run(const GlobalOptions& globals) final;

protected:
    using Command::Command;

    // Checks what the command was given, and loads what it sends, before any register is asked.
    virtual std::optional<Stop> prepare(const QStringList& addresses,
                                        const GlobalOptions& globals) {
        (void)addresses;
        (void)globals;
        return std::nullopt;
    }
    // The command on one register; runs on its own thread beside the others.
    virtual RegisterResult runOn(const QString& address, const JobEnvironment& env) const = 0;
    // Whether a terminal shows a progress line (for the long commands).
    virtual bool showsProgress() const { return false; }
    // Where backups go before a change; nothing for commands that change nothing, or without.
    virtual std::optional<BackupSettings> backupSettings() const { return std::nullopt; }
};

}  // namespace korslenta::cli
