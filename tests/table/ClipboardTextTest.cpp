/*
 * Checks the text form in which table cells go to and come from the clipboard. Copying is tested
 * for its exact tabs and line ends. The paste tests fill some cells beforehand, paste at a given
 * column and row and compare single cells, so a cell that was emptied can be told from one that
 * was left alone. The last test joins both directions by pasting a copy back over a changed table.
 */
#include <gtest/gtest.h>

#include "table/ClipboardText.h"

using korslenta::copyText;
using korslenta::ItemTable;
using korslenta::pasteText;

TEST(ClipboardCopy, WritesTabSeparatedLinesEachEndedByCrLf) {
    ItemTable t;
    const QStringList rows[] = {{"1", "Хлеб", "12"}, {"2", "Молоко", "20"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) t.setText(c, r + 1, rows[r][c]);
    // The range is given as left, top, right, bottom, all inclusive: columns 0 to 2 of rows 1 and
    // 2.
    EXPECT_EQ(copyText(t, {0, 1, 2, 2}), "1\tХлеб\t12\r\n2\tМолоко\t20\r\n");
    // A single empty cell still yields its line end.
    EXPECT_EQ(copyText(t, {5, 7, 5, 7}), "\r\n");
}

TEST(ClipboardPaste, LineAndFieldRules) {
    struct Case {
        const char* name;
        QString text;
        int left, top;
        std::vector<std::tuple<int, int, QString>> expected;  // col, row, text
    };
    // The table starts with 8 columns and 15000 rows, so column 7 and row 14999 are the last that
    // a paste can reach; what falls beyond reads back as empty.
    const Case cases[] = {
        {"two lines at column 6", "a\tb\r\nc\r\n", 6, 3, {{6, 3, "a"}, {7, 3, "b"}, {6, 4, "c"}}},
        {"fields beyond the last column dropped",
         "0\t1\t2\t3\t4\t5\t6\t7\t8\t9\r\n",
         0,
         1,
         {{7, 1, "7"}, {8, 1, ""}}},
        {"empty line empties the cell", "\r\n", 0, 1, {{0, 1, ""}}},
        {"CR CR LF: a line then an empty line",
         "x\r\r\ny\r\n",
         0,
         1,
         {{0, 1, "x"}, {0, 2, ""}, {0, 3, "y"}}},
        {"text stops at the first NUL",
         QString("a\r\n") + QChar(0) + "b\r\n",
         0,
         1,
         {{0, 1, "a"}, {0, 2, "old"}}},
        {"paste at row 300", "p\r\nq\r\n", 0, 300, {{0, 300, "p"}, {0, 301, "q"}}},
        {"second line beyond the last row dropped",
         "p\r\nq\r\n",
         0,
         14999,
         {{0, 14999, "p"}, {0, 15000, ""}}},
    };
    for (const Case& c : cases) {
        ItemTable t;
        for (int r = 1; r <= 3; ++r) t.setText(0, r, "old");
        pasteText(t, c.left, c.top, c.text);
        for (const auto& [col, row, text] : c.expected) EXPECT_EQ(t.text(col, row), text) << c.name;
    }
}

// Text from LibreOffice, an editor or a terminal: LF line ends, or none after the last value.
TEST(ClipboardPaste, LineEnds) {
    struct Case {
        const char* name;
        QString text;
        QStringList column0;  // rows 1 to 4 afterwards
    };
    // In "a\r\n\nb\n\rc" the CR LF ends one line, while the lone LF after it and the LF CR pair
    // add an empty line each. The rows become a, empty, b, empty, and c lands in row 5, below
    // those compared.
    const Case cases[] = {
        {"CR LF", "a\r\nb\r\n", {"a", "b", "old", ""}},
        {"LF", "a\nb\n", {"a", "b", "old", ""}},
        {"LF, no final line end", "a\nb", {"a", "b", "old", ""}},
        {"CR LF, no final line end", "a\r\nb", {"a", "b", "old", ""}},
        {"a single value", "a", {"a", "old", "old", ""}},
        {"CR alone ends a line", "a\rb\r", {"a", "b", "old", ""}},
        {"mixed", "a\nb\r\nc\rd", {"a", "b", "c", "d"}},
        {"CR LF counts once, LF CR twice", "a\r\n\nb\n\rc", {"a", "", "b", ""}},
        {"empty lines empty cells", "\n\nz", {"", "", "z", ""}},
        {"nothing", "", {"old", "old", "old", ""}},
    };
    for (const Case& c : cases) {
        ItemTable t;
        for (int r = 1; r <= 3; ++r) t.setText(0, r, "old");
        pasteText(t, 0, 1, c.text);
        for (int r = 1; r <= 4; ++r)
            EXPECT_EQ(t.text(0, r), c.column0[r - 1]) << c.name << " row " << r;
    }
    ItemTable t;
    pasteText(t, 6, 2, "1\t2\n3\t4");
    EXPECT_EQ(t.text(7, 2), "2");
    EXPECT_EQ(t.text(6, 3), "3");
    EXPECT_EQ(t.text(7, 3), "4");
}

TEST(ClipboardPaste, KeepsMarksAndCountsAndRoundTripsACopy) {
    ItemTable t;
    t.setText(1, 1, "Хлеб");
    t.setMarked(1, 1, true);
    t.setText(2, 2, "12,5");
    // Copied before the next paste, so it still holds the old name, and pasting it at the same
    // corner must bring that back.
    const QString copied = copyText(t, {0, 1, 3, 2});
    pasteText(t, 1, 1, "Батон\r\n");
    EXPECT_EQ(t.text(1, 1), "Батон");
    EXPECT_TRUE(t.marked(1, 1));
    EXPECT_EQ(t.rowCount(), 15000);
    EXPECT_EQ(t.colCount(), 8);
    pasteText(t, 0, 1, copied);
    EXPECT_EQ(copyText(t, {0, 1, 3, 2}), copied);
}
