/*
 * Checks the way back from a backup and the comparison that follows a write. One test writes to a
 * register that alters prices and expects the verification to report them. The other saves a
 * table, replaces the register's content, restores the saved items through the import, and then
 * reads the backup that the restore made of the replaced content.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "register/plu/WritePluTable.h"
#include "safety/Restore.h"
#include "tests/support/EmulatedRegister.h"
#include "tests/support/LinkFixture.h"
#include "workbook/GridImport.h"
#include "workbook/WorkbookReader.h"

using namespace korslenta;
using namespace korslenta::testing;

TEST(Verify, CatchesARegisterThatStoresAnotherPrice) {
    EmulatedRegister reg(emulator::FaultKind::alterPrice);
    RecordingUi ui(reg.address());
    RegisterLink link(quickSettings());
    ItemTable table;
    appendHeaders(table);
    for (int r = 1; r <= 3; ++r) {
        table.setText(0, r, QString::number(r * 10));
        table.setText(1, r, QStringLiteral("Товар %1").arg(r));
        // Gives the prices 1,5, 2,5 and 3,5 for the codes 10, 20 and 30.
        table.setText(2, r, QStringLiteral("%1,5").arg(r));
        for (int c = 3; c < 8; ++c) table.setText(c, r, QStringLiteral("1"));
    }
    CommandContext ctx{ui, table, link};
    // The write itself reports success despite the altered prices, so the difference shows up only
    // when the table is read back.
    ASSERT_EQ(writePluTable(ctx).summary, "завершено");

    const VerifyOutcome verify = verifyWrite(ctx);
    ASSERT_TRUE(verify.tableRead);
    EXPECT_EQ(verify.itemsCompared, 3);
    ASSERT_EQ(verify.mismatches.size(), 3);
    const PlannedItem& first = verify.mismatches[0];
    EXPECT_EQ(first.code, "10");
    ASSERT_EQ(first.changes.size(), 1);
    EXPECT_EQ(first.changes[0].column, 2);
    EXPECT_EQ(first.changes[0].sent, "1,5");
    // The register holds 1 more than the 1,5 sent. The decimal comma against the point is not what
    // makes them differ.
    EXPECT_EQ(first.changes[0].held, "2.5");
}

TEST(Restore, PutsTheBackedUpTableBackAndKeepsTheReplacedOne) {
    EmulatedRegister reg;
    reg.core.fillWithSamples(40);
    const QString original = reg.tableText();
    QTemporaryDir dir;
    const QString saved = writeBackup(original, dir.path(), "SN", "SN");

    // The register's table changes after the backup: other items, one of them altered.
    reg.core.loadTable(
        R"([{"Code":3,"Name":"Другое","Price":1,"Dep":1,"Grp":1,"Tax":1,"Qty":0,"Flg":0},)"
        R"({"Code":500,"Name":"Лишнее","Price":2,"Dep":1,"Grp":1,"Tax":1,"Qty":0,"Flg":0}])");
    const QString replaced = reg.tableText();

    RecordingUi ui(reg.address());
    RegisterLink link(quickSettings());
    ItemTable table;
    appendHeaders(table);
    importGrid(table, readWorkbook(saved));
    CommandContext ctx{ui, table, link};
    const RestoreOutcome restore = restoreItems(ctx, {dir.filePath("before-restore")});

    EXPECT_TRUE(restore.done);
    EXPECT_EQ(restore.written.rowsSent, 40);
    EXPECT_EQ(restore.verified.itemsCompared, 40);
    // Comparing the whole text also proves that item 500, absent from the backup, is gone.
    EXPECT_EQ(reg.tableText(), original);
    // What the restore replaced is kept as well.
    ASSERT_FALSE(restore.backup.file.isEmpty());
    ItemTable back;
    appendHeaders(back);
    importGrid(back, readWorkbook(restore.backup.file));
    EXPECT_EQ(back.text(0, 1), "3");
    EXPECT_EQ(back.text(1, 2), "Лишнее");
    // Guards the test's own setup: if both tables were equal, the check against the original would
    // pass without a restore.
    EXPECT_NE(replaced, original);
}
