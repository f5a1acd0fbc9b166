#include "cli/WriteItems.h"

#include "cli/Texts.h"
#include "register/plu/WritePluTable.h"
#include "table/ItemTable.h"
#include "workbook/GridImport.h"

namespace korslenta::cli {

std::optional<QString> nothingToWrite(const WorkbookGrid& items) {
    if (items.rows < 2) return ru(text::kNoItemRows);
    // With a code in every item row the walk starts at a row with a code, whatever the sort: no
    // import needed to know it.
    bool everyRowHasCode = true;
    for (int r = 1; r < items.rows && everyRowHasCode; ++r)
        everyRowHasCode = !items.at(r, 0).isEmpty();
    if (everyRowHasCode) return std::nullopt;
    ItemTable table;
    importGrid(table, items);
    if (rowsToWrite(table) > 0) return std::nullopt;
    // Rows without a code sort first, and the write stops at the first of them.
    for (int r = 1; r < items.rows; ++r)
        if (items.at(r, 0).isEmpty()) return ru(text::kRowWithoutCode).arg(r + 1);
    return ru(text::kNothingToWrite);
}

}  // namespace korslenta::cli
