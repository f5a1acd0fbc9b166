/*
 * Reads a workbook or text file into a grid, lays it into an item table, and prints that as
 * tab-separated text or saves it by the output's suffix. Nothing here talks to a register. A grid
 * with nothing to write is reported but still converted, and the exit status keeps that result
 * unless a later step fails.
 */
#include "cli/ConvertCommand.h"

#include <QFileInfo>

#include <cstdio>

#include "cli/PrintLine.h"
#include "cli/RegisterJobs.h"
#include "cli/TextTable.h"
#include "table/ItemTable.h"
#include "workbook/GridImport.h"
#include "workbook/WorkbookReader.h"

namespace korslenta::cli {

namespace {

constexpr int kExitOk = 0;
constexpr int kExitNothingToWrite = 1;
// Also returned when the output's suffix is unknown or saving fails.
constexpr int kExitUnreadable = 2;

}  // namespace

ConvertCommand::ConvertCommand(CLI::App& app)
    : command_(app.add_subcommand(
          "convert",
          "Показать таблицу, которую даёт чтение FILE, или сохранить её в OUT; без РРО")) {
    // Options are bound to members, so run() must come after the command line is parsed.
    command_->add_option("file", input_, "Книга (.xlsx, .xlsm, .ods, .xls) или текст CSV/TSV")
        ->required();
    command_->add_option("-o,--output", output_,
                         "Сохранить в OUT вместо вывода текста с табуляциями: .tsv, .csv (UTF-8, "
                         "\";\") или .xlsx по расширению");
    command_->footer(
        "Примеры:\n  korslenta-cli convert items.xls\n  korslenta-cli convert items.xls -o "
        "items.xlsx");
}

int ConvertCommand::run() const {
    const QString input = QString::fromStdString(input_);
    WorkbookGrid grid;
    try {
        grid = readWorkbook(input);
    } catch (const std::exception& e) {
        printLine(
            stderr,
            QStringLiteral("%1: файл не прочитан: %2").arg(input, QString::fromUtf8(e.what())));
        return kExitUnreadable;
    }
    // The table is shown or saved all the same: the reason tells what a write would make of it.
    const std::optional<QString> nothing = nothingToWrite(grid);
    const int status = nothing ? kExitNothingToWrite : kExitOk;
    if (nothing) printLine(stderr, input + QStringLiteral(": ") + *nothing);
    // Row 0 is the header, so fewer than two rows hold no items. This returns before the output
    // name is looked at, and no file is created.
    if (grid.rows < 2) return status;
    ItemTable table;
    appendHeaders(table);
    importGrid(table, grid);
    // The header is left out of the count: a grid of 15 rows gives 14 items.
    const int items = grid.rows - 1;
    if (output_.empty()) {
        writeTsv(stdout, table, items);
        return status;
    }
    const QString output = QString::fromStdString(output_);
    // Lower-cased, so "ITEMS.XLSX" is accepted as well.
    const QString suffix = QFileInfo(output).suffix().toLower();
    if (suffix != u"tsv" && suffix != u"txt" && suffix != u"csv" && suffix != u"xlsx") {
        printLine(
            stderr,
            QStringLiteral("%1: вид файла не известен по имени: .tsv, .csv или .xlsx").arg(output));
        return kExitUnreadable;
    }
    try {
        // The semicolon matches the separator that the help text of -o promises for .csv.
        saveTableAs(table, items, output, QStringLiteral("PLU"), u';');
    } catch (const std::exception& e) {
        printLine(stderr, QString::fromUtf8(e.what()));
        return kExitUnreadable;
    }
    return status;
}

}  // namespace korslenta::cli
