/*
 * Checks cell names in both directions: building one from a row and column counted from 1, and
 * parsing it back into an address counted from 0.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/workbook/QtPrinters.h"
#include "workbook/CellName.h"

namespace korslenta {
namespace {

TEST(CellName, NamesColumnsPastZWithTwoAndThreeLetters) {
    // The cases sit where the number of letters changes: 26 + 26 * 26 = 702 is ZZ, so 703 is AAA.
    // XFD1048576 is the last cell accepted.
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
        EXPECT_EQ(CellName(c.row, c.col), QString::fromLatin1(c.name)) << c.name;
        const CellAddress address = parseCellAddress(c.name);
        EXPECT_EQ(address.row, c.row - 1) << c.name;
        EXPECT_EQ(address.col, c.col - 1) << c.name;
    }
}

TEST(CellName, ParsingRefusesWhatNamesNoCell) {
    // A sheet name and dollar signs are passed over; row 3 comes back as 2.
    EXPECT_EQ(parseCellAddress("Лист1!$B$3").row, 2);
    // XFE1 and A1048577 are each one past the limit.
    for (const char* bad : {"", "A", "12", "A0", "1A", "XFE1", "A1048577", "A1:B2"})
        EXPECT_THROW(parseCellAddress(bad), std::invalid_argument) << bad;
}

}  // namespace
}  // namespace korslenta
