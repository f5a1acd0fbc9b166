// Writes the item table as an .xlsx workbook, replacing the file in one step.
#pragma once

#include <QString>

#include "core/FileAccess.h"

namespace korslenta {

class ItemTable;

// Throws std::invalid_argument when a worksheet could not bear the name: empty, longer than 31
// characters, holding one of []:*?/\ or starting or ending with an apostrophe.
void checkSheetName(const QString& sheetName);

// Writes the table as an .xlsx workbook of one worksheet named sheetName: sheet row r + 1,
// column c + 1 holds the text of the cell at row r, column c, for rows 0 .. rowCount - 1 (or
// 0 .. rowLimit - 1 when rowLimit is positive and smaller) and columns 0 .. colCount - 1; every
// value is a text, also one that looks like a number or a formula.
//
// Throws, before anything is written, on a sheet name the format refuses and on a cell text
// the format cannot hold. Returns a failed result, with its cause, when the save itself fails
// (missing folder, no write permission, full disk): the workbook is written to a temporary file
// beside fileName and renamed over it only when complete, so a failed save leaves an existing
// file as it was.
FileResult saveGridToWorkbook(const ItemTable& table, const QString& sheetName,
                              const QString& fileName, int rowLimit = 0);

}  // namespace korslenta
