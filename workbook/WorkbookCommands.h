#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "core/CommandUi.h"
#include "core/Failure.h"
#include "workbook/PriceList.h"

namespace korslenta {

class ItemTable;

struct ExportOutcome {
    bool saved = false;
    Failure failure;  // why not
};

struct ImportOutcome {
    bool loaded = false;     // the table holds the workbook's rows now
    bool cancelled = false;  // the user left the table as it was when asked about the columns
    int rows = 0;     // item rows read (worksheet rows below the header row, when by position)
    Failure failure;  // why not; the table is as it was then
};

// Asked about a list not in the item table's layout (listMapping), with its sheet and the mapping
// its headers give: the options to read it by, or nothing to leave the table as it is.
using PriceListQuestion =
    std::function<std::optional<PriceListOptions>(const WorkbookGrid& sheet, const ColumnMapping&)>;

// Saves the table as a workbook named fileName, its worksheet named after the serial label.
// rowLimit > 0 saves only the table's first rowLimit rows (the header row and the items).
ExportOutcome saveWorkbook(CommandUi& ui, const ItemTable& table, const QString& fileName,
                           int rowLimit = 0);
// Fills the table from the workbook fileName, sorted by code (importGrid), a price list by its
// mapping (readPriceList), which the log names with the rows left out. Without ask, a list goes
// by the mapping its headers give. All or nothing.
ImportOutcome loadWorkbook(CommandUi& ui, ItemTable& table, const QString& fileName,
                           const PriceListQuestion& ask = {});

// The lines that tell how a price list was read: its mapping and the rows left out.
void logPriceList(CommandUi& ui, const PriceList& list);

// The failure of a workbook read or save as data, from what the workbook code threw.
Failure workbookFailure(const std::exception& error);

// Tells of a workbook that could not be read as loadWorkbook does: the cause in the log (with the
// errno's name) and the box "Файл не прочитан: …".
void reportUnreadWorkbook(CommandUi& ui, const Failure& failure);

}  // namespace korslenta
