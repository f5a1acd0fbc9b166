#pragma once

#include <CLI/CLI.hpp>

#include <optional>

#include "safety/Backup.h"

namespace korslenta::cli {

// The backup options of a command that changes a register: --keep N, and --no-backup where the
// command may go without one.
class BackupOptions {
public:
    enum class Switch { canBeTurnedOff, always };

    BackupOptions(CLI::App& command, Switch backupSwitch);

    // The current folder's backups (or KORSLENTA_BACKUP_DIR); nothing with --no-backup.
    std::optional<BackupSettings> settings() const;

private:
    bool noBackup_ = false;
    int keep_ = 0;
};

}  // namespace korslenta::cli
