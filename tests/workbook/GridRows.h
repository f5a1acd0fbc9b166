#pragma once

#include <QString>

#include <vector>

#include "workbook/ValueText.h"
#include "workbook/WorkbookGrid.h"

namespace korslenta {

using Rows = std::vector<std::vector<QString>>;

inline QString fixture(const char* name) {
    return QStringLiteral(KORSLENTA_WORKBOOK_FIXTURES "/") + QString::fromUtf8(name);
}

// A grid as rows of texts, for comparing with the rows a test expects.
inline Rows rowsOf(const WorkbookGrid& grid) {
    Rows rows(grid.rows, std::vector<QString>(grid.cols));
    for (int r = 0; r < grid.rows; ++r)
        for (int c = 0; c < grid.cols; ++c) rows[r][c] = grid.at(r, c);
    return rows;
}

// A decimal comma and the dates of a Russian locale, whatever the machine's locale.
inline ValueTextFormat russianStyle() {
    ValueTextFormat format;
    format.decimalSeparator = u',';
    format.shortDateFormat = QStringLiteral("dd.MM.yyyy");
    return format;
}

}  // namespace korslenta
