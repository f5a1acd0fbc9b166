#include <gtest/gtest.h>

#include "safety/WritePlan.h"
#include "table/ItemTable.h"

using namespace korslenta;

namespace {

void setRow(ItemTable& table, int row, const QStringList& cells) {
    for (int c = 0; c < cells.size(); ++c) table.setText(c, row, cells[c]);
}

const QString kRegister = QStringLiteral(
    R"([{"Code":1,"Name":"Хлеб","Price":12.5,"Dep":1,"Grp":1,"Tax":1,"Qty":0,"Flg":0},)"
    R"({"Code":2,"Name":"Молоко","Price":30,"Dep":1,"Grp":1,"Tax":1,"Qty":2.5,"Flg":0},)"
    R"({"Code":9,"Name":"Сыр","Price":100,"Dep":1,"Grp":1,"Tax":1,"Qty":0,"Flg":0}])");

}  // namespace

TEST(WritePlan, MixedTable) {
    ItemTable table;
    appendHeaders(table);
    // Held and the same as the register keeps it: numbers in the table's own forms.
    setRow(table, 1, {"1", "Хлеб", "12,5", "1", "1", "01", "0", "0"});
    setRow(table, 2, {"2", "Молоко", "31", "1", "1", "1", "2.5", "0"});  // price changes
    setRow(table, 3, {"5", "Кефир", "20", "1", "1", "1", "0", "0"});     // new
    // Row 4 has no code: the write stops there; rows 4 (its name) and 6 are not sent.
    setRow(table, 4, {"", "Без кода"});
    setRow(table, 6, {"7", "Чай", "50", "1", "1", "1", "0", "0"});

    const WritePlan plan = planWrite(table, kRegister);
    ASSERT_EQ(plan.items.size(), 3);
    EXPECT_EQ(plan.items[0].kind, PlannedKind::Unchanged);
    EXPECT_EQ(plan.items[1].kind, PlannedKind::Changed);
    ASSERT_EQ(plan.items[1].changes.size(), 1);
    EXPECT_EQ(plan.items[1].changes[0].column, 2);
    EXPECT_EQ(plan.items[1].changes[0].held, "30");
    EXPECT_EQ(plan.items[1].changes[0].sent, "31");
    EXPECT_EQ(plan.items[2].kind, PlannedKind::New);
    EXPECT_EQ(plan.items[2].code, "5");
    EXPECT_EQ(plan.heldOnly, QStringList{"9"});
    EXPECT_EQ(plan.firstRowWithoutCode, 4);
    EXPECT_EQ(plan.rowsNotSent, 2);
    EXPECT_EQ(plan.count(PlannedKind::New), 1);
}

TEST(WritePlan, CodesMatchAsTheWriteMatchesThemAndNumberCellsHoldingNoneAreListed) {
    // The write sends "01" as the number 1: the held 1 is updated, not added again.
    ItemTable table;
    appendHeaders(table);
    setRow(table, 1, {"01", "Хлеб", "12.5", "1", "1", "1", "0", "0"});
    setRow(table, 2, {"77", "Соль", "12 руб", "1", "", "1", "0", "0"});
    const WritePlan plan = planWrite(table, kRegister);
    ASSERT_EQ(plan.items.size(), 2);
    EXPECT_NE(plan.items[0].kind, PlannedKind::New);
    EXPECT_EQ(plan.heldOnly.size(), 2);
    EXPECT_EQ(plan.rowsNotSent, 0);
    EXPECT_EQ(plan.firstRowWithoutCode, 0);
    EXPECT_EQ(plan.cellsNotNumbersListed(),
              (QStringList{"строка 2, цена «12 руб»: не число", "строка 2, группа «»: не число"}));
}

TEST(WritePlan, ValuesComparedAsTheRegisterStoresThem) {
    struct Case {
        int column;
        QString sent;
        QString held;
        bool same;
    };
    const Case cases[] = {
        {2, "12,5", "12.5", true},
        {2, "12.50", "12.5", true},
        {3, "012", "12", true},
        {2, "12,6", "12.5", false},
        {6, "", "0", false},
        {2, "abc", "abc", true},
        {1, "Хлеб", "Хлеб", true},
        {1, "Хлеб ", "Хлеб", false},
        {1, "12", "12.0", false},
        // Trailing zeros as the register answers its numbers, with and without the comma rule.
        {2, "159.380", "159.38", true},
        {6, "1,000", "1", true},
        // Blanks around a number are not part of it; an empty cell is no number.
        {3, " 1", "1", true},
        {5, "1 ", "1", true},
        {2, "", "0", false},
        {2, " ", "0", false},
        // The register keeps an empty name as a single space; other blanks in a name count.
        {1, "", " ", true},
        {1, " ", "", false},
        {1, "", "", true},
        {1, "  ", " ", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sameValue(c.column, c.sent, c.held), c.same)
            << c.column << " " << c.sent.toStdString() << " " << c.held.toStdString();
}

TEST(WritePlan, ChangedOnlySendsWhatTheRegisterDoesNotHoldAsItIs) {
    const QString held =
        kRegister.chopped(1) +
        R"(,{"Code":3,"Name":" ","Price":4,"Dep":1,"Grp":1,"Tax":1,"Qty":0,"Flg":0}])";
    ItemTable table;
    appendHeaders(table);
    setRow(table, 1, {"1", "Хлеб", "12,50", "1", "1", "1", "0", "0"});  // held as it is
    setRow(table, 2, {"3", "", "4.0", "1", "1", "1", "0", "0"});        // empty name held as " "
    setRow(table, 3, {"9", "Сыр", "100", "1", "1", "1", "0", "0"});     // held, but code twice:
    setRow(table, 4, {"9", "Сыр", "110", "1", "1", "1", "0", "0"});     // both rows go
    setRow(table, 5, {"5", "Кефир", "20", "1", "1", "1", "0", "0"});    // new, twice
    setRow(table, 6, {"5", "Кефир 2", "20", "1", "1", "1", "0", "0"});
    setRow(table, 7, {"2", "Молоко", "30", "1", "1", "1", "2,6", "0"});  // quantity changes

    const WritePlan plan = planWrite(table, held);
    ASSERT_EQ(plan.items.size(), 7);
    const bool sent[] = {false, false, true, true, true, true, true};
    const bool repeated[] = {false, false, true, true, true, true, false};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(plan.items[i].sentWhenChangedOnly(), sent[i]) << "row " << i + 1;
        EXPECT_EQ(plan.items[i].codeRepeated, repeated[i]) << "row " << i + 1;
    }
    EXPECT_EQ(plan.items[2].kind, PlannedKind::Unchanged);
    EXPECT_EQ(plan.countSkippedWhenChangedOnly(), 2);
}
