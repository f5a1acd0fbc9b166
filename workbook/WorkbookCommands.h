#pragma once

#include <QString>

#include "core/CommandUi.h"
#include "core/Failure.h"

namespace korslenta {

class ItemTable;

struct ExportOutcome {
    bool saved = false;
    Failure failure;  // why not
};

struct ImportOutcome {
    bool loaded = false;  // the table holds the workbook's rows now
    int rows = 0;         // worksheet rows below the header row
    Failure failure;      // why not; the table is as it was then
};

// Saves the table as a workbook named fileName, its worksheet named after the serial label.
// rowLimit > 0 saves only the table's first rowLimit rows (the header row and the items).
ExportOutcome saveWorkbook(CommandUi& ui, const ItemTable& table, const QString& fileName,
                           int rowLimit = 0);
// Fills the table from the workbook fileName, sorted by code (importGrid). All or nothing.
ImportOutcome loadWorkbook(CommandUi& ui, ItemTable& table, const QString& fileName);

// The failure of a workbook read or save as data, from what the workbook code threw.
Failure workbookFailure(const std::exception& error);

}  // namespace korslenta
