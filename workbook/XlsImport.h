#pragma once

#include <QString>

#include "workbook/ValueText.h"
#include "workbook/WorkbookGrid.h"

namespace korslenta {

// Reads the first worksheet of a legacy .xls (BIFF) workbook through freexl. Throws on failure.
WorkbookGrid readLegacyWorkbook(const QString& path, const ValueTextFormat& format);

}  // namespace korslenta
