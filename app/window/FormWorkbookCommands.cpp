// The workbook commands: the file dialog first; a cancelled dialog ends the command.
#include "app/window/TForm1.h"
#include "workbook/WorkbookCommands.h"

void TForm1::N4Click() {
    runCommand([this] {
        const QString fileName = dlgOpen1.choose(this, state().startDir);
        if (fileName.isEmpty()) return;
        const auto step = rememberTable();
        korslenta::loadWorkbook(ui(), state().table, fileName);
    });
}

void TForm1::N5Click() {
    runCommand([this] {
        const QString fileName = dlgSave1.choose(this, state().startDir);
        if (fileName.isEmpty()) return;
        korslenta::saveWorkbook(ui(), state().table, fileName);
    });
}
