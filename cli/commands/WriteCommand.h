#pragma once

#include <string>

#include "cli/BackupOptions.h"
#include "cli/ListOptions.h"
#include "cli/commands/FleetCommand.h"
#include "workbook/WorkbookGrid.h"

namespace korslenta::cli {

// `write FILE [--changed] [--dry-run] [--verify] [--fill COLUMN=VALUE] [--columns LIST]`: the
// items of a workbook, CSV file, price list or tab-separated standard input into each register's
// PLU table, as the window's write sends them; with --changed only the items the register does
// not hold as they are.
class WriteCommand : public FleetCommand {
public:
    explicit WriteCommand(CLI::App& app);

private:
    std::optional<Stop> prepare(const QStringList& addresses,
                                const GlobalOptions& globals) override;
    RegisterResult runOn(const QString& address, const JobEnvironment& env) const override;
    bool showsProgress() const override { return true; }
    std::optional<BackupSettings> backupSettings() const override { return backup_.settings(); }

    RegisterResult write(const QString& address, const JobEnvironment& env) const;
    RegisterResult plan(const QString& address, const JobEnvironment& env) const;

    std::string inputFile_;
    bool changedOnly_ = false;
    bool dryRun_ = false;
    bool verify_ = false;
    BackupOptions backup_;
    ListOptions list_;
    WorkbookGrid items_;
};

}  // namespace korslenta::cli
