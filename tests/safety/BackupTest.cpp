/*
 * Checks the backup taken of a register's table before a command changes it. Part of the tests run
 * a write and a delete-all against an emulated register, with a hook that gets the table's text,
 * saves it as a workbook and returns a bool that lets the command go on or stops it. The outcome
 * of the save lands in a BackupRecord, as a file path or an error. The other tests call the
 * saving, pruning and naming functions directly. Saved workbooks are read back through the
 * workbook reader, so what is compared is what the file really holds.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <stdexcept>

#include "register/plu/DeleteAllPlu.h"
#include "register/plu/WritePluTable.h"
#include "safety/Backup.h"
#include "safety/WritePlan.h"
#include "tests/support/EmulatedRegister.h"
#include "tests/support/LinkFixture.h"
#include "workbook/WorkbookReader.h"

using namespace korslenta;
using namespace korslenta::testing;

namespace {

// The order of the members matters: they are built as declared, and ctx ties together ui, table
// and link, so it has to come last. The headings take row 0, which is why the tests put their
// items from row 1 on.
struct Session {
    explicit Session(EmulatedRegister& reg) : ui(reg.address()) { appendHeaders(table); }
    RecordingUi ui;
    RegisterLink link{quickSettings()};
    ItemTable table;
    CommandContext ctx{ui, table, link};
};

// The backup as read back through the import, against the records the register held.
void expectBackupHolds(const QString& file, const QString& registerTable) {
    const WorkbookGrid grid = readWorkbook(file);
    const QList<QStringList> records = registerRecords(registerTable);
    // The extra row is the heading. A failed ASSERT leaves only this helper, so the cell reads
    // below are skipped but the calling test goes on.
    ASSERT_EQ(grid.rows, records.size() + 1);
    ASSERT_EQ(grid.cols, 8);
    EXPECT_EQ(grid.at(0, 0), QStringLiteral("код"));
    for (int r = 0; r < records.size(); ++r)
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(grid.at(r + 1, c), records[r][c]) << "row " << r + 1 << " col " << c;
}

using Command = std::function<bool(CommandContext&, const BeforeChange&)>;

// Both commands are reduced to one bool, true when the command ended before its change, so the
// same test body can run either.
const Command kWrite = [](CommandContext& ctx, const BeforeChange& hook) {
    return writePluTable(ctx, hook).stoppedBeforeChange;
};
const Command kDeleteAll = [](CommandContext& ctx, const BeforeChange& hook) {
    return deleteAllPlu(ctx, hook).stoppedBeforeChange;
};

}  // namespace

TEST(Backup, WrittenBeforeTheFirstChangeAndHoldsTheRegistersTable) {
    for (const auto& [name, command] : {std::pair{"write", kWrite}, {"delete-all", kDeleteAll}}) {
        SCOPED_TRACE(name);
        EmulatedRegister reg;
        reg.core.fillWithSamples(12);
        const QString before = reg.tableText();
        Session s(reg);
        // Code 3 is among the 12 samples, so the write renames a held item. One row makes one
        // batch, hence the single POST expected below for the write as for the delete-all.
        s.table.setText(0, 1, QStringLiteral("3"));
        s.table.setText(1, 1, QStringLiteral("Новое имя"));
        for (int c = 2; c < 8; ++c) s.table.setText(c, 1, QStringLiteral("1"));

        QTemporaryDir dir;
        BackupRecord record;
        const BeforeChange backup = backupBeforeChange(s.ctx, {dir.filePath("b")}, record);
        // Stays -1 if the hook is never called, so the check for 0 fails then too, not only when a
        // change went out before the backup was finished.
        int changesAtBackup = -1;
        const bool stopped = command(s.ctx, [&](const QString& table) {
            const bool ok = backup(table);
            changesAtBackup = reg.count(QStringLiteral("POST"));
            return ok;
        });

        EXPECT_FALSE(stopped);
        EXPECT_EQ(changesAtBackup, 0);
        EXPECT_EQ(reg.count(QStringLiteral("POST")), 1);
        EXPECT_NE(reg.tableText(), before);
        ASSERT_TRUE(record.error.isEmpty()) << record.error.toStdString();
        // Named after the register's serial, in the folder it created.
        EXPECT_EQ(QFileInfo(record.file).dir().path(), dir.filePath("b"));
        EXPECT_TRUE(QFileInfo(record.file).fileName().startsWith(QStringLiteral("ЭМ00000001-")));
        EXPECT_TRUE(s.ui.logLines.contains(QStringLiteral("резервная копия: ") + record.file));
        expectBackupHolds(record.file, before);
    }
}

TEST(Backup, OneThatCannotBeWrittenStopsTheCommandBeforeAnythingIsSent) {
    for (const auto& [name, command] : {std::pair{"write", kWrite}, {"delete-all", kDeleteAll}}) {
        SCOPED_TRACE(name);
        EmulatedRegister reg;
        reg.core.fillWithSamples(3);
        const QString before = reg.tableText();
        Session s(reg);
        // Code 7 is not among the three samples: a write that went out would add an item, and a
        // delete-all would empty the table, so either shows in the comparison with the earlier
        // table.
        s.table.setText(0, 1, QStringLiteral("7"));
        for (int c = 2; c < 8; ++c) s.table.setText(c, 1, QStringLiteral("1"));

        QTemporaryDir dir;
        QFile blocker(dir.filePath("backups"));  // the backup folder is a file
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        BackupRecord record;
        EXPECT_TRUE(command(s.ctx, backupBeforeChange(s.ctx, {blocker.fileName()}, record)));

        EXPECT_TRUE(record.file.isEmpty());
        EXPECT_TRUE(record.error.contains(blocker.fileName())) << record.error.toStdString();
        EXPECT_EQ(reg.count(QStringLiteral("POST")), 0);
        EXPECT_EQ(reg.tableText(), before);
        ASSERT_FALSE(s.ui.boxes.empty());
        EXPECT_EQ(s.ui.boxes.back().caption, QStringLiteral("Ошибка"));
    }
}

// A folder that cannot be made is refused with where and why, and with the way out.
TEST(Backup, AFolderThatCannotBeMadeSaysWhereAndWhy) {
    QTemporaryDir dir;
    QFile file(dir.filePath("file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString locked = dir.filePath("locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // The reason names the obstacle, not always the folder asked for: in the second case the file
    // standing in the middle of the path, in the third the nearest folder that exists, since "a"
    // cannot be created inside it.
    const struct {
        QString folder;
        QString why;
        bool asRoot;  // root writes into every folder
    } cases[] = {
        {file.fileName(), QStringLiteral("«%1» — файл, а не папка").arg(file.fileName()), true},
        {dir.filePath("file/backups"),
         QStringLiteral("«%1» — файл, а не папка").arg(file.fileName()), true},
        {locked + "/a/backups", QStringLiteral("нет прав на запись в папку %1").arg(locked), false},
    };
    for (const auto& c : cases) {
        if (!c.asRoot && ::geteuid() == 0) continue;
        try {
            writeBackup(QStringLiteral("[]"), c.folder, QStringLiteral("ПБ01"), {});
            ADD_FAILURE() << "written into " << c.folder.toStdString();
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      QStringLiteral("не удалось создать папку резервных копий %1: %2; задайте "
                                     "папку в KORSLENTA_BACKUP_DIR или запустите программу из "
                                     "папки, в которую можно писать")
                          .arg(c.folder, c.why));
        }
    }
    // Anything inside a folder without write permission could not be deleted when the temporary
    // folder is cleaned up.
    QFile::setPermissions(locked,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(Backup, NamesNeverOverwriteAndKeepPrunesTheOldest) {
    QTemporaryDir dir;
    const QDateTime at(QDate(2026, 3, 1), QTime(9, 5, 7));
    const QString table = QStringLiteral(
        R"([{"Code":1,"Name":"А","Price":1.5,"Dep":1,"Grp":1,"Tax":1,"Qty":0,"Flg":0}])");
    const QString first = writeBackup(table, dir.path(), "SN1", "SN1", at);
    // Same tag and same second as the first, so the name gets the suffix "-1" instead of replacing
    // that file.
    const QString second = writeBackup(table, dir.path(), "SN1", "SN1", at);
    const QString third = writeBackup(table, dir.path(), "SN1", "SN1", at.addSecs(1));
    EXPECT_EQ(QFileInfo(first).fileName(), "SN1-20260301-090507.xlsx");
    EXPECT_EQ(QFileInfo(second).fileName(), "SN1-20260301-090507-1.xlsx");
    writeBackup(table, dir.path(), "OTHER", "", at);

    // Three files carry the tag SN1 and two are kept, so one goes; OTHER is not counted. Sorting
    // by bare file name would be wrong here: "-" comes before ".", which would put the "-1" copy
    // ahead of the older first one.
    EXPECT_EQ(pruneBackups(dir.path(), "SN1", 2), 1);
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_TRUE(QFile::exists(second));
    EXPECT_TRUE(QFile::exists(third));
    EXPECT_TRUE(QFile::exists(dir.filePath("OTHER-20260301-090507.xlsx")));
}

TEST(Backup, TagIsTheSerialSafeForAFileNameElseTheAddress) {
    EXPECT_EQ(backupTag("ПБ00000042", "10.0.0.5:8080"), "ПБ00000042");
    EXPECT_EQ(backupTag("A/B:C", "10.0.0.5"), "A_B_C");
    EXPECT_EQ(backupTag("", "10.0.0.5:8080"), "10.0.0.5_8080");
    // A serial of ".." has no character to replace, yet as a path it means the parent folder, so
    // the address is used.
    EXPECT_EQ(backupTag("..", "h"), "h");
}

TEST(Backup, TakesATableLargerThanTheWindowsTable) {
    emulator::RegisterOptions options;
    options.log = [](const std::string&) {};
    // The limit is raised to let the core hold all 15001 samples; the core is used directly,
    // without a server.
    options.maxItems = 15001;
    emulator::RegisterCore core(options);
    core.fillWithSamples(15001);
    QTemporaryDir dir;
    const QString file =
        writeBackup(QString::fromStdString(core.tableText()), dir.path(), "SN", "SN");
    const WorkbookGrid grid = readWorkbook(file);
    // 15001 items and the heading row; the last item therefore sits at row index 15001, and its
    // code is the same number.
    EXPECT_EQ(grid.rows, 15002);
    EXPECT_EQ(grid.at(15001, 0), "15001");
}
