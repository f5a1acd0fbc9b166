#pragma once

#include <string_view>

#include "workbook/ValueText.h"
#include "workbook/WorkbookGrid.h"

namespace korslenta {

enum class ZipSpreadsheetKind { Xlsx, Ods };

// Reads the first worksheet of an .xlsx/.xlsm or .ods file held whole in memory through liborcus's
// import interfaces. Throws on any failure, an error value included.
WorkbookGrid readZipSpreadsheet(std::string_view content, ZipSpreadsheetKind kind,
                                const ValueTextFormat& format);

}  // namespace korslenta
