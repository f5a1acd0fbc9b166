// Reads the XML spreadsheet of Excel 2002 and 2003 ("XML Spreadsheet 2003"), which web shops
// and accounting programs also write, often under the name .xls.
#pragma once

#include <string_view>

#include "workbook/ValueText.h"
#include "workbook/WorkbookGrid.h"

namespace korslenta {

// Whether the document's root element is an XML spreadsheet's Workbook (by namespace URI and
// local name, whatever the prefix). Reads no further than that element.
bool isSpreadsheetXml(std::string_view content);

// The first worksheet's cells: rows and cells placed by ss:Index where the file skips some, a
// cell merged across (ss:MergeAcross) holding its text in its first column, values by their
// ss:Type (String with its rich-text runs, Number, DateTime, Boolean; Error fails the read
// naming the cell). The encoding is the one the document declares (UTF-8 without a
// declaration). Throws WorkbookError.
WorkbookGrid readSpreadsheetXml(std::string_view content, const ValueTextFormat& format);

}  // namespace korslenta
