/*
 * Checks the file form of a table snapshot in both directions. The first test takes a table
 * through TableSnapshot::of, snapshotFileBytes, readSnapshotFile and restoreInto and expects an
 * equal snapshot at the end. The second feeds damaged or foreign bytes to readSnapshotFile, which
 * has to return no snapshot and an error naming what is wrong.
 */
#include <gtest/gtest.h>

#include "table/SnapshotFile.h"

using korslenta::ItemTable;
using korslenta::readSnapshotFile;
using korslenta::snapshotFileBytes;
using korslenta::TableSnapshot;

TEST(SnapshotFile, GivesBackTheTableExactly) {
    ItemTable t;
    korslenta::appendHeaders(t);
    t.setText(0, 1, "1");
    t.setText(1, 1, "Хлеб \"Бородинский\"\\ 1\tшт\r\nновый 🍞");
    t.setMarked(1, 1, true);
    t.setMarked(5, 2, true);  // a mark on an empty cell
    // Texts outside the row count belong to the snapshot too, so the file cannot stop at rowCount.
    t.setText(3, 20000, "beyond the row count");
    t.setText(11, 0, "wide");
    t.setColCount(12);
    t.setRowCount(1);  // no fixed row left
    const TableSnapshot before = TableSnapshot::of(t);

    const korslenta::SnapshotFileRead read = readSnapshotFile(snapshotFileBytes(before));
    ASSERT_TRUE(read.snapshot) << read.error.toStdString();
    ItemTable restored;
    // The target starts with a text the snapshot lacks; the comparison below fails if restoreInto
    // merges into the old contents instead of replacing them.
    restored.setText(6, 30, "gone after the restore");
    read.snapshot->restoreInto(restored);
    EXPECT_EQ(TableSnapshot::of(restored), before);
    EXPECT_EQ(restored.fixedRows(), 0);
    EXPECT_EQ(restored.colCount(), 12);
}

TEST(SnapshotFile, RefusesAnythingButTheFileAsWritten) {
    // Ends with a comma, as counts does, so a case can append the one member it gets wrong; "no
    // columns" chops that comma off to stay valid JSON.
    const QByteArray head = R"({"format":"korslenta-unsaved-table","version":1,)";
    const QByteArray counts = R"("rowCount":15000,"colCount":8,"fixedRows":1,)";
    // The expected errors also fix the order of the checks: version 2 is reported although its
    // columns are an object, and the oversized input, only spaces, is refused for its size and not
    // as bad JSON. Columns are numbered from 1 but rows from 0: the 7 after "код" is row 1 of
    // column 1. A mark must lie within its column's texts, so mark 1 with a single text is
    // refused.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* error;
    } cases[] = {
        {"empty", "", "не JSON"},
        {"cut short", head + counts + R"("columns":[{"texts":["код")", "не JSON"},
        {"an array", "[]", "не объект JSON"},
        {"other JSON", R"({"Code":1,"Name":"x"})", "не таблица, сохранённая korslenta"},
        {"a newer version", R"({"format":"korslenta-unsaved-table","version":2,"columns":{}})",
         "версия 2 не поддерживается"},
        {"an unknown member", head + counts + R"("columns":[],"extra":1})",
         "неизвестное поле extra"},
        {"no columns", head + counts.chopped(1) + "}", "нет поля columns"},
        {"no rows", head + R"("rowCount":0,"colCount":8,"fixedRows":1,"columns":[]})",
         "поле rowCount не целое число от 1 до 1048578"},
        {"rows beyond a worksheet",
         head + R"("rowCount":2000000,"colCount":8,"fixedRows":1,"columns":[]})", "rowCount"},
        {"a count with a fraction",
         head + R"("rowCount":15000,"colCount":8.5,"fixedRows":1,"columns":[]})", "colCount"},
        {"every row fixed", head + R"("rowCount":1,"colCount":8,"fixedRows":1,"columns":[]})",
         "закреплённых строк не меньше, чем строк"},
        {"a column that is a string", head + counts + R"("columns":["код"]})",
         "столбец 1: не объект"},
        {"a number for a text", head + counts + R"("columns":[{"texts":["код",7],"marked":[]}]})",
         "столбец 1: строка 1 не текст"},
        {"a mark below the texts", head + counts + R"("columns":[{"texts":["код"],"marked":[1]}]})",
         "столбец 1: отмеченные строки"},
        {"marks twice", head + counts + R"("columns":[{"texts":["a","b"],"marked":[1,1]}]})",
         "отмеченные строки не возрастающие"},
        {"a column without marks", head + counts + R"("columns":[{"texts":[]}]})",
         "столбец 1: нет поля marked"},
        {"larger than any table", QByteArray(korslenta::kSnapshotFileMaxBytes + 1, ' '),
         "файл больше 64 МБ"},
    };
    for (const auto& c : cases) {
        const korslenta::SnapshotFileRead read = readSnapshotFile(c.bytes);
        EXPECT_FALSE(read.snapshot) << c.name;
        // The expected text is only a part of the message, so wording around it may change without
        // breaking the test.
        EXPECT_TRUE(read.error.contains(QString::fromUtf8(c.error)))
            << c.name << ": " << read.error.toStdString();
    }
}
