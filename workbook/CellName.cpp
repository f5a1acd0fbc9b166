/*
 * Converts between sheet positions and A1-style names. CellName and ColumnName write a name from
 * numbers counted from 1. parseCellAddress reads one in a single pass, column letters before row
 * digits, and returns numbers counted from 0, so its result needs 1 added to each before it goes
 * back to CellName.
 */
#include "workbook/CellName.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace korslenta {

QString ColumnName(int col) {
    // Bijective base 26: there is no zero digit, so "Z" is followed by "AA", not by "BA".
    QString letters;
    // Letters come out last first, hence the reverse below. For 28, 27 % 26 gives B, then n
    // becomes 1 and gives A.
    for (int n = col; n > 0; n = (n - 1) / 26) letters.append(QChar(u'A' + (n - 1) % 26));
    std::reverse(letters.begin(), letters.end());
    return letters;
}

QString CellName(int row, int col) {
    return ColumnName(col) + QString::number(row);
}

CellAddress parseCellAddress(std::string_view name) {
    if (const size_t bang = name.rfind('!'); bang != std::string_view::npos)
        name.remove_prefix(bang + 1);
    long long col = 0, row = 0;
    size_t i = 0;
    auto skipDollar = [&] {
        if (i < name.size() && name[i] == '$') ++i;
    };
    skipDollar();
    const size_t lettersStart = i;
    for (; i < name.size() &&
           ((name[i] >= 'A' && name[i] <= 'Z') || (name[i] >= 'a' && name[i] <= 'z'));
         ++i) {
        col = col * 26 + ((name[i] | 0x20) - 'a' + 1);
        // Stopping leaves i on the offending letter, so the check below throws.
        if (col > kWorksheetCols) break;
    }
    const size_t lettersEnd = i;
    skipDollar();
    const size_t digitsStart = i;
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) {
        row = row * 10 + (name[i] - '0');
        if (row > kWorksheetRows) break;
    }
    if (lettersEnd == lettersStart || i == digitsStart || i != name.size() || col < 1 ||
        col > kWorksheetCols || row < 1 || row > kWorksheetRows)
        throw std::invalid_argument("not a cell name: " + std::string(name));
    return {static_cast<int>(row - 1), static_cast<int>(col - 1)};
}

}  // namespace korslenta
