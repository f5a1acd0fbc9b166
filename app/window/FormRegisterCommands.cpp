// The register commands: each hands the window's state to the core, which shows what the
// command has to say through the window's CommandUi.
#include "app/window/TForm1.h"
#include "register/ConnectCommands.h"
#include "register/plu/PluCommands.h"
#include "safety/Backup.h"

void TForm1::подключитьClick() {
    runCommand([this] {
        korslenta::CommandContext ctx = context();
        korslenta::connectRegister(ctx);
    });
}

void TForm1::считатьClick() {
    runCommand([this] {
        korslenta::CommandContext ctx = context();
        const auto step = rememberTable();
        korslenta::readPluTable(ctx);
    });
}

void TForm1::ЗаписатьClick() {
    runCommand([this] {
        korslenta::CommandContext ctx = context();
        // The window always keeps the register's table before it changes it.
        korslenta::BackupRecord backup;
        korslenta::writePluTable(
            ctx, korslenta::backupBeforeChange(ctx, {korslenta::backupFolder(state().startDir)},
                                               backup));
    });
}

void TForm1::Button3Click() {
    runCommand([this] {
        korslenta::CommandContext ctx = context();
        korslenta::BackupRecord backup;
        korslenta::deleteAllPlu(ctx, korslenta::backupBeforeChange(
                                         ctx, {korslenta::backupFolder(state().startDir)}, backup));
    });
}

void TForm1::N15Click() {
    runCommand([this] {
        korslenta::CommandContext ctx = context();
        korslenta::registerThisPc(ctx);
    });
}

void TForm1::N16Click() {
    runCommand([this] {
        korslenta::CommandContext ctx = context();
        korslenta::unregisterThisPc(ctx);
    });
}
