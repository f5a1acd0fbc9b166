#pragma once

#include <functional>

#include "workbook/WorkbookGrid.h"

namespace korslenta {

// Runs a workbook read in a child process and hands its grid back. The spreadsheet libraries
// stop the whole process on some malformed files (an assertion inside the reader); in a child
// that costs only the read, and the technician's table and program live on. An exception of the
// read comes back as std::runtime_error with the same message; a child that dies gives
// std::runtime_error too.
WorkbookGrid readInChildProcess(const std::function<WorkbookGrid()>& read);

}  // namespace korslenta
