#pragma once

#include <QString>

#include "workbook/ValueText.h"
#include "workbook/WorkbookGrid.h"

namespace korslenta {

enum class WorkbookFormat { Xlsx, Ods, Xls, Csv };

// Tells the format by the content, whatever the file is called: a zip package is .xlsx/.xlsm
// or .ods (by its parts), an OLE2 compound file is a legacy .xls, anything else is read as
// delimited text. Throws on a zip package that is neither.
WorkbookFormat detectWorkbookFormat(const QByteArray& content);

// The used range from A1 of the first worksheet of the file, as texts. Reads the whole file
// before it returns and throws on any failure: unreadable or unknown file, a value that has no
// text (an error value such as #DIV/0!).
// The file is read in a child process, so a reader library that stops on a malformed file
// costs only this read.
WorkbookGrid readWorkbook(const QString& path);
WorkbookGrid readWorkbook(const QString& path, const ValueTextFormat& format);
// The same read in this process (for fuzzing, where the libraries' own failures are the point).
WorkbookGrid readWorkbookInProcess(const QString& path, const ValueTextFormat& format);

}  // namespace korslenta
