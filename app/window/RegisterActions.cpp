// The register commands: each hands the window's state to the core on a thread of its own; the
// core shows what the command has to say through the window's CommandUi.
#include <QLineEdit>

#include "app/window/MainWindow.h"
#include "app/window/unsaved/UnsavedWork.h"
#include "register/ConnectCommands.h"
#include "register/plu/DeleteAllPlu.h"
#include "register/plu/ReadPluTable.h"
#include "register/plu/WritePluTable.h"
#include "safety/Backup.h"

namespace korslenta {

namespace {

// The register took every row of the table and the table holds nothing the write left out (rows
// below the first empty code, columns beyond the register's), so closing now loses nothing.
bool holdsWholeTable(const WriteOutcome& write, const ItemTable& table) {
    if (write.failure.failed() || !write.tableFetched || write.stoppedBeforeChange ||
        write.cancelled || write.registerSilent || !write.cellsNotNumbers.isEmpty() ||
        write.batchesWritten != write.batches || write.recordsRefused > 0 ||
        write.unreadMismatched > 0 || !write.unconfirmed.isEmpty())
        return false;
    for (int col = 0; col < table.storedColumns(); ++col) {
        const int firstLeftOut = col < ItemTable::kDefaultColCount ? write.rowsWalked + 1 : 1;
        for (int row = firstLeftOut; row < table.storedRows(col); ++row)
            if (!table.textRef(col, row).isEmpty()) return false;
    }
    return true;
}

}  // namespace

// A connect that named the register, and a read that brought its table, put it first among the
// registers reached.
void MainWindow::connectToRegister() {
    const QString address = addressEdit_->text();
    bool named = false;
    runInBackground(TableUse::None, [&named](CommandContext& ctx) {
        const ConnectOutcome outcome = connectRegister(ctx);
        named = outcome.answered && !(outcome.model.isEmpty() && outcome.serial.isEmpty());
    });
    if (named) rememberRegister(address);
}

void MainWindow::readTable() {
    if (!mayReplaceUnsavedTable(QStringLiteral("Считать таблицу из РРО вместо них?"))) return;
    const QString address = addressEdit_->text();
    bool read = false;
    runInBackground(
        TableUse::Changes, [&read](CommandContext& ctx) { read = readPluTable(ctx).answered; },
        [&] {
            if (read) unsaved_->markClean();
        });
    if (read) rememberRegister(address);
}

void MainWindow::writeTable() {
    writeRows(false);
}

void MainWindow::writeChanges() {
    writeRows(true);
}

void MainWindow::writeRows(bool changedOnly) {
    WriteOutcome write;
    runInBackground(
        TableUse::Reads,
        [&](CommandContext& ctx) {
            // The window always keeps the register's table before it changes it.
            BackupRecord backup;
            const BeforeChange before =
                backupBeforeChange(ctx, {backupFolder(state_->startDir)}, backup);
            write = changedOnly ? writeChangedPluTable(ctx, before) : writePluTable(ctx, before);
        },
        [&] {
            if (holdsWholeTable(write, state_->table)) unsaved_->markClean();
        });
}

void MainWindow::deleteAll() {
    // Nothing of the table on the screen is sent, so nothing there says what would go: the
    // question names the register, and "Нет" is the answer Enter and Space give.
    if (!options_.ask(this,
                      QStringLiteral("Удалить все товары из %1? Перед удалением будет "
                                     "сохранена копия таблицы.")
                          .arg(registerName()),
                      kCaptionProgram))
        return;
    runInBackground(TableUse::None, [this](CommandContext& ctx) {
        BackupRecord backup;
        deleteAllPlu(ctx, backupBeforeChange(ctx, {backupFolder(state_->startDir)}, backup));
    });
}

void MainWindow::registerPc() {
    runInBackground(TableUse::None, [](CommandContext& ctx) { registerThisPc(ctx); });
}

void MainWindow::unregisterPc() {
    runInBackground(TableUse::None, [](CommandContext& ctx) { unregisterThisPc(ctx); });
}

}  // namespace korslenta
