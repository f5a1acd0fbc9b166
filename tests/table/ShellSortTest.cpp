/*
 * Tests the numeric row sort and the key it compares. Fixed tables cover number order, short
 * ranges, equal keys, texts that are no numbers, and marks. A random test then runs the sort
 * beside a plain cell-by-cell version and demands identical tables. The order of equal keys is
 * part of the expected result, so a stable sort, or one with other gaps, would fail here.
 */
#include <gtest/gtest.h>

#include <random>

#include "table/ItemTable.h"
#include "table/ShellSort.h"

using korslenta::ItemTable;
using korslenta::sortKey;
using korslenta::sortRowsByNumber;

namespace {

QStringList column(const ItemTable& t, int col, int from, int to) {
    QStringList out;
    for (int r = from; r <= to; ++r) out << t.text(col, r);
    return out;
}

void fill(ItemTable& t, int col, const QStringList& values, int from = 1) {
    for (int i = 0; i < values.size(); ++i) t.setText(col, from + i, values[i]);
}

// The procedure step by step on the table itself: reads both keys at every comparison and
// exchanges cell by cell. The fast sort must leave exactly the same table.
void referenceSort(ItemTable& t, int col, int start, int end, QChar sep) {
    // This is the last offset in the range, not the number of rows, which is why the loop below
    // runs to i <= n. Rows 1 to 5 give n = 4 and the gaps 2 and 1.
    const int n = end - start;
    if (n < 1) return;
    for (int g = std::max(n / 2, 1); g > 0; g /= 2)
        for (int i = g; i <= n; ++i)
            for (int j = i - g; j >= 0; j -= g) {
                // Only a strictly greater key moves down; equal keys stop the inner loop where
                // they are.
                if (!(sortKey(t.text(col, start + j), sep) >
                      sortKey(t.text(col, start + j + g), sep)))
                    break;
                for (int c = 0; c < t.colCount(); ++c) t.exchange(c, start + j, start + j + g);
            }
}

}  // namespace

TEST(SortKey, ReadsDecimalNumbersAndGivesZeroForAnythingElse) {
    struct Case {
        const char16_t* text;
        char16_t sep;
        long double key;
    };
    // The separator decides what is a number: "12.5" is 12.5 with a point but 0 with a comma. An
    // exponent too large to represent also gives 0, not infinity.
    const Case cases[] = {
        {u"100", u',', 100},
        {u"  -5 ", u',', -5},
        {u"+7", u',', 7},
        {u"12,5", u',', 12.5L},
        {u"12.5", u',', 0},
        {u"12.5", u'.', 12.5L},
        {u"1e3", u'.', 1000},
        {u"2E-1", u'.', 0.2L},
        {u"1e", u'.', 0},
        {u"A1", u'.', 0},
        {u"", u'.', 0},
        {u" ", u'.', 0},
        {u"1 000", u'.', 0},
        {u"1e99999", u'.', 0},
        {u"-", u'.', 0},
        {u"\t1", u'.', 0},
        {u"9999999999999999999", u'.', 9999999999999999999.0L},
        {u"999999999999999999", u'.', 999999999999999999.0L},
        {u"000123", u'.', 123},
        {u"0", u',', 0},
        {u" 42 ", u',', 42},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sortKey(QString::fromUtf16(c.text), QChar(c.sep)), c.key)
            << QString::fromUtf16(c.text).toStdString();
    // 19-digit codes one apart stay apart.
    EXPECT_LT(sortKey("9999999999999999998", '.'), sortKey("9999999999999999999", '.'));
}

TEST(ShellSort, OrdersByNumberNotText) {
    ItemTable t;
    fill(t, 0, {"100", "9", "10"});
    sortRowsByNumber(t, 0, 1, 3, '.');
    EXPECT_EQ(column(t, 0, 1, 3), (QStringList{"9", "10", "100"}));

    ItemTable two;
    fill(two, 0, {"20", "3"});
    sortRowsByNumber(two, 0, 1, 2, '.');
    EXPECT_EQ(column(two, 0, 1, 2), (QStringList{"3", "20"}));
}

