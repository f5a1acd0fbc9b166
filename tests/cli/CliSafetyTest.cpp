// The safety net of the command-line tool against emulators: backups, dry run, verify, restore.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "tests/cli/CliProcess.h"
#include "tests/support/EmulatorProcess.h"

using namespace korslenta::testing;
using korslenta::emulator::testing::EmulatorProcess;

namespace {

QString at(const EmulatorProcess& reg) {
    return QString::fromStdString(reg.address());
}

// Rows appended to this need the same eight tab-separated fields in this order.
const QByteArray kHeader = "код\tназвание\tцена\tотдел\tгруппа\tналог\tкол-во\tпризнак\n";

// Every test gets its own backup folder, so that no run leaves files in the working directory.
struct BackupFolder {
    QTemporaryDir dir;
    // Members are initialised before the constructor body runs, so this holds the value from
    // before the change.
    QByteArray previous = qgetenv("KORSLENTA_BACKUP_DIR");
    // Child processes see this folder because runCli copies the environment and puts in its own
    // default only when the variable is absent. The folder "b" itself is not created here.
    BackupFolder() { qputenv("KORSLENTA_BACKUP_DIR", dir.filePath("b").toUtf8()); }
    ~BackupFolder() { qputenv("KORSLENTA_BACKUP_DIR", previous); }
    QStringList files() const {
        // A folder that does not exist gives an empty list, so tests can ask for the files before
        // any backup was made.
        return QDir(dir.filePath("b")).entryList({"*.xlsx"}, QDir::Files, QDir::Name);
    }
};

}  // namespace

// The input has one item of each kind the plan distinguishes: unchanged, changed, new, and held by
// the register only.
TEST(CliSafety, DryRunPrintsThePlanAndSendsNothing) {
    BackupFolder backups;
    EmulatorProcess reg({"--items", "3"});
    const QString before = runCli({"-a", at(reg), "read"}).out;
    // Item 1 as held (its price in the table's form), item 2 with another price, a new item 7.
    const QStringList held = before.split(u'\n');
    // Item 1 differs from the register only in its decimal sign, 80,19 against 80.19, and must
    // still count as unchanged.
    const QByteArray items = kHeader + held[1].toUtf8().replace("80.19", "80,19") + "\n" +
                             "2\tКефир 2\t160\t3\t3\t2\t0\t0\n" + "7\tЧай\t5\t1\t1\t1\t0\t0\n";

    const CliRun run = runCli({"-a", at(reg), "write", "--dry-run", "-"}, items);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The exact text fixes the order too: the rows of the file first, then what only the register
    // holds, then the totals.
    EXPECT_EQ(run.out,
              at(reg) +
                  "\tплан записи (ничего не отправлено; строки таблицы после сортировки по коду)\n"
                  "  строка 1, код 1: без изменений\n"
                  "  строка 2, код 2: изменится: цена: 159.38 -> 160\n"
                  "  строка 3, код 7: новый\n"
                  "  код 3: есть в РРО, нет в файле (остаётся)\n"
                  "  итого: новых 1, изменится 1, без изменений 1, только в РРО 1, "
                  "не будет записано 0\n");
    const CliRun json = runCli({"-a", at(reg), "--json", "write", "--dry-run", "-"}, items);
    EXPECT_TRUE(json.out.contains(
        R"("totals":{"changed":1,"heldOnly":1,"new":1,"notSent":0,"unchanged":1})"))
        << json.out.toStdString();
    // No --serial was given, so this is the serial the emulator has by default.
    EXPECT_TRUE(json.out.contains(R"("serial":"ЭМ00000001")"));
    EXPECT_EQ(runCli({"-a", at(reg), "read"}).out, before);
    // A dry run changes nothing, so it makes no backup either.
    EXPECT_TRUE(backups.files().isEmpty());
}

TEST(CliSafety, VerifyNamesEveryValueTheRegisterKeptOtherwise) {
    BackupFolder backups;
    // The emulator accepts the items but keeps other prices: 10,5 is stored as 11.5.
    EmulatorProcess reg({"--fault", "alter-price"});
    const CliRun run = runCli({"-a", at(reg), "write", "--verify", "-"},
                              kHeader + "5\tЧай\t10,5\t1\t1\t1\t0\t0\n6\tКофе\t7\t1\t1\t1\t0\t0\n");
    // The register took the write without an error; the comparison afterwards alone turns the
    // status to 1.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.contains(at(reg) + "\tрасхождение: строка 1, код 5: цена: записано 10,5, "
                                           "в РРО 11.5\n"))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(at(reg) + "\tпроверка: сверено 2, расхождений 2\n"));

    // The counterpart with a faithful register: 10,5 in the table and 10.5 in the register must
    // not count as a difference.
    EmulatorProcess honest({});
    const CliRun clean = runCli({"-a", at(honest), "write", "--verify", "-"},
                                kHeader + "5\tЧай\t10,5\t1\t1\t1\t0\t0\n");
    EXPECT_EQ(clean.exitCode, 0) << clean.err.toStdString();
    EXPECT_TRUE(clean.out.contains("расхождений 0"));
}

