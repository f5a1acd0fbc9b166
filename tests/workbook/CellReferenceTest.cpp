/*
 * Checks that cell naming and cell parsing agree at the edges of the letter scheme and of the
 * sheet. The first test sends each row and column through both functions; the second covers looser
 * spellings and refusals.
 */
#include <gtest/gtest.h>

#include <optional>

#include "tests/workbook/QtPrinters.h"
#include "workbook/CellReference.h"

namespace korslenta {
namespace {

TEST(CellReference, NamesColumnsPastZWithTwoAndThreeLetters) {
    const struct {
        int row, col;
        const char* name;
    } cases[] = {{1, 1, "A1"},
                 {15000, 8, "H15000"},
                 {1, 26, "Z1"},
                 {2, 27, "AA2"},
                 {3, 28, "AB3"},
                 {1, 30, "AD1"},
                 {1, 52, "AZ1"},
                 {1, 53, "BA1"},
                 {1, 702, "ZZ1"},
                 {1, 703, "AAA1"},
                 {1048576, 16384, "XFD1048576"}};
    for (const auto& c : cases) {
        EXPECT_EQ(cellName(c.row, c.col), QString::fromLatin1(c.name)) << c.name;
        const std::optional<CellAddress> address = parseCellAddress(c.name);
        ASSERT_TRUE(address) << c.name;
        // Names are made from one-based numbers but addresses are zero-based: AA2 comes from row
        // 2, column 27 and parses to row 1, column 26.
        EXPECT_EQ(address->row, c.row - 1) << c.name;
        EXPECT_EQ(address->col, c.col - 1) << c.name;
    }
}

TEST(CellReference, ParsingRefusesWhatNamesNoCell) {
    EXPECT_EQ(parseCellAddress("Лист1!$B$3")->row, 2);
    EXPECT_EQ(parseCellAddress(u"xfd1048576")->col, kWorksheetCols - 1);
    // XFE1 and A1048577 lie one column and one row past the last cell, XFD1048576.
    for (const char* bad : {"", "A", "12", "A0", "1A", "XFE1", "A1048577", "A1:B2", "A-1"})
        EXPECT_FALSE(parseCellAddress(bad)) << bad;
}

}  // namespace
}  // namespace korslenta
