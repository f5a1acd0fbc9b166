#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "table/ItemTable.h"

using korslenta::ItemTable;

namespace {

ItemTable& withHeaders(ItemTable& t) {
    korslenta::appendHeaders(t);
    return t;
}

}  // namespace

// Rows 0 to 4 of the column are filled, so the value goes to row 5. The empty text is stored as
// one space.
TEST(ItemTableAppend, StoresEmptyTextAsBlankInFirstEmptyRow) {
    ItemTable t;
    for (int r = 0; r < 5; ++r) t.setText(2, r, "x");
    EXPECT_EQ(t.append(2, ""), 5);
    EXPECT_EQ(t.text(2, 5), " ");
}

TEST(ItemTableAppend, AfterClearingItemRowsStartsBelowHeader) {
    ItemTable t;
    withHeaders(t);
    EXPECT_EQ(t.text(0, 0), "код");
    EXPECT_EQ(t.text(7, 0), "признак");
    t.setText(0, 1, "12");
    t.clearItemRows();
    EXPECT_EQ(t.append(0, "5"), 1);
    EXPECT_EQ(t.append(0, "6"), 2);
}

TEST(ItemTableAppend, FullColumnGivesMinusOneAndChangesNothing) {
    ItemTable t;
    t.setRowCount(4);
    for (int r = 0; r < 4; ++r) EXPECT_EQ(t.append(0, QString::number(r)), r);
    EXPECT_EQ(t.append(0, "lost"), -1);
    // Row 4 lies just past the count of 4, so this shows that the refused value was not written
    // there either.
    EXPECT_EQ(t.text(0, 4), "");
    // A cell beyond the count is not examined, even when it is empty.
    t.setRowCount(5);
    EXPECT_EQ(t.append(0, "now"), 4);
}

// Append looks for the first empty cell from the top, not for the end of the data. With rows 0 to
// 3 filled and row 2 emptied, "gap" takes row 2 and "next" goes on at row 4.
TEST(ItemTableAppend, FillsAGapAboveFilledRowsFirst) {
    ItemTable t;
    for (int r = 0; r < 4; ++r) t.append(3, "v");
    t.setText(3, 2, "");
    EXPECT_EQ(t.append(3, "gap"), 2);
    EXPECT_EQ(t.append(3, "next"), 4);
    // A gap made by an exchange or a cleared row is found too.
    t.exchange(3, 1, 10);
    EXPECT_EQ(t.append(3, "a"), 1);
    t.clearRow(0);
    EXPECT_EQ(t.append(3, "b"), 0);
}

TEST(ItemTableAppend, KeepsTheMarkOfTheCellWritten) {
    ItemTable t;
    t.setMarked(0, 0, true);
    EXPECT_EQ(t.append(0, "a"), 0);
    EXPECT_TRUE(t.marked(0, 0));
}

// A list taken whole lands where appendAll puts its texts; a column it would not land in so
// refuses it and stays as it was.
TEST(ItemTableAppend, TakenTextsLandAsAppendedOnesOrNotAtAll) {
    struct Case {
        const char* what;
        std::function<void(ItemTable&)> prepare;
        bool taken;
    };
    const Case cases[] = {
        {"headers alone", [](ItemTable&) {}, true},
        {"rows cleared after a read",
         [](ItemTable& t) {
             for (int r = 1; r < 40; ++r) t.setText(1, r, "old");
             t.setMarked(1, 7, true);
             t.clearItemRows();
         },
         true},
        {"a text beyond the row count",
         [](ItemTable& t) {
             t.setText(1, 30, "kept");
             t.setRowCount(20);
         },
         false},
        {"a marked empty cell", [](ItemTable& t) { t.setMarked(1, 2, true); }, false},
        {"more texts than rows", [](ItemTable& t) { t.setRowCount(3); }, false},
        {"no header", [](ItemTable& t) { t.setText(1, 0, ""); }, false},
    };
    for (const Case& c : cases) {
        ItemTable taking, appending;
        for (ItemTable* t : {&taking, &appending}) {
            withHeaders(*t);
            c.prepare(*t);
        }
        QStringList texts{"a", "", "c"};
        QStringList appended = texts;
        const bool taken = taking.takeItemTexts(1, texts);
        EXPECT_EQ(taken, c.taken) << c.what;
        if (taken) {
            EXPECT_TRUE(texts.isEmpty()) << c.what;
            appending.appendAll(1, appended);
        }
        for (int r = 0; r < std::max(taking.storedRows(1), appending.storedRows(1)); ++r) {
            EXPECT_EQ(taking.text(1, r), appending.text(1, r)) << c.what << " row " << r;
            EXPECT_EQ(taking.marked(1, r), appending.marked(1, r)) << c.what << " row " << r;
        }
        EXPECT_EQ(taking.append(1, "next"), appending.append(1, "next")) << c.what;
    }
}

