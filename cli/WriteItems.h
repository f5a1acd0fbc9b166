#pragma once

#include <QString>

#include <optional>

#include "workbook/WorkbookGrid.h"

namespace korslenta::cli {

// Why a write of these items would send nothing (no item rows, or the first item row after the
// import's sort has no code, where the write's walk stops); nothing when it would send something.
// The write refuses such a file; convert shows it and says the same.
std::optional<QString> nothingToWrite(const WorkbookGrid& items);

}  // namespace korslenta::cli
