// Reads delimited text (.csv, .tsv, .txt) as a worksheet of texts.
#pragma once

#include <string_view>

#include "workbook/WorkbookGrid.h"

namespace korslenta {

// Reads delimited text as spreadsheet programs save it: UTF-8 with or without a byte order
// mark, Windows-1251 when the bytes are not UTF-8, UTF-16 behind a byte order mark; fields
// separated by semicolons, commas or tabs (the one that splits the most consecutive lines into the
// same number of fields, so that a title line above the table does not decide it),
// RFC 4180 quotes, lines ended by LF or CR LF. Every field is kept as the text
// it is: a CSV file carries no types, and reading "0042" as the number 42 would lose the code.
// Throws WorkbookError on text that does not parse.
WorkbookGrid readDelimitedText(std::string_view content);

}  // namespace korslenta
