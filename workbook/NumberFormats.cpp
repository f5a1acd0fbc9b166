/*
 * Decides from a number format's id or its code whether the cells using it show dates or times.
 */
#include "workbook/NumberFormats.h"

namespace korslenta {

bool isBuiltinDateFormat(unsigned id) {
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58);
}

// Walks the code once and returns at the first date or time letter that counts, so "dd.mm.yyyy"
// ends at its first d, while 0" d" and \d0 reach the end and give false.
bool isDateFormatCode(std::string_view code) {
    bool quoted = false;
    for (size_t i = 0; i < code.size(); ++i) {
        const char ch = code[i];
        if (ch == '"') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (ch == '\\' || ch == '_' || ch == '*') {
            ++i;  // the next character is shown as it is (or is padding)
        } else if (ch == '[') {
            const size_t end = code.find(']', i);
            if (end == std::string_view::npos) return false;
            // [h], [mm], [ss] are elapsed times; [Red], [$-419] and the like are not.
            const std::string_view inside = code.substr(i + 1, end - i - 1);
            if (!inside.empty() && (inside[0] == 'h' || inside[0] == 'H' || inside[0] == 'm' ||
                                    inside[0] == 'M' || inside[0] == 's' || inside[0] == 'S'))
                return true;
            // The loop's own ++i steps past the bracket, so in "[$-419]d mmm" the scan goes on at
            // the d and returns true.
            i = end;
        } else {
            switch (ch) {
                case 'd':
                case 'D':
                case 'm':
                case 'M':
                case 'y':
                case 'Y':
                case 'h':
                case 'H':
                case 's':
                case 'S':
                    return true;
                default:
                    break;
            }
        }
    }
    return false;
}

}  // namespace korslenta
