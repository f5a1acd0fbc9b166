#include "cli/commands/RestoreCommand.h"

#include <stdexcept>

#include "cli/JobLines.h"
#include "cli/SafetyReport.h"
#include "cli/TableFile.h"
#include "cli/Texts.h"
#include "safety/Restore.h"
#include "table/ItemTable.h"
#include "workbook/GridImport.h"
#include "workbook/WorkbookReader.h"

namespace korslenta::cli {

// The base class is built first, so command_ already exists when backup_ adds its options to it.
RestoreCommand::RestoreCommand(CLI::App& app)
    : FleetCommand(app, "restore", text::kRestore, text::kRestoreFooter),
      backup_(*command_, BackupOptions::Switch::always) {
    command_->add_option(text::kBackupArgument, restoreFile_, text::kRestoreFile)->required();
    command_->add_flag("--yes", yes_, text::kRestoreYes);
}

std::optional<Stop> RestoreCommand::prepare(const QStringList&, const GlobalOptions&) {
    if (!yes_) return Stop{kExitUsage, ru(text::kRestoreNeedsYes)};
    const QString file = QString::fromStdString(restoreFile_);
    try {
        items_ = readWorkbook(file);
        ItemTable probe;
        try {
            importGrid(probe, items_);
        } catch (const std::invalid_argument&) {
        }
        if (probe.text(0, 1).isEmpty()) throw std::runtime_error(text::kNoItemsInFile);
    } catch (const std::exception& e) {
        return Stop{kExitUsage, ru(text::kRestoreRefused).arg(file, readFailureText(e))};
    }
    return std::nullopt;
}

RegisterResult RestoreCommand::runOn(const QString& address, const JobEnvironment& env) const {
    const QString restoreFile = QString::fromStdString(restoreFile_);
    RegisterSession s(address, env);
    importGrid(s.table, items_);
    RegisterResult r;
    r.address = address;
    // The table held now is kept whatever the options say: a restore always has a way back.
    const BackupSettings settings = env.backup.value_or(BackupSettings{backupFolder(QString())});
    const RestoreOutcome restore = restoreItems(s.ctx, settings);
    reportBackup(r, restore.backup);
    // A stop here comes before the deletion; it can lack a failure, and then only the backup
    // report explains it.
    if (restore.deleted.stoppedBeforeChange) {
        if (restore.deleted.failure.failed()) fail(r, noConnection(restore.deleted.failure));
        return r;
    }
    // If the deletion was never sent, its own failure is the cause; otherwise the write's failure
    // is.
    const Failure& cause = !restore.deleteSent ? restore.deleted.failure : restore.written.failure;
    if (const QString stopped = restoreStoppedText(restore, noConnection(cause), restoreFile);
        !stopped.isEmpty()) {
        fail(r, stopped);
        // -1 stands for an unknown count, so a script can tell it from 0, a register known to be
        // empty.
        r.json[QStringLiteral("itemsHeld")] = restore.heldKnown ? restore.itemsHeld : -1;
        return r;
    }
    // Refused records do not end the job: the rows sent and the verify result are still reported.
    if (restore.written.recordsRefused > 0)
        fail(r, ru(text::kRecordsRefused).arg(restore.written.recordsRefused) +
                    restore.written.summary);
    r.output = address + ru(text::kRestored).arg(restore.written.rowsSent).arg(restoreFile);
    r.json[QStringLiteral("rows")] = restore.written.rowsSent;
    reportVerify(r, restore.verified);
    return r;
}

}  // namespace korslenta::cli