TEST(ItemTableClear, KeepsHeadersAndPendingEditRemovesMarks) {
    ItemTable t;
    withHeaders(t);
    t.setText(1, 3, "Хлеб");
    t.setMarked(1, 3, true);
    t.setMarked(9, 20, true);  // beyond the column count: cleared as well
    t.setPendingEdit(1, 3);
    t.setEditing(true);
    t.clearItemRows();
    EXPECT_EQ(t.text(1, 0), "название");
    EXPECT_EQ(t.text(1, 3), "");
    EXPECT_FALSE(t.marked(1, 3));
    EXPECT_FALSE(t.marked(9, 20));
    EXPECT_EQ(t.editedCol(), 1);
    EXPECT_EQ(t.editedRow(), 3);
    EXPECT_TRUE(t.editing());
}

TEST(ItemTableCounts, CellsSurviveShrinkingAndRowOneTurnsHeaderIntoOrdinaryRow) {
    ItemTable t;
    t.setText(0, 500, "500");
    t.setText(0, 2, "2");
    t.setRowCount(10);
    EXPECT_EQ(t.fixedRows(), 1);
    t.setRowCount(15000);
    EXPECT_EQ(t.text(0, 500), "500");
    // Shrinking to one row leaves no room for a header above items, so the fixed row is given up,
    // and growing again does not restore it.
    t.setRowCount(1);
    EXPECT_EQ(t.fixedRows(), 0);
    t.setRowCount(15000);
    EXPECT_EQ(t.fixedRows(), 0);
    EXPECT_EQ(t.text(0, 2), "2");
    // A negative count is raised to 1.
    t.setRowCount(-5);
    EXPECT_EQ(t.rowCount(), 1);
}

TEST(ItemTableExchange, CarriesTextAndMark) {
    ItemTable t;
    t.setText(4, 2, "a");
    t.setMarked(4, 2, true);
    t.setText(4, 9, "b");
    t.exchange(4, 2, 9);
    EXPECT_EQ(t.text(4, 9), "a");
    EXPECT_TRUE(t.marked(4, 9));
    EXPECT_EQ(t.text(4, 2), "b");
    EXPECT_FALSE(t.marked(4, 2));
}

TEST(ItemTableSignals, BulkUpdateSendsOneResetInsteadOfCellSignals) {
    ItemTable t;
    int cells = 0, resets = 0;
    QObject::connect(&t, &ItemTable::cellChanged, [&] { ++cells; });
    QObject::connect(&t, &ItemTable::reset, [&] { ++resets; });
    t.setText(0, 1, "x");
    EXPECT_EQ(cells, 1);
    {
        // While this object lives the 100 appends send no cell signals. The counts are compared
        // after its scope has ended, when the single reset must have arrived.
        ItemTable::BulkUpdate bulk(t);
        for (int i = 0; i < 100; ++i) t.append(1, "v");
    }
    EXPECT_EQ(cells, 1);
    EXPECT_EQ(resets, 1);
}

