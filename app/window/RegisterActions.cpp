// The register commands: each hands the window's state to the core, which shows what the
// command has to say through the window's CommandUi.
#include "app/window/MainWindow.h"
#include "register/ConnectCommands.h"
#include "register/plu/PluCommands.h"
#include "safety/Backup.h"

namespace korslenta {

void MainWindow::connectToRegister() {
    runCommand([this] {
        CommandContext ctx = context();
        connectRegister(ctx);
    });
}

void MainWindow::readTable() {
    runCommand([this] {
        CommandContext ctx = context();
        const auto step = rememberTable();
        readPluTable(ctx);
    });
}

void MainWindow::writeTable() {
    runCommand([this] {
        CommandContext ctx = context();
        // The window always keeps the register's table before it changes it.
        BackupRecord backup;
        writePluTable(ctx, backupBeforeChange(ctx, {backupFolder(state_->startDir)}, backup));
    });
}

void MainWindow::deleteAll() {
    runCommand([this] {
        CommandContext ctx = context();
        BackupRecord backup;
        deleteAllPlu(ctx, backupBeforeChange(ctx, {backupFolder(state_->startDir)}, backup));
    });
}

void MainWindow::registerPc() {
    runCommand([this] {
        CommandContext ctx = context();
        registerThisPc(ctx);
    });
}

void MainWindow::unregisterPc() {
    runCommand([this] {
        CommandContext ctx = context();
        unregisterThisPc(ctx);
    });
}

}  // namespace korslenta
