/*
 * Searches the code and name columns of the item rows in one read-only walk, collecting whole-code
 * matches apart from the rest so that joining the two lists puts them first.
 */
#include "table/ItemSearch.h"

#include <algorithm>

namespace korslenta {

std::vector<ItemMatch> findItems(const ItemTable& table, QStringView text) {
    std::vector<ItemMatch> exact;
    std::vector<ItemMatch> others;
    if (text.isEmpty()) return others;
    // Rows without storage in either column hold nothing to find.
    const int lastStored = std::max(table.storedRows(kCodeColumn), table.storedRows(kNameColumn));
    const int end = std::min(table.rowCount(), lastStored);
    for (int row = table.fixedRows(); row < end; ++row) {
        const QString& code = table.textRef(kCodeColumn, row);
        // For the text "ab", code "AB" is exact and "ab1" goes to the others; the length check
        // spares a comparison that cannot succeed.
        if (code.size() == text.size() && code.compare(text, Qt::CaseInsensitive) == 0)
            exact.push_back({kCodeColumn, row});
        else if (code.contains(text, Qt::CaseInsensitive))
            others.push_back({kCodeColumn, row});
        else if (table.textRef(kNameColumn, row).contains(text, Qt::CaseInsensitive))
            others.push_back({kNameColumn, row});
    }
    exact.insert(exact.end(), others.begin(), others.end());
    return exact;
}

}  // namespace korslenta
