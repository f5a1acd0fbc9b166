#include "cli/commands/ConvertCommand.h"

#include <QFileInfo>

#include <cstdio>
#include <stdexcept>
#include <utility>

#include "cli/PrintLine.h"
#include "cli/ProcessEnd.h"
#include "cli/TableFile.h"
#include "cli/TextTable.h"
#include "cli/Texts.h"
#include "cli/WriteItems.h"
#include "core/FileAccess.h"
#include "core/FileErrors.h"
#include "table/ItemTable.h"
#include "workbook/GridImport.h"
#include "workbook/WorkbookReader.h"

namespace korslenta::cli {

ConvertCommand::ConvertCommand(CLI::App& app)
    : Command(app, "convert", text::kConvert, text::kConvertFooter), list_(*command_) {
    command_->add_option("FILE", input_, text::kConvertFile)->required();
    command_->add_option("-o,--output", output_, text::kConvertOutput);
}

int ConvertCommand::run(const GlobalOptions&) {
    const QString input = QString::fromStdString(input_);
    WorkbookGrid sheet;
    try {
        sheet = readWorkbook(input);
    } catch (const std::exception& e) {
        printLine(stderr, ru(text::kFileUnreadable).arg(input, readFailureText(e)));
        return kExitUsage;
    }
    // The file's cells and the table they fill are the process's to the end.
    const KeptToProcessEnd<WorkbookGrid> kept;
    WorkbookGrid& grid = *kept;
    try {
        grid = list_.read(std::move(sheet), input).items;
    } catch (const std::invalid_argument& e) {
        printLine(stderr, ru(text::kFileNames).arg(input, QString::fromUtf8(e.what())));
        return kExitUsage;
    }
    // The table is shown or saved all the same: the reason tells what a write would make of it.
    const std::optional<QString> nothing = nothingToWrite(grid);
    const int status = nothing ? kExitRegisterFailed : kExitOk;
    if (nothing) printLine(stderr, input + QStringLiteral(": ") + *nothing);
    if (grid.rows < 2) return status;
    const int items = grid.rows - 1;
    const KeptToProcessEnd<ItemTable> filled;
    ItemTable& table = *filled;
    appendHeaders(table);
    importGrid(table, std::move(grid));
    if (output_.empty()) {
        const FileResult written =
            writeStandardOutput([&](QIODevice& out) { writeTsv(out, table, items); });
        if (!written) {
            printLine(stderr, ru(text::kStdoutNotWritten).arg(written.logText()));
            return kExitUsage;
        }
        return status;
    }
    const QString output = QString::fromStdString(output_);
    const QString suffix = QFileInfo(output).suffix().toLower();
    if (suffix != u"tsv" && suffix != u"txt" && suffix != u"csv" && suffix != u"xlsx") {
        printLine(stderr, ru(text::kConvertUnknownSuffix).arg(output));
        return kExitUsage;
    }
    try {
        saveTable(table, items, output, QStringLiteral("PLU"), u';');
    } catch (const std::exception& e) {
        printLine(stderr, exceptionText(e));
        return kExitUsage;
    }
    return status;
}

}  // namespace korslenta::cli
