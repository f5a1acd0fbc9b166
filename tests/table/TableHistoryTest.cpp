#include <gtest/gtest.h>

#include "table/ClipboardText.h"
#include "table/TableHistory.h"

using korslenta::ItemTable;
using korslenta::TableHistory;
using korslenta::TableSnapshot;

namespace {

void fill(ItemTable& t) {
    korslenta::appendHeaders(t);
    t.setText(0, 1, "1");
    t.setText(1, 1, "Хлеб");
    t.setMarked(1, 1, true);
    t.setText(0, 2, "2");
    t.setMarked(5, 2, true);  // a mark on an empty cell is kept too
    // The row count is 15000, so this cell can only come back if a snapshot also covers cells
    // outside the counts.
    t.setText(3, 20000, "beyond the row count");
}

}  // namespace

TEST(TableHistory, UndoBringsBackTextsMarksAndCountsAfterEachKindOfChange) {
    struct Case {
        const char* name;
        void (*change)(ItemTable&);
    };
    const Case cases[] = {
        {"clear", [](ItemTable& t) { t.clearItemRows(); }},
        {"paste", [](ItemTable& t) { korslenta::pasteText(t, 0, 1, "9\tМолоко\n8\tСоль\n7"); }},
        {"read or import: new rows, counts changed",
         [](ItemTable& t) {
             t.clearItemRows();
             for (int r = 0; r < 300; ++r) t.append(0, QString::number(r));
             t.setRowCount(1);
             t.setColCount(12);
             t.setText(11, 0, "wide");
         }},
    };
    for (const Case& c : cases) {
        ItemTable t;
        fill(t);
        const TableSnapshot before = TableSnapshot::of(t);
        TableHistory history;
        {
            // The inner scope ends the Step before the history is read.
            TableHistory::Step step(history, t);
            c.change(t);
        }
        ASSERT_EQ(history.steps(), 1u) << c.name;
        t.setEditing(true);
        EXPECT_TRUE(history.undo(t)) << c.name;
        EXPECT_EQ(TableSnapshot::of(t), before) << c.name;
        EXPECT_EQ(t.text(1, 1), "Хлеб") << c.name;
        EXPECT_TRUE(t.marked(1, 1)) << c.name;
        EXPECT_TRUE(t.marked(5, 2)) << c.name;
        EXPECT_EQ(t.text(3, 20000), "beyond the row count") << c.name;
        // The import case wrote to column 11, where the table had nothing; undo must empty such
        // cells, not just refill the old ones.
        EXPECT_EQ(t.text(11, 0), "") << c.name;
        EXPECT_EQ(t.rowCount(), 15000) << c.name;
        EXPECT_EQ(t.colCount(), 8) << c.name;
        EXPECT_EQ(t.fixedRows(), 1) << c.name;
        EXPECT_TRUE(t.editing()) << c.name;  // the editing state is no part of the table's data
        EXPECT_FALSE(history.undo(t)) << c.name;
    }
}

TEST(TableHistory, StepsGoBackInOrderUpToTheLimit) {
    ItemTable t;
    TableHistory history(12);
    for (int i = 1; i <= 15; ++i) {
        TableHistory::Step step(history, t);
        t.setText(0, 1, QString::number(i));
    }
    EXPECT_EQ(history.steps(), 12u);
    for (int i = 14; i >= 3; --i) {
        ASSERT_TRUE(history.undo(t));
        EXPECT_EQ(t.text(0, 1), QString::number(i));
    }
    EXPECT_FALSE(history.undo(t));
    EXPECT_EQ(history.redoSteps(), 12u);
    ASSERT_TRUE(history.redo(t));
    EXPECT_EQ(t.text(0, 1), "4");

    // A new change forgets what could be done again; then the bytes are those of its one step.
    {
        TableHistory::Step step(history, t);
        t.setText(0, 1, "new");
    }
    EXPECT_EQ(history.redoSteps(), 0u);
    ASSERT_TRUE(history.undo(t));
    EXPECT_EQ(t.text(0, 1), "4");
    while (history.undo(t)) {
    }
    const std::size_t next = TableSnapshot::of(t).bytes();
    history.record(t);
    EXPECT_EQ(history.steps(), 1u);
    EXPECT_EQ(history.redoSteps(), 0u);
    history.compact();  // the table it holds is packed now
    EXPECT_EQ(history.bytes(), next);
}

