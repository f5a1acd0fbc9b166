#pragma once

#include "cli/BackupOptions.h"
#include "cli/commands/FleetCommand.h"

namespace korslenta::cli {

// `delete-all --yes`: empties each register's PLU table, after a backup of it.
class DeleteAllCommand : public FleetCommand {
public:
    explicit DeleteAllCommand(CLI::App& app);

private:
    std::optional<Stop> prepare(const QStringList& addresses,
                                const GlobalOptions& globals) override;
    RegisterResult runOn(const QString& address, const JobEnvironment& env) const override;
    std::optional<BackupSettings> backupSettings() const override { return backup_.settings(); }

    bool yes_ = false;
    BackupOptions backup_;
};

}  // namespace korslenta::cli