TEST(ShellSort, ShortOrReversedRangeChangesNothing) {
    ItemTable t;
    fill(t, 0, {"5", "1"});
    sortRowsByNumber(t, 0, 1, 1, '.');
    sortRowsByNumber(t, 0, 2, 1, '.');
    EXPECT_EQ(column(t, 0, 1, 2), (QStringList{"5", "1"}));
}

// With gap 2, C passes A and then E passes A, giving C B E D A. With gap 1, E passes B and A
// passes D, giving C E B A D. B thus ends above A although both have key 5 and A came first.
TEST(ShellSort, EqualKeysComeOutInTheProceduresOrder) {
    ItemTable t;
    fill(t, 0, {"5", "5", "1", "7", "1"});
    fill(t, 1, {"A", "B", "C", "D", "E"});
    sortRowsByNumber(t, 0, 1, 5, '.');
    EXPECT_EQ(column(t, 1, 1, 5), (QStringList{"C", "E", "B", "A", "D"}));
}

TEST(ShellSort, NonNumbersSortAsZeroBetweenNegativeAndPositive) {
    ItemTable t;
    fill(t, 0, {"1", "A1", "-5", "", " "});
    sortRowsByNumber(t, 0, 1, 5, '.');
    // Three of the values have key 0, so only the two ends are compared.
    const QStringList out = column(t, 0, 1, 5);
    EXPECT_EQ(out.front(), "-5");
    EXPECT_EQ(out.back(), "1");
}

TEST(ShellSort, MovesMarksAndOnlyColumnsWithinTheCount) {
    ItemTable t;
    korslenta::appendHeaders(t);
    fill(t, 0, {"2", "1"});
    fill(t, 1, {"b", "a"});
    fill(t, 9, {"stay2", "stay1"});
    t.setMarked(1, 1, true);
    // Column 9 now lies outside the count and must stay as it was while columns 0 and 1 change
    // rows.
    t.setColCount(5);
    sortRowsByNumber(t, 0, 1, 2, '.');
    EXPECT_EQ(column(t, 1, 1, 2), (QStringList{"a", "b"}));
    EXPECT_TRUE(t.marked(1, 2));
    EXPECT_FALSE(t.marked(1, 1));
    EXPECT_EQ(column(t, 9, 1, 2), (QStringList{"stay2", "stay1"}));
    EXPECT_EQ(t.text(0, 0), "код");
}

TEST(ShellSort, MatchesTheStepByStepProcedureOnRandomTables) {
    // A fixed seed makes each run use the same tables, so a failure can be repeated.
    std::mt19937 rng(42);
    for (int size : {2, 3, 4, 17, 300, 2000}) {
        ItemTable fast, slow;
        // The range is about a third of the row count, which forces many equal keys. For 300 rows
        // it is -3 to 102, or 106 values. The codes -3 and -2 become a text and an empty cell,
        // both with key 0 like a real "0".
        std::uniform_int_distribution<int> code(-3, size / 3 + 2);
        for (int r = 1; r <= size; ++r) {
            const int v = code(rng);
            const QString text = v == -3   ? QStringLiteral("x")
                                 : v == -2 ? QString()
                                           : QString::number(v);
            for (ItemTable* t : {&fast, &slow}) {
                t->setText(0, r, text);
                // The original row number shows which of several equal rows ended up where.
                t->setText(1, r, QString::number(r));
                if (r % 7 == 0) t->setMarked(2, r, true);
            }
        }
        sortRowsByNumber(fast, 0, 1, size, '.');
        referenceSort(slow, 0, 1, size, '.');
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r <= size + 1; ++r) {
                ASSERT_EQ(fast.text(c, r), slow.text(c, r))
                    << "size " << size << " col " << c << " row " << r;
                ASSERT_EQ(fast.marked(c, r), slow.marked(c, r));
            }
        // Agreement with the reference alone would not prove the order, so neighbouring keys are
        // compared as well.
        for (int r = 2; r <= size; ++r)
            ASSERT_LE(sortKey(fast.text(0, r - 1), '.'), sortKey(fast.text(0, r), '.'));
    }
}
