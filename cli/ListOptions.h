#pragma once

#include <CLI/CLI.hpp>

#include <QString>

#include <string>
#include <vector>

#include "workbook/PriceList.h"

namespace korslenta::cli {

// The options of a command that reads items from a file that may be a price list in another
// program's layout: --fill COLUMN=VALUE for a column the list lacks (repeatable) and --columns
// naming where the list keeps the columns.
class ListOptions {
public:
    explicit ListOptions(CLI::App& command);

    // The items of a read sheet under these options (readPriceList); the mapping and the rows
    // left out of a mapped list go to standard error, named after the file. Throws
    // std::invalid_argument with a Russian sentence for an option it cannot take.
    PriceList read(WorkbookGrid sheet, const QString& file) const;

private:
    PriceListOptions options() const;

    std::vector<std::string> fill_;
    std::string columns_;
};

}  // namespace korslenta::cli
