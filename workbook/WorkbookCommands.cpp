/*
 * Runs the save and load commands for workbooks and turns every std::exception thrown on the way
 * into a message and a returned outcome. Loading goes from the file to a grid, through an optional
 * question about the columns, to a price list and then into the item table. Saving can fail by a
 * returned FileResult or by an exception, and both end in the same log line and box. Exceptions
 * become Failure values in workbookFailure, so callers get the cause as data as well.
 */
#include "workbook/WorkbookCommands.h"

#include <QDir>

#include <utility>

#include "core/FileErrors.h"
#include "workbook/GridImport.h"
#include "workbook/WorkbookError.h"
#include "workbook/WorkbookReader.h"
#include "workbook/write/WorkbookWriter.h"

namespace korslenta {

namespace {

const QString kNotWritten = QStringLiteral("Файл не записан");
const QString kNotRead = QStringLiteral("Файл не прочитан");

// The box of a failed workbook command names the cause in the user's words.
void reportWorkbookFailure(CommandUi& ui, const QString& what, const Failure& failure) {
    // The log line also carries the errno's name; the box shows the bare reason.
    ui.log(QStringLiteral("причина: ") + withSystemErrorName(failure.reason, failure.errorNumber));
    ui.messageBox(what + QStringLiteral(": ") + failure.reason, kCaptionError);
}

}  // namespace

Failure workbookFailure(const std::exception& error) {
    const QString reason = exceptionText(error);
    // Any other exception type becomes Other with no errno, since only WorkbookError carries a
    // kind and an error number.
    if (const auto* workbook = dynamic_cast<const WorkbookError*>(&error)) {
        // These two kinds blame one cell in a file that was otherwise readable; the remaining
        // kinds, NotFound included, count as an unreadable file.
        const bool cell = workbook->kind() == WorkbookError::Kind::ErrorValue ||
                          workbook->kind() == WorkbookError::Kind::NoCachedValue;
        return {cell ? FailureCause::CellErrorValue : FailureCause::FileUnreadable, 0, reason,
                workbook->errorNumber()};
    }
    return {FailureCause::Other, 0, reason};
}

void reportUnreadWorkbook(CommandUi& ui, const Failure& failure) {
    reportWorkbookFailure(ui, kNotRead, failure);
}

ExportOutcome saveWorkbook(CommandUi& ui, const ItemTable& table, const QString& fileName,
                           int rowLimit) {
    ExportOutcome outcome;
    try {
        ui.log(QStringLiteral("запись файла"));
        const FileResult saved = saveGridToWorkbook(table, ui.serialCaption(), fileName, rowLimit);
        outcome.saved = bool(saved);
        if (outcome.saved) {
            ui.messageBox(QStringLiteral("Данные записаны"), kCaptionProgram);
        } else {
            // The old file, if any, is as it was; a silent end would pass for a saved file.
            outcome.failure = {
                FailureCause::FileNotWritten, 0,
                QDir::toNativeSeparators(fileName) + QStringLiteral(": ") + saved.failure,
                saved.errorNumber};
            reportWorkbookFailure(ui, kNotWritten, outcome.failure);
        }
    } catch (const std::exception& error) {
        outcome.failure = workbookFailure(error);
        reportWorkbookFailure(ui, kNotWritten, outcome.failure);
    }
    return outcome;
}

void logPriceList(CommandUi& ui, const PriceList& list) {
    // A list read without a mapping leaves no lines in the log.
    if (!list.mapped) return;
    ui.log(mappingLine(list));
    if (!list.skippedRows.empty()) ui.log(skippedRowsLine(list));
}

ImportOutcome loadWorkbook(CommandUi& ui, ItemTable& table, const QString& fileName,
                           const PriceListQuestion& ask) {
    ImportOutcome outcome;
    try {
        ui.log(QStringLiteral("чтение файла"));
        WorkbookGrid sheet = readWorkbook(fileName);
        PriceListOptions options;
        // With no question to ask, or no mapping found in the sheet, the default options go to
        // readPriceList.
        if (ask)
            if (const std::optional<ColumnMapping> found = listMapping(sheet)) {
                std::optional<PriceListOptions> answer = ask(sheet, *found);
                // Returning before importGrid is what keeps the table unchanged; the outcome is
                // then neither loaded nor failed.
                if (!answer) {
                    ui.log(QStringLiteral("отменено пользователем: таблица не изменена"));
                    outcome.cancelled = true;
                    return outcome;
                }
                options = std::move(*answer);
            }
        PriceList list = readPriceList(std::move(sheet), options);
        // Taken before the items are moved away, and without the header row: a grid of 41 rows
        // gives 40.
        const int rows = list.items.rows - 1;
        importGrid(table, std::move(list.items));
        // list.items has been moved from by now, so the logged lines must not depend on it.
        logPriceList(ui, list);
        outcome.loaded = true;
        outcome.rows = rows;
        ui.messageBox(QStringLiteral("Данные считаны"), kCaptionProgram);
    } catch (const std::exception& error) {
        outcome.failure = workbookFailure(error);
        reportUnreadWorkbook(ui, outcome.failure);
    }
    return outcome;
}

}  // namespace korslenta
