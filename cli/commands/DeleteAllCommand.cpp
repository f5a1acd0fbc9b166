/*
 * Empties a register's table once --yes is given: prepare refuses the run without it, and runOn
 * then works on one address with its own session and result. The backup is a hook that
 * deleteAllPlu receives, and its record is reported whatever the outcome.
 */
#include "cli/commands/DeleteAllCommand.h"

#include "cli/JobLines.h"
#include "cli/SafetyReport.h"
#include "cli/Texts.h"
#include "register/plu/DeleteAllPlu.h"

namespace korslenta::cli {

DeleteAllCommand::DeleteAllCommand(CLI::App& app)
    : FleetCommand(app, "delete-all", text::kDeleteAll, text::kDeleteAllFooter),
      backup_(*command_, BackupOptions::Switch::canBeTurnedOff) {
    command_->add_flag("--yes", yes_, text::kDeleteAllYes);
}

std::optional<Stop> DeleteAllCommand::prepare(const QStringList&, const GlobalOptions&) {
    if (!yes_) return Stop{kExitUsage, ru(text::kDeleteAllNeedsYes)};
    return std::nullopt;
}

RegisterResult DeleteAllCommand::runOn(const QString& address, const JobEnvironment& env) const {
    RegisterSession s(address, env);
    RegisterResult r;
    BackupRecord backup;
    const DeleteAllOutcome deleted = deleteAllPlu(s.ctx, backupHook(s, env, backup));
    reportBackup(r, backup);
    // Nothing was deleted in this case, so the result must not say "завершено"; a connection
    // failure is added if there was one.
    if (deleted.stoppedBeforeChange) {
        if (deleted.failure.failed()) fail(r, noConnection(deleted.failure));
        return r;
    }
    if (!deleted.answered)
        fail(r, noConnection(deleted.failure));
    else
        r.output = address + ru(text::kDeleted);
    return r;
}

}  // namespace korslenta::cli
