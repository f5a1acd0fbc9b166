#pragma once

#include <string_view>

namespace korslenta {

enum class WorkbookFormat { Xlsx, Ods, Xls, SpreadsheetXml, Html, Csv };

// Tells the format by the content, whatever the file is called: a zip package is .xlsx/.xlsm by
// its content types and .ods by its mimetype entry; an OLE2 compound file is a legacy .xls (whose
// reader tells BIFF8 from older and encrypted books); markup is Excel's XML spreadsheet when its
// root says so and a web page otherwise (whose reader refuses a page without a table); other
// text is delimited text. Throws
// WorkbookError with the reason for everything else: an empty file, an encrypted .ods, a bare
// Excel 2.x-4.0 stream, a zip package that is no workbook, a picture or document of a known kind,
// other binary data.
WorkbookFormat detectWorkbookFormat(std::string_view content);

}  // namespace korslenta