// The user's edits of cells: each confirmed edit (its text, then the mark of Tab or Enter) is one
// step, between the table-wide ones, and costs bytes, not a table.
TEST(TableHistory, CellEditsAreStepsOfTheirOwnAndComeBack) {
    ItemTable t;
    korslenta::appendHeaders(t);
    TableHistory history;
    {
        TableHistory::Step step(history, t);
        korslenta::pasteText(t, 0, 1, "1\tХлеб\r\n");
    }
    const TableSnapshot pasted = TableSnapshot::of(t);
    const std::size_t tableBytes = history.bytes();

    // Plays one edit in the order the history relies on: recordCell comes before each change, so
    // the old content is still there to be kept. The pending edit links repeated typing in one
    // cell, and closeCellEdit ends the step. Two texts and a mark therefore make one step.
    const auto typeInto = [&](int col, int row, const QStringList& texts) {
        for (const QString& text : texts) {
            history.recordCell(t, col, row);
            t.setText(col, row, text);
            t.setPendingEdit(col, row);
        }
        history.recordCell(t, col, row);  // Enter: the mark joins the edit
        t.setMarked(col, row, true);
        t.setPendingEdit(-1, -1);
        history.closeCellEdit(t);
    };
    typeInto(1, 1, {"Хлеб р", "Хлеб ржаной"});
    typeInto(2, 1, {"12"});
    // One step for the paste and one for each of the two edited cells.
    EXPECT_EQ(history.steps(), 3u);
    EXPECT_LT(history.bytes() - tableBytes, 1024u);

    history.recordCell(t, 3, 1);  // an editor opened and closed without a change
    history.closeCellEdit(t);
    EXPECT_EQ(history.steps(), 3u);

    history.recordCell(t, 2, 1);  // typed again, not confirmed yet
    t.setText(2, 1, "13");
    t.setPendingEdit(2, 1);
    // An edit that was not closed can be undone as well. The undos then go back through "13", the
    // edit of column 2, the edit of column 1 and the paste.
    ASSERT_TRUE(history.undo(t));
    EXPECT_EQ(t.text(2, 1), "12");
    EXPECT_EQ(t.editedCol(), -1);  // the undone text is no edit waiting for its Enter
    ASSERT_TRUE(history.undo(t));
    EXPECT_EQ(t.text(2, 1), "");
    EXPECT_FALSE(t.marked(2, 1));
    EXPECT_EQ(t.text(1, 1), "Хлеб ржаной");
    ASSERT_TRUE(history.undo(t));
    EXPECT_EQ(TableSnapshot::of(t), pasted);
    ASSERT_TRUE(history.undo(t));
    EXPECT_EQ(t.text(0, 1), "");

    // Four steps were undone and three are redone: the paste and both confirmed edits. The
    // unconfirmed "13" stays as the redo step that the next edit discards.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(history.redo(t));
    EXPECT_EQ(t.text(0, 1), "1");
    EXPECT_EQ(t.text(1, 1), "Хлеб ржаной");
    EXPECT_TRUE(t.marked(1, 1));
    EXPECT_EQ(t.text(2, 1), "12");
    EXPECT_TRUE(t.marked(2, 1));
    typeInto(4, 1, {"5"});  // a new edit: the last step taken back is gone for good
    EXPECT_EQ(history.redoSteps(), 0u);
    EXPECT_FALSE(history.redo(t));
}

TEST(TableHistory, AChangeThatChangedNothingLeavesNoStep) {
    ItemTable t;
    fill(t);
    TableHistory history;
    { TableHistory::Step step(history, t); }
    {
        TableHistory::Step step(history, t);
        // Pasting an empty text writes no cell, so this Step ends with the table unchanged.
        korslenta::pasteText(t, 0, 1, "");
    }
    EXPECT_EQ(history.steps(), 0u);
}

TEST(TableHistory, ByteLimitDropsTheOldestButKeepsTheNewest) {
    ItemTable t;
    for (int r = 1; r < 15000; ++r) t.setText(1, r, QString(40, u'ж'));
    const std::size_t one = TableSnapshot::of(t).bytes();
    TableHistory history(16, one * 3 + one / 2);
    for (int i = 0; i < 5; ++i) {
        TableHistory::Step step(history, t);
        t.setText(0, 1, QString::number(i));
    }
    // The newest table counts once it is packed.
    EXPECT_EQ(history.steps(), 4u);
    history.compact();
    EXPECT_EQ(history.steps(), 3u);
    for (int i = 4; i >= 2; --i) {
        ASSERT_TRUE(history.undo(t));
        EXPECT_EQ(t.text(0, 1), QString::number(i - 1));
    }
    EXPECT_FALSE(history.undo(t));
    TableHistory tiny(16, 1);
    tiny.record(t);
    EXPECT_EQ(tiny.steps(), 1u);
}
