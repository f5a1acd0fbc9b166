// The register commands: each hands the window's state to the core on a thread of its own; the
// core shows what the command has to say through the window's CommandUi.
#include <QLineEdit>

#include "app/window/MainWindow.h"
#include "register/ConnectCommands.h"
#include "register/plu/DeleteAllPlu.h"
#include "register/plu/ReadPluTable.h"
#include "register/plu/WritePluTable.h"
#include "safety/Backup.h"

namespace korslenta {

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
    const QString address = addressEdit_->text();
    bool read = false;
    runInBackground(TableUse::Changes,
                    [&read](CommandContext& ctx) { read = readPluTable(ctx).answered; });
    if (read) rememberRegister(address);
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
