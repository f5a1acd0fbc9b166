#pragma once

#include <string>

#include "cli/BackupOptions.h"
#include "cli/commands/FleetCommand.h"
#include "workbook/WorkbookGrid.h"

namespace korslenta::cli {

// `restore BACKUP --yes`: puts a backup back on each register: a backup of the table held now,
// delete-all, a write of the backup's items, a verify.
class RestoreCommand : public FleetCommand {
public:
    explicit RestoreCommand(CLI::App& app);

private:
    std::optional<Stop> prepare(const QStringList& addresses,
                                const GlobalOptions& globals) override;
    RegisterResult runOn(const QString& address, const JobEnvironment& env) const override;
    std::optional<BackupSettings> backupSettings() const override { return backup_.settings(); }

    std::string restoreFile_;
    bool yes_ = false;
    BackupOptions backup_;
    WorkbookGrid items_;
};

}  // namespace korslenta::cli
