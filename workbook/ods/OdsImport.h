// Reads OpenDocument spreadsheets (.ods): the first table's cell values.
#pragma once

#include "workbook/ValueText.h"
#include "workbook/WorkbookGrid.h"

namespace korslenta {

class ZipArchive;

// The first table of an OpenDocument spreadsheet (.ods): every office:value-type (float,
// percentage, currency, date, time, boolean, string), cell text with its spaces, tabs and line
// breaks, several paragraphs of a cell joined by line breaks, repeated rows and cells (empty
// repeats are counted, never stored) and covered cells. Formulas give the value the file keeps;
// an error result fails the read. Throws WorkbookError.
WorkbookGrid readOds(const ZipArchive& package, const ValueTextFormat& format);

}  // namespace korslenta
