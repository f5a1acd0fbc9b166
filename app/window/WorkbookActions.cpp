// The workbook commands: the file dialog first; a cancelled dialog ends the command.
#include <QSettings>

#include <memory>

#include "app/window/MainWindow.h"
#include "app/window/dialogs/ColumnMappingDialog.h"
#include "workbook/WorkbookCommands.h"

namespace korslenta {

void MainWindow::openWorkbook() {
    runCommand([this] {
        const QString fileName = openDialog_.choose(this, state_->startDir);
        if (fileName.isEmpty()) return;
        const auto step = rememberTable();
        // A price list not in the table's layout asks how to read its columns, unless the user
        // kept an answer for its headers.
        const std::unique_ptr<QSettings> settings =
            options_.userSettingsFile.isEmpty()
                ? std::make_unique<QSettings>(QStringLiteral("korslenta"),
                                              QStringLiteral("korslenta"))
                : std::make_unique<QSettings>(options_.userSettingsFile, QSettings::IniFormat);
        loadWorkbook(ui(), state_->table, fileName,
                     [&](const WorkbookGrid& sheet, const ColumnMapping& found) {
                         return askPriceListColumns(this, ui(), *settings, sheet, found);
                     });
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
