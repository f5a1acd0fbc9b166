/*
 * Feeds cells to a builder one at a time and inspects the rectangular grid that finish gives back.
 * The first test mirrors each case in a map, so every position, filled or blank, is compared with
 * what was put there. The second drives the range towards the cell budget and checks that a
 * refused cell leaves the grid as it was.
 */
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "tests/workbook/QtPrinters.h"
#include "workbook/GridBuilder.h"
#include "workbook/WorkbookError.h"

namespace korslenta {
namespace {

using Cells = std::vector<std::pair<std::pair<int, int>, QString>>;

TEST(GridBuilder, CellsKeepTheirPlacesWhateverOrderTheRangeGrowsIn) {
    Cells staircase;  // each row one column wider than the one before, then back to the first
    for (int i = 0; i < 40; ++i) staircase.push_back({{i, i}, QString::number(i)});
    staircase.push_back({{2, 0}, QStringLiteral("back")});
    const struct {
        const char* what;
        Cells cells;
        int rows, cols;
    } cases[] = {
        {"nothing", {}, 0, 0},
        {"empty texts only", {{{5, 5}, QString()}}, 0, 0},
        {"staircase", staircase, 40, 40},
        {"a wide row after narrow ones, a lone cell far below",
         {{{0, 0}, "a"},
          {{0, 2}, "c"},
          {{1, 1}, "x"},
          {{2, 7}, "wide"},
          {{3, 0}, "d"},
          {{3, 1}, QString()},
          {{20, 0}, "far"}},
         21,
         8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GridBuilder builder;
        std::map<std::pair<int, int>, QString> expected;
        for (const auto& [at, text] : c.cells) {
            builder.put(at.first, at.second, text);
            // Empty texts are put like the others but do not stretch the range: a lone empty text
            // at 5,5 must leave a grid of 0 by 0.
            if (!text.isEmpty()) expected[at] = text;
        }
        const WorkbookGrid grid = builder.finish();
        ASSERT_EQ(grid.rows, c.rows);
        ASSERT_EQ(grid.cols, c.cols);
        ASSERT_EQ(grid.cells.size(), size_t(c.rows) * size_t(c.cols));
        for (int r = 0; r < grid.rows; ++r)
            for (int col = 0; col < grid.cols; ++col) {
                const auto found = expected.find({r, col});
                EXPECT_EQ(grid.at(r, col), found == expected.end() ? QString() : found->second)
                    << r << "," << col;
            }
    }
}

TEST(GridBuilder, RangeBeyondTheBudgetIsRefusedAtTheCellThatGoesPastIt) {
    GridBuilder builder;
    builder.put(0, 0, QStringLiteral("a"));
    // One column of a quarter of the budget fits. Column 4 would make five columns, 5/4 of the
    // budget, so it throws although row 0 already exists.
    builder.put(GridBuilder::kCellBudget / 4 - 1, 0, QStringLiteral("b"));
    EXPECT_THROW(builder.put(0, 4, QStringLiteral("c")), WorkbookError);
    EXPECT_THROW(builder.put(0, 16384, QStringLiteral("d")), WorkbookError);
    const WorkbookGrid grid = builder.finish();
    EXPECT_EQ(grid.rows, int(GridBuilder::kCellBudget / 4));
    EXPECT_EQ(grid.cols, 1);
}

}  // namespace
}  // namespace korslenta
