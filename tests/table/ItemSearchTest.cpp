#include <gtest/gtest.h>

#include "table/ItemSearch.h"

using korslenta::findItems;
using korslenta::ItemMatch;
using korslenta::ItemTable;

TEST(ItemSearch, FindsCodesAndNamesInAnyCaseExactCodesFirst) {
    ItemTable t;
    korslenta::appendHeaders(t);
    const char* rows[][2] = {
        {"112", "Батон ХЛЕБНЫЙ"},  // row 1
        {"12", "Соль"},            // row 2
        {"7", "хлебцы ржаные"},    // row 3
        {"120", "Хлеб"},           // row 4
        {"", "Хлеб без кода"},     // row 5
    };
    for (int r = 0; r < 5; ++r) {
        t.setText(0, r + 1, QString::fromUtf8(rows[r][0]));
        t.setText(1, r + 1, QString::fromUtf8(rows[r][1]));
    }
    t.setText(1, 20000, "Хлеб beyond the row count");
    const struct {
        const char* text;
        std::vector<ItemMatch> found;
    } cases[] = {
        {"хлеб", {{1, 1}, {1, 3}, {1, 4}, {1, 5}}},
        {"12", {{0, 2}, {0, 1}, {0, 4}}},
        {"1", {{0, 1}, {0, 2}, {0, 4}}},
        {"ХЛЕБЦЫ Р", {{1, 3}}},
        {"7", {{0, 3}}},
        {"код", {{1, 5}}},  // the header row is not searched
        {"сыр", {}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findItems(t, QString::fromUtf8(c.text)), c.found) << c.text;
}
