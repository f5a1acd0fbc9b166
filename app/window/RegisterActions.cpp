// The register commands: each hands the window's state to the core on a thread of its own; the
// core shows what the command has to say through the window's CommandUi.
#include "app/window/MainWindow.h"
#include "register/ConnectCommands.h"
#include "register/plu/DeleteAllPlu.h"
#include "register/plu/ReadPluTable.h"
#include "register/plu/WritePluTable.h"
#include "safety/Backup.h"

namespace korslenta {

void MainWindow::connectToRegister() {
    runInBackground(TableUse::None, [](CommandContext& ctx) { connectRegister(ctx); });
}

void MainWindow::readTable() {
    runInBackground(TableUse::Changes, [](CommandContext& ctx) { readPluTable(ctx); });
}

void MainWindow::writeTable() {
    runInBackground(TableUse::Reads, [this](CommandContext& ctx) {
        // The window always keeps the register's table before it changes it.
        BackupRecord backup;
        writePluTable(ctx, backupBeforeChange(ctx, {backupFolder(state_->startDir)}, backup));
    });
}

void MainWindow::writeChanges() {
    runInBackground(TableUse::Reads, [this](CommandContext& ctx) {
        BackupRecord backup;
        writeChangedPluTable(ctx,
                             backupBeforeChange(ctx, {backupFolder(state_->startDir)}, backup));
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
