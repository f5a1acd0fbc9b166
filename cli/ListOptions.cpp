/*
 * Turns the command's column options into settings for reading a price list and tells the user how
 * the list was understood. The constructor only registers the options; their text is parsed when
 * read() calls options(), so a bad value is reported at that point and before the sheet is read.
 */
#include "cli/ListOptions.h"

#include <stdexcept>

#include "cli/PrintLine.h"
#include "cli/Texts.h"

namespace korslenta::cli {

namespace {

[[noreturn]] void refuse(const QString& reason) {
    throw std::invalid_argument(reason.toStdString());
}

}  // namespace

ListOptions::ListOptions(CLI::App& command) {
    command.add_option("--fill", fill_, text::kFill)->type_name(text::kLabelFill);
    command.add_option("--columns", columns_, text::kColumns)->type_name(text::kLabelColumns);
}

PriceListOptions ListOptions::options() const {
    PriceListOptions options;
    if (!columns_.empty()) {
        try {
            options.columns = parseColumnList(QString::fromStdString(columns_));
        } catch (const std::invalid_argument& e) {
            // The parser's message does not have to name the option, so it is put in front here.
            refuse(QStringLiteral("--columns ") + QString::fromUtf8(e.what()));
        }
    }
    for (const std::string& item : fill_) {
        const QString fill = QString::fromStdString(item);
        const std::optional<ColumnValue> pair = parseColumnValue(fill);
        if (!pair) refuse(ru(text::kFillNotAColumn).arg(fill));
        if (pair->column == kCodeColumn) refuse(ru(text::kFillCode));
        if (pair->value.isEmpty()) refuse(ru(text::kFillEmpty).arg(fill));
        // A second value for a column is refused rather than replacing the first. The message
        // names the part before the equals sign: "X=5" gives "X".
        if (options.fill[size_t(pair->column)])
            refuse(ru(text::kFillTwice).arg(fill.left(fill.indexOf(u'='))));
        options.fill[size_t(pair->column)] = pair->value;
    }
    return options;
}

PriceList ListOptions::read(WorkbookGrid sheet, const QString& file) const {
    PriceList list = readPriceList(std::move(sheet), options());
    // Only a mapped list is reported, and its skipped rows only if there are some. Both lines go
    // to standard error, which leaves standard output to the command's results.
    if (list.mapped) {
        printLine(stderr, ru(text::kFileNames).arg(file, mappingLine(list)));
        if (!list.skippedRows.empty())
            printLine(stderr, ru(text::kFileNames).arg(file, skippedRowsLine(list)));
    }
    return list;
}

}  // namespace korslenta::cli
