#include "workbook/WorkbookCommands.h"

#include "workbook/GridImport.h"
#include "workbook/WorkbookReader.h"
#include "workbook/WorkbookWriter.h"

namespace korslenta {

namespace {

// Whatever went wrong, the workbook commands say the same thing; the cause is in the outcome.
void reportWorkbookFailure(CommandUi& ui) {
    ui.messageBox(QStringLiteral("Установите Microsoft Excel"), kCaptionError);
}

}  // namespace

Failure workbookFailure(const std::exception& error) {
    return {FailureCause::Other, 0, QString::fromUtf8(error.what())};
}

ExportOutcome saveWorkbook(CommandUi& ui, const ItemTable& table, const QString& fileName,
                           int rowLimit) {
    ExportOutcome outcome;
    try {
        ui.log(QStringLiteral("запись файла"));
        outcome.saved = SaveGridToWorkbook(table, ui.serialCaption(), fileName, rowLimit);
        if (outcome.saved)
            ui.messageBox(QStringLiteral("Данные записаны"), kCaptionProgram);
        else
            outcome.failure = {FailureCause::FileNotWritten, 0,
                               QStringLiteral("файл не записан: %1").arg(fileName)};
    } catch (const std::exception& error) {
        outcome.failure = workbookFailure(error);
        reportWorkbookFailure(ui);
    }
    return outcome;
}

ImportOutcome loadWorkbook(CommandUi& ui, ItemTable& table, const QString& fileName) {
    ImportOutcome outcome;
    try {
        ui.log(QStringLiteral("чтение файла"));
        const WorkbookGrid grid = readWorkbook(fileName);
        importGrid(table, grid);
        outcome.loaded = true;
        outcome.rows = grid.rows - 1;
        ui.messageBox(QStringLiteral("Данные считаны"), kCaptionProgram);
    } catch (const std::exception& error) {
        outcome.failure = workbookFailure(error);
        reportWorkbookFailure(ui);
    }
    return outcome;
}

}  // namespace korslenta
