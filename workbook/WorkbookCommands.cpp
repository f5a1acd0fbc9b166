#include "workbook/WorkbookCommands.h"

#include "table/ItemTable.h"
#include "table/ShellSort.h"
#include "workbook/GridImport.h"
#include "workbook/WorkbookWriter.h"

namespace korslenta {

namespace {

// Whatever went wrong, the workbook commands say the same thing; the cause is not shown.
void reportWorkbookFailure(CommandUi& ui) {
    ui.messageBox(QStringLiteral("Установите Microsoft Excel"), kCaptionError);
}

}  // namespace

void N5Click(CommandUi& ui, const ItemTable& table, const QString& fileName) {
    try {
        ui.log(QStringLiteral("запись файла"));
        if (SaveGridToWorkbook(table, ui.serialCaption(), fileName))
            ui.messageBox(QStringLiteral("Данные записаны"), kCaptionProgram);
    } catch (...) {
        reportWorkbookFailure(ui);
    }
}

void N4Click(CommandUi& ui, ItemTable& table, const QString& fileName) {
    try {
        ui.log(QStringLiteral("чтение файла"));
        {
            ItemTable::BulkUpdate bulk(table);
            if (LoadGridFromWorkbook(table, fileName)) {
                ShellSortC(table, 0, 1, table.rowCount() - 3);
                table.setRowCount(ItemTable::kDefaultRowCount);
            }
        }
        ui.messageBox(QStringLiteral("Данные считаны"), kCaptionProgram);
    } catch (...) {
        reportWorkbookFailure(ui);
    }
}

}  // namespace korslenta
