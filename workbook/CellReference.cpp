/*
 * Writes A1-style cell names and reads them back, reporting a text that names no cell as an empty
 * optional instead of an exception. Both parseCellAddress overloads go through the parse template,
 * so UTF-8 and UTF-16 input follow the same rules.
 */
#include "workbook/CellReference.h"

#include <algorithm>

namespace korslenta {

namespace {

template <class Char>
std::optional<CellAddress> parse(std::basic_string_view<Char> name) {
    if (const size_t bang = name.rfind(Char('!')); bang != name.npos) name.remove_prefix(bang + 1);
    long long col = 0, row = 0;
    size_t i = 0;
    auto skipDollar = [&] {
        if (i < name.size() && name[i] == Char('$')) ++i;
    };
    skipDollar();
    const size_t lettersStart = i;
    for (; i < name.size(); ++i) {
        const auto ch = static_cast<char32_t>(name[i]);
        // Folds ASCII letters only; other characters pass through unchanged and end the run of
        // letters below.
        const char32_t upper = ch >= U'a' && ch <= U'z' ? ch - 32 : ch;
        if (upper < U'A' || upper > U'Z') break;
        col = col * 26 + (upper - U'A' + 1);
        // Tested after each letter, so a long run of letters cannot overflow col. "XFD" gives
        // 16384 and passes, "XFE" gives 16385 and is refused.
        if (col > kWorksheetCols) return std::nullopt;
    }
    const size_t lettersEnd = i;
    skipDollar();
    const size_t digitsStart = i;
    for (; i < name.size() && name[i] >= Char('0') && name[i] <= Char('9'); ++i) {
        row = row * 10 + (name[i] - Char('0'));
        if (row > kWorksheetRows) return std::nullopt;
    }
    if (lettersEnd == lettersStart || i == digitsStart || i != name.size() || row < 1)
        return std::nullopt;
    // At least one letter was read, so col is 1 or more here.
    return CellAddress{static_cast<int>(row - 1), static_cast<int>(col - 1)};
}

}  // namespace

QString columnName(int col) {
    // Bijective base 26: there is no zero digit, so "Z" is followed by "AA", not by "BA".
    QString letters;
    for (int n = col; n > 0; n = (n - 1) / 26) letters.append(QChar(u'A' + (n - 1) % 26));
    std::reverse(letters.begin(), letters.end());
    return letters;
}

QString cellName(int row, int col) {
    return columnName(col) + QString::number(row);
}

std::optional<CellAddress> parseCellAddress(std::string_view name) {
    return parse(name);
}

std::optional<CellAddress> parseCellAddress(QStringView name) {
    // Views the caller's text without copying it; the result keeps no reference to it.
    return parse(std::u16string_view(name.utf16(), size_t(name.size())));
}

}  // namespace korslenta
