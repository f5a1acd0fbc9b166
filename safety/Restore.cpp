/*
 * Replaces a register's item table by running backup, delete-all, write and verify in turn, each
 * step recording its result in one RestoreOutcome. The steps run on a context whose UI passes
 * everything on except message boxes. Once the delete has been attempted, a failed delete or write
 * makes the code read the register's table back, and the closing text is then built from the
 * outcome alone.
 */
#include "safety/Restore.h"

#include "register/plu/FetchPluTable.h"

namespace korslenta {

namespace {

// The cause of a failed read is dropped: heldKnown stays false and itemsHeld keeps its 0, so the
// count means something only when heldKnown is true.
void readWhatIsHeld(CommandContext& ctx, RestoreOutcome& outcome) {
    Failure ignored;
    const std::optional<QString> held = fetchPluTable(ctx, ignored);
    outcome.heldKnown = held.has_value();
    if (held) outcome.itemsHeld = static_cast<int>(registerRecords(*held).size());
}

// The restore's steps say everything but their boxes: the restore closes with one summary of
// them all, made from their outcomes.
class StepsUi : public CommandUi {
public:
    explicit StepsUi(CommandUi& ui) : ui_(ui) {}

    void log(const QString& line) override { ui_.log(line); }
    bool keepsLog() const override { return ui_.keepsLog(); }
    void messageBox(const QString&, const QString&) override {}
    void detailedMessageBox(const QString&, const QString&, const QString&) override {}
    void setModelCaption(const QString& text) override { ui_.setModelCaption(text); }
    void setCounterCaption(const QString& text) override { ui_.setCounterCaption(text); }
    void setCounter(int value) override { ui_.setCounter(value); }
    void setSerialCaption(const QString& text) override { ui_.setSerialCaption(text); }
    QString serialCaption() const override { return ui_.serialCaption(); }
    QString address() const override { return ui_.address(); }
    void processEvents() override { ui_.processEvents(); }
    std::optional<Credentials> askCredentials(const QString& user) override {
        return ui_.askCredentials(user);
    }
    void credentialsAccepted(const Credentials& credentials) override {
        ui_.credentialsAccepted(credentials);
    }

private:
    CommandUi& ui_;
};

}  // namespace

RestoreOutcome restoreItems(CommandContext& outer, const BackupSettings& settings) {
    StepsUi steps(outer.ui);
    // Table and link are the caller's own; only the UI is swapped.
    CommandContext ctx{steps, outer.table, outer.link};
    RestoreOutcome outcome;
    // The hook holds ctx and outcome.backup by reference, so both must live through this call.
    // Given ctx rather than outer, it also has its error box muted, and the text remains in
    // outcome.backup.error.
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
    // Refused records do not skip the verify, but a single one keeps done false even with no
    // mismatches.
    outcome.done = outcome.verified.tableRead && outcome.verified.mismatches.isEmpty() &&
                   outcome.written.recordsRefused == 0;
    return outcome;
}

QString restoreStoppedText(const RestoreOutcome& restore, const QString& cause,
                           const QString& restoreFile) {
    if (restore.deleted.stoppedBeforeChange) return {};
    // Mirrors the early returns of restoreItems; a new stop there needs its condition here too.
    if (restore.deleteSent && restore.written.tableFetched && restore.written.requestsFailed == 0)
        return {};
    const QString held = restore.heldKnown
                             ? QStringLiteral("РРО хранит товаров: %1").arg(restore.itemsHeld)
                             : QStringLiteral("что хранит РРО, прочитать не удалось");
    // The four-argument arg() substitutes in one pass, so a "%1" inside a file name or cause stays
    // as it is.
    return QStringLiteral(
               "восстановление прервано (%1); %2; прежняя таблица РРО: %3; восстанавливаемые "
               "товары: %4")
        .arg(cause, held, restore.backup.file, restoreFile);
}

}  // namespace korslenta
