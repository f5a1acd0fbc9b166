#pragma once

#include <QByteArray>
#include <QString>

#include "workbook/ValueText.h"
#include "workbook/WorkbookError.h"
#include "workbook/WorkbookGrid.h"

namespace korslenta {

// The used range from A1 of the first worksheet of the file, as texts, the format found from the
// content (detectWorkbookFormat). Reads the whole file before it returns and throws
// WorkbookError on any failure, with the reason in Russian: no such file, an empty file, not a
// workbook (and what it is, when that is known), a damaged or too large one, a cell holding an
// error value such as #DIV/0!. Everything runs in this process: the readers are our own code over
// zlib and libxml2, which report every fault as an exception.
WorkbookGrid readWorkbook(const QString& path);
WorkbookGrid readWorkbook(const QString& path, const ValueTextFormat& format);
// The same for a file's bytes already in memory.
WorkbookGrid readWorkbookContent(const QByteArray& content, const ValueTextFormat& format);

}  // namespace korslenta