TEST(CliSafety, BackupBeforeTheWriteAndRestoreBringsTheTableBack) {
    BackupFolder backups;
    // The short serial reappears in the name of the backup file below.
    EmulatorProcess reg({"--items", "20", "--serial", "ПБ42"});
    const QString original = runCli({"-a", at(reg), "read"}).out;

    const CliRun write =
        runCli({"-a", at(reg), "write", "-"}, kHeader + "3\tДругое\t1\t1\t1\t1\t0\t0\n");
    ASSERT_EQ(write.exitCode, 0) << write.err.toStdString();
    ASSERT_EQ(backups.files().size(), 1);
    const QString file = QDir(backups.dir.filePath("b")).filePath(backups.files()[0]);
    // The serial, then eight digits and six digits, as in ПБ42-20240131-094500.xlsx.
    EXPECT_TRUE(backups.files()[0].contains(QRegularExpression("^ПБ42-\\d{8}-\\d{6}\\.xlsx$")));
    // The path goes to standard error, which keeps standard output for the result.
    EXPECT_EQ(write.err, at(reg) + ": резервная копия: " + file + "\n");
    // Without a real change here, the comparison after the restore would pass even if the restore
    // did nothing.
    ASSERT_NE(runCli({"-a", at(reg), "read"}).out, original);

    EXPECT_EQ(runCli({"-a", at(reg), "restore", file}).exitCode, 2);  // no --yes
    // The file lies beside the folder "b", not in it, so files() does not count it.
    const QString notAWorkbook = writeFile(backups.dir.filePath("x.xlsx"), "PK\x03\x04 broken");
    EXPECT_EQ(runCli({"-a", at(reg), "restore", notAWorkbook, "--yes"}).exitCode, 2);
    EXPECT_EQ(backups.files().size(), 1);  // refused before anything, backup included

    const CliRun restore = runCli({"-a", at(reg), "restore", file, "--yes"});
    ASSERT_EQ(restore.exitCode, 0) << restore.err.toStdString();
    // A restore compares the table by itself, without --verify.
    EXPECT_TRUE(restore.out.contains("\tпроверка: сверено 20, расхождений 0\n"));
    EXPECT_EQ(runCli({"-a", at(reg), "read"}).out, original);
    EXPECT_EQ(backups.files().size(), 2);  // the table the restore replaced is kept too
}

TEST(CliSafety, UnwritableBackupStopsEveryRegisterOfTheFleet) {
    BackupFolder backups;
    // A plain file under the folder's name makes it impossible to create the folder or to put a
    // backup in it.
    QFile blocker(backups.dir.filePath("b"));  // the backup folder is a file
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EmulatorProcess a({"--items", "2"});
    EmulatorProcess b({"--items", "2"});
    const QString before = runCli({"-a", at(a), "read"}).out;
    // Both commands change the table, so both depend on the backup; delete-all has no "-" argument
    // and so no use for the rows on standard input.
    for (const QStringList& command :
         {QStringList{"write", "-"}, QStringList{"delete-all", "--yes"}}) {
        const CliRun run = runCli(QStringList{"-a", at(a), "-a", at(b)} + command,
                                  kHeader + "9\tЧай\t1\t1\t1\t1\t0\t0\n");
        EXPECT_EQ(run.exitCode, 1);
        // The second register is checked for the message and the first for its table, so the stop
        // is seen on both.
        EXPECT_TRUE(run.err.contains(at(b) + ": Изменение РРО отменено, ничего не отправлено"))
            << run.err.toStdString();
        EXPECT_EQ(runCli({"-a", at(a), "read"}).out, before);
    }
    // Without a backup the same write goes through.
    EXPECT_EQ(
        runCli({"-a", at(a), "write", "--no-backup", "-"}, kHeader + "9\tЧай\t1\t1\t1\t1\t0\t0\n")
            .exitCode,
        0);
}

TEST(CliSafety, RestoreThatFailsAfterDeleteAllSaysWhereEverythingIs) {
    BackupFolder backups;
    EmulatorProcess source({"--items", "5"});
    // Kept outside the folder "b", so that files() counts only the backup made by the restore.
    const QString file = backups.dir.filePath("items.xlsx");
    ASSERT_EQ(runCli({"-a", at(source), "read", "-o", file}).exitCode, 0);
    // The register takes the backup's read, the delete-all and the write's read, then fails.
    EmulatorProcess reg(
        {"--items", "3", "--fault", "500", "--fault-on", "/cgi/tbl/PLU", "--fault-after", "3"});
    const CliRun run = runCli({"-a", at(reg), "restore", file, "--yes"});
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(backups.files().size(), 1);
    const QString backup = QDir(backups.dir.filePath("b")).filePath(backups.files()[0]);
    EXPECT_TRUE(run.err.contains(at(reg) + ": восстановление прервано")) << run.err.toStdString();
    // By now the register has been emptied: its old items exist only in the backup and the wanted
    // ones only in the source file, so the user needs both paths.
    EXPECT_TRUE(run.err.contains("прежняя таблица РРО: " + backup)) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("восстанавливаемые товары: " + file));
}
