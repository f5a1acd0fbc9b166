// Reads legacy .xls workbooks (Excel 97-2003, BIFF8): the first worksheet's cell values.
#pragma once

#include <string_view>

#include "workbook/ValueText.h"
#include "workbook/WorkbookGrid.h"

namespace korslenta {

// The first worksheet of a legacy Excel workbook (.xls, BIFF8 in an OLE2 compound file): numbers
// (dates and times by the cell's number format, 1900 or 1904 date system), shared strings of any
// length, booleans, and formulas by the result the file keeps (number, text, boolean). An error
// value fails the read. Throws WorkbookError.
WorkbookGrid readXls(std::string_view file, const ValueTextFormat& format);

}  // namespace korslenta
