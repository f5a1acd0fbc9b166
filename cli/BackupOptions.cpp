/*
 * Registers the backup options on a command and turns the parsed values into settings. The parser
 * writes into this object's members, so it must stay in place until parsing is done, and
 * settings() is meaningful only afterwards.
 */
#include "cli/BackupOptions.h"

#include <QDir>

#include "cli/RussianParser.h"
#include "cli/Texts.h"

namespace korslenta::cli {

BackupOptions::BackupOptions(CLI::App& command, Switch backupSwitch) {
    if (backupSwitch == Switch::canBeTurnedOff)
        command.add_flag("--no-backup", noBackup_, text::kNoBackup);
    command.add_option("--keep", keep_, text::kKeep)->check(positiveNumber());
}

std::optional<BackupSettings> BackupOptions::settings() const {
    if (noBackup_) return std::nullopt;
    return BackupSettings{backupFolder(QDir::currentPath()), keep_};
}

}  // namespace korslenta::cli
