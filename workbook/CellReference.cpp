/*
 * Converts between A1-style names and cell positions. Names are built from counts starting at 1,
 * while parsing gives counts starting at 0. Both parsing overloads share one template, which makes
 * a single pass over letters and then digits and returns nothing at the first mismatch.
 */
#include "workbook/CellReference.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

namespace korslenta {

namespace {

template <class Char>
std::optional<CellAddress> parse(std::basic_string_view<Char> name) {
    // The last "!" is taken, so a sheet name may contain one itself.
    if (const size_t bang = name.rfind(Char('!')); bang != name.npos) name.remove_prefix(bang + 1);
    const Char* at = name.data();
    const Char* const end = at + name.size();
    if (at != end && *at == Char('$')) ++at;
    // A letter of either case as 1 to 26, anything else (a wide or negative character too) past
    // 26.
    const auto letter = [](Char ch) {
        return (static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<Char>>(ch)) | 0x20u) -
               std::uint32_t('a' - 1);
    };
    const Char* const lettersStart = at;
    std::uint32_t col = 0;
    // A letter value of 0 wraps round on the subtraction, so one comparison rejects both ends.
    for (std::uint32_t l; at != end && (l = letter(*at)) - 1 < 26; ++at) {
        col = col * 26 + l;
        // Checked at each letter, so a long run cannot overflow: "XFD" gives 16384 and passes,
        // "XFE" stops here.
        if (col > kWorksheetCols) return std::nullopt;
    }
    if (at == lettersStart) return std::nullopt;
    if (at != end && *at == Char('$')) ++at;
    const Char* const digitsStart = at;
    std::uint32_t row = 0;
    for (std::uint32_t d; at != end && (d = std::uint32_t(*at) - std::uint32_t('0')) < 10; ++at) {
        row = row * 10 + d;
        if (row > kWorksheetRows) return std::nullopt;
    }
    // Rejects "A", "A1:B2" and "A0".
    if (at == digitsStart || at != end || row < 1) return std::nullopt;
    return CellAddress{static_cast<int>(row - 1), static_cast<int>(col - 1)};
}

}  // namespace

QString columnName(int col) {
    // Bijective base 26: there is no zero digit, so "Z" is followed by "AA", not by "BA".
    QString letters;
    // For 28, 27 % 26 gives "B", then n = 1 gives "A"; reversed, "AB". Zero or less gives an empty
    // text.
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
    return parse(std::u16string_view(name.utf16(), size_t(name.size())));
}

}  // namespace korslenta
