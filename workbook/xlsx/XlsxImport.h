// Reads Office Open XML workbooks (.xlsx, .xlsm): the first worksheet's cell values.
#pragma once

#include <string_view>

#include "workbook/ValueText.h"
#include "workbook/WorkbookGrid.h"

namespace korslenta {

class ZipArchive;

// The first worksheet of an Office Open XML workbook (.xlsx, .xlsm), found through the package's
// relationships (absolute and relative targets), with every cell type a writer uses: numbers
// (dates and times by the cell's number format, 1900 or 1904 date system), shared and inline
// strings with their _xHHHH_ escapes (an empty shared-string value is an empty cell), booleans,
// ISO 8601 dates, date-times and times of day, and formulas by the result the file keeps. Throws
// WorkbookError.
WorkbookGrid readXlsx(const ZipArchive& package, const ValueTextFormat& format);

}  // namespace korslenta