// A table's contents taken as a value: the window keeps one as the table last read or saved and
// the command's own table starts from one, so they must stay as taken whatever the table does
// next, and compare by what the cells hold, not by how they are stored.
TEST(ItemTableContents, StayAsTakenAndCompareByWhatTheCellsHold) {
    ItemTable t;
    withHeaders(t);
    for (int r = 1; r <= 3; ++r) t.setText(0, r, QString::number(r));
    t.setMarked(1, 2, true);
    const ItemTable::Contents taken = t.contents();
    EXPECT_TRUE(t.contents().sameAs(taken));

    t.setText(0, 2, "20");
    EXPECT_FALSE(t.contents().sameAs(taken));
    t.setText(0, 2, "2");  // the same texts again in a list of its own
    EXPECT_TRUE(t.contents().sameAs(taken));

    t.setMarked(1, 2, false);
    EXPECT_FALSE(t.contents().sameAs(taken));
    t.setMarked(1, 2, true);

    // Storage alone: an empty cell far down and a column that holds only empty cells.
    t.setText(3, 9000, "x");
    t.setText(3, 9000, QString());
    t.setText(20, 5, "y");
    t.setText(20, 5, QString());
    EXPECT_TRUE(t.contents().sameAs(taken));

    t.setRowCount(100);
    EXPECT_FALSE(t.contents().sameAs(taken));

    ItemTable other;
    other.setContents(taken);
    EXPECT_EQ(other.text(0, 2), "2");
    EXPECT_TRUE(other.marked(1, 2));
    EXPECT_EQ(other.rowCount(), ItemTable::kDefaultRowCount);
    EXPECT_EQ(other.append(0, "4"), 4);  // the append goes on below the texts taken
    EXPECT_EQ(t.text(0, 4), "");         // and the table they came from does not see it
}

TEST(ItemTableClear, ClearingRowsLeavesCellsBelowTheCountAndSharedContentsAlone) {
    ItemTable t;
    withHeaders(t);
    t.setRowCount(5);
    t.setText(1, 3, "a");
    t.setText(1, 7, "below the count");
    t.setText(2, 3, "b");
    t.setMarked(2, 0, true);
    const ItemTable::Contents before = t.contents();
    t.clearItemRows();
    EXPECT_EQ(t.text(1, 3), "");
    EXPECT_EQ(t.text(2, 3), "");
    EXPECT_EQ(t.text(1, 7), "below the count");
    EXPECT_EQ(t.text(2, 0), "цена");
    EXPECT_TRUE(t.marked(2, 0));
    EXPECT_EQ(t.append(2, "c"), 1);

    ItemTable kept;
    kept.setContents(before);
    EXPECT_EQ(kept.text(1, 3), "a");
    EXPECT_EQ(kept.text(2, 3), "b");
}

// Two reads of one register's full table hold equal texts in lists of their own: every cell is
// compared.
TEST(ItemTableContents, FullTablesReadTwiceCompareCellByCell) {
    const auto read = [](ItemTable& t, const QString& last) {
        withHeaders(t);
        for (int c = 0; c < 8; ++c) {
            QStringList texts;
            for (int r = 1; r < 15000; ++r) texts.append(QString::number(r * 8 + c));
            if (c == 6) texts.back() = last;
            t.takeItemTexts(c, texts);
        }
    };
    ItemTable first;
    ItemTable again;
    ItemTable changed;
    read(first, QStringLiteral("7"));
    read(again, QStringLiteral("7"));
    read(changed, QStringLiteral("8"));
    EXPECT_TRUE(first.contents().sameAs(again.contents()));
    EXPECT_FALSE(first.contents().sameAs(changed.contents()));
    changed.setText(6, 14999, QStringLiteral("7"));
    EXPECT_TRUE(changed.contents().sameAs(first.contents()));
}
