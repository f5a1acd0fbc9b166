#include "safety/Restore.h"

#include "register/plu/FetchPluTable.h"

namespace korslenta {

namespace {

void readWhatIsHeld(CommandContext& ctx, RestoreOutcome& outcome) {
    Failure ignored;
    const std::optional<QString> held = fetchPluTable(ctx, ignored);
    outcome.heldKnown = held.has_value();
    if (held) outcome.itemsHeld = static_cast<int>(registerRecords(*held).size());
}

}  // namespace

RestoreOutcome restoreItems(CommandContext& ctx, const BackupSettings& settings) {
    RestoreOutcome outcome;
    outcome.deleted = deleteAllPlu(ctx, backupBeforeChange(ctx, settings, outcome.backup));
    if (outcome.deleted.stoppedBeforeChange) return outcome;
    outcome.deleteSent = outcome.deleted.answered;
    if (!outcome.deleteSent) {
        // The PUT may or may not have been carried out: only the register can say.
        readWhatIsHeld(ctx, outcome);
        return outcome;
    }
    outcome.written = writePluTable(ctx);
    if (!outcome.written.tableFetched || outcome.written.requestsFailed > 0) {
        readWhatIsHeld(ctx, outcome);
        return outcome;
    }
    outcome.verified = verifyWrite(ctx);
    outcome.done = outcome.verified.tableRead && outcome.verified.mismatches.isEmpty() &&
                   outcome.written.recordsRefused == 0;
    return outcome;
}

QString restoreStoppedText(const RestoreOutcome& restore, const QString& cause,
                           const QString& restoreFile) {
    if (restore.deleted.stoppedBeforeChange) return {};
    if (restore.deleteSent && restore.written.tableFetched && restore.written.requestsFailed == 0)
        return {};
    const QString held = restore.heldKnown
                             ? QStringLiteral("РРО хранит товаров: %1").arg(restore.itemsHeld)
                             : QStringLiteral("что хранит РРО, прочитать не удалось");
    return QStringLiteral(
               "восстановление прервано (%1); %2; прежняя таблица РРО: %3; восстанавливаемые "
               "товары: %4")
        .arg(cause, held, restore.backup.file, restoreFile);
}

}  // namespace korslenta
