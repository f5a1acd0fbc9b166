// The workbook commands: the file dialog first; a cancelled dialog ends the command.
#include "app/window/MainWindow.h"
#include "workbook/WorkbookCommands.h"

namespace korslenta {

void MainWindow::openWorkbook() {
    runCommand([this] {
        const QString fileName = openDialog_.choose(this, state_->startDir);
        if (fileName.isEmpty()) return;
        const auto step = rememberTable();
        loadWorkbook(ui(), state_->table, fileName);
    });
}

void MainWindow::saveWorkbook() {
    runCommand([this] {
        const QString fileName = saveDialog_.choose(this, state_->startDir);
        if (fileName.isEmpty()) return;
        korslenta::saveWorkbook(ui(), state_->table, fileName);
    });
}

}  // namespace korslenta
