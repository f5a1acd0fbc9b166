/*
 * Runs applyTypingRules on a new ItemTable for each case and checks both its result and what it
 * did to the table. A call takes the current column and row and one typed character. The result
 * says whether the character passes, whether and where the current cell moves, and whether editing
 * went off, while marks and the pending edit are read back from the table.
 */
#include <gtest/gtest.h>

#include "table/ItemTable.h"
#include "table/TypingRules.h"

using korslenta::applyTypingRules;
using korslenta::ItemTable;

TEST(TypingRules, ColumnFilter) {
    struct Case {
        int col;
        char16_t ch;
        bool passes;
    };
    const Case cases[] = {
        {2, u'5', true},  {2, u',', true},  {2, u'.', true},  {2, u'a', false}, {2, u'Ж', false},
        {2, u'-', false}, {2, u' ', false}, {2, 22, false},   {2, 8, true},     {2, 27, true},
        {0, u'9', true},  {7, u'é', false}, {1, u'{', false}, {1, u'"', false}, {1, u':', false},
        {1, u';', false}, {1, u'[', false}, {1, u']', false}, {1, u'}', false}, {1, u'Ж', true},
        {1, u' ', true},  {1, 22, true},    {1, u'-', true},
    };
    for (const Case& c : cases) {
        ItemTable t;
        EXPECT_EQ(applyTypingRules(t, c.col, 5, QChar(c.ch)).passes, c.passes)
            << c.col << " " << int(c.ch);
    }
}

TEST(TypingRules, EnterMarksThePendingEditAndMoves) {
    struct Case {
        int col, row;
        int toCol, toRow;
    };
    // Column 7 wraps to column 0 of the next row, but the last row, 14999, leads to column 1 of
    // row 1, not to column 0.
    const Case cases[] = {{3, 5, 4, 5}, {7, 5, 0, 6}, {7, 14999, 1, 1}};
    for (const Case& c : cases) {
        ItemTable t;
        t.setPendingEdit(c.col, c.row);
        const auto out = applyTypingRules(t, c.col, c.row, QChar(13));
        EXPECT_TRUE(out.passes);
        EXPECT_TRUE(out.moved);
        EXPECT_EQ(out.col, c.toCol);
        EXPECT_EQ(out.row, c.toRow);
        EXPECT_TRUE(t.marked(c.col, c.row));
        EXPECT_EQ(t.editedCol(), -1);
    }
}

TEST(TypingRules, TabMarksWithoutMovingAndNoPendingEditDoesNothing) {
    ItemTable t;
    // This must come before setPendingEdit: it shows that Enter moves only when an edit is
    // pending.
    EXPECT_FALSE(applyTypingRules(t, 2, 2, QChar(13)).moved);
    t.setPendingEdit(2, 2);
    const auto out = applyTypingRules(t, 4, 4, QChar(9));
    EXPECT_FALSE(out.moved);
    EXPECT_TRUE(t.marked(2, 2));  // the pending cell, not the current one
    EXPECT_FALSE(t.marked(4, 4));
}

TEST(TypingRules, EscSwitchesEditingOff) {
    ItemTable t;
    t.setEditing(true);
    EXPECT_TRUE(applyTypingRules(t, 1, 1, QChar(27)).editingOff);
    EXPECT_FALSE(t.editing());
}
