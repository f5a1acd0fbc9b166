// write --changed against emulators: it leaves the register as the full write does, and a file
// that changes nothing sends nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "tests/cli/CliProcess.h"
#include "tests/support/EmulatorProcess.h"

using namespace korslenta::testing;
using korslenta::emulator::testing::EmulatorProcess;

namespace {

QString at(const EmulatorProcess& reg) {
    return QString::fromStdString(reg.address());
}

// The register's table as read: a header line and one tab-separated line per item.
QStringList readTable(const EmulatorProcess& reg) {
    const CliRun run = runCli({"-a", at(reg), "read"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return run.out.split(u'\n', Qt::SkipEmptyParts);
}

QString withField(const QString& line, int column, const QString& value) {
    QStringList fields = line.split(u'\t');
    fields[column] = value;
    return fields.join(u'\t');
}

}  // namespace

TEST(CliChanged, LeavesTheRegisterAsTheFullWriteDoes) {
    EmulatorProcess full({"--items", "250"});
    EmulatorProcess changed({"--items", "250"});
    const QStringList held = readTable(full);
    ASSERT_EQ(held.size(), 251);
    ASSERT_EQ(readTable(changed), held);

    QStringList file = held;
    file[5] = withField(file[5], 2, "1,5");                             // re-priced, comma rule
    file[120] = withField(file[120], 6, "3");                           // another quantity
    file[9] = withField(file[9], 1, "");                                // name emptied
    file[40] = withField(file[40], 2, file[40].split(u'\t')[2] + "0");  // trailing zero only
    file << "9001\tЧай новый\t12,5\t1\t1\t1\t0\t0"                      // new
         << "9001\tЧай новый 2\t13\t1\t1\t1\t0\t0"                      // new, code twice
         << withField(file[60], 2, "99") << file[60];                   // a held code three times
    const QByteArray items = file.join(u'\n').toUtf8() + '\n';

    const CliRun plan = runCli({"-a", at(changed), "write", "--changed", "--dry-run", "-"}, items);
    ASSERT_EQ(plan.exitCode, 0) << plan.err.toStdString();
    EXPECT_TRUE(plan.out.contains("код 60: без изменений (отправляется: код повторяется в файле)"))
        << plan.out.toStdString();
    EXPECT_TRUE(plan.out.contains("код 40: без изменений (не отправляется)"));
    EXPECT_TRUE(plan.out.contains("  не отправится, РРО уже хранит: 246\n"));

    // The second add of the new code is refused by both registers alike.
    const QString refusal = R"("refusals":[{"code":"9001","error":"x3C"}])";
    const CliRun fullRun = runCli({"-a", at(full), "--json", "write", "-"}, items);
    EXPECT_EQ(fullRun.exitCode, 1);
    EXPECT_TRUE(fullRun.out.contains(refusal)) << fullRun.out.toStdString();
    const CliRun run =
        runCli({"-a", at(changed), "--json", "write", "--changed", "--verify", "-"}, items);
    // Members stand in the order of their names: the register's serial between the two counts.
    EXPECT_TRUE(run.out.contains(R"("sent":8,"serial":"ЭМ00000001","skipped":246)"))
        << run.out.toStdString();
    // Every item of the file is compared, not only those sent.
    EXPECT_TRUE(run.out.contains(R"("verify":{"compared":254,)"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.contains(refusal));

    EXPECT_EQ(readTable(changed), readTable(full));
}

TEST(CliChanged, NothingChangedSendsNoWriteRequestAndSaysSo) {
    QTemporaryDir backups;
    qputenv("KORSLENTA_BACKUP_DIR", backups.path().toUtf8());
    // The first request to the table is served, every later one fails: a write request would.
    EmulatorProcess reg(
        {"--items", "120", "--fault", "500", "--fault-on", "/cgi/tbl/PLU", "--fault-after", "2"});
    const QStringList held = readTable(reg);
    const QByteArray items = held.join(u'\n').toUtf8() + '\n';

    const CliRun run = runCli({"-a", at(reg), "write", "--changed", "-"}, items);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, at(reg) +
                           "\tничего не отправлено: РРО уже хранит каждый товар файла (без "
                           "изменений: 120)\n");
    EXPECT_TRUE(QDir(backups.path()).isEmpty());  // no change, so no backup either
    // The fault is live: the next request to the table fails.
    EXPECT_EQ(runCli({"-a", at(reg), "write", "--changed", "-"}, items).exitCode, 1);
    qunsetenv("KORSLENTA_BACKUP_DIR");
}

TEST(CliChanged, StoppedWritesOfBothKindsCountRowsAlike) {
    // The register carries out the first two requests to its table (the reads), then breaks off
    // the answer to every later one: two batches in a row without an answer stop the write.
    // Every other row is re-priced, so the write of only what changed sends 225 of the 450 rows.
    struct Case {
        const char* name;
        bool changedOnly;
    };
    for (const Case& c : {Case{"full", false}, Case{"changed", true}}) {
        SCOPED_TRACE(c.name);
        EmulatorProcess reg({"--items", "450", "--fault", "close", "--fault-on", "/cgi/tbl/PLU",
                             "--fault-after", "2"});
        QStringList file = readTable(reg);
        ASSERT_EQ(file.size(), 451);
        for (int row = 2; row <= 450; row += 2) file[row] = withField(file[row], 2, "77");
        const QByteArray items = file.join(u'\n').toUtf8() + '\n';

        QStringList args = {"-a", at(reg), "--json", "write", "--no-backup"};
        if (c.changedOnly) args << "--changed";
        const CliRun run = runCli(args << "-", items);
        EXPECT_EQ(run.exitCode, 1);
        QJsonParseError error;
        const QJsonObject result = QJsonDocument::fromJson(run.out.toUtf8(), &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
        // rows: the item rows the write took in; sent: the rows of the batches that went out
        // before it stopped (two of 100 rows); skipped: rows the register already held.
        EXPECT_EQ(result[QStringLiteral("rows")].toInt(), 450) << run.out.toStdString();
        EXPECT_EQ(result[QStringLiteral("sent")].toInt(), 200) << run.out.toStdString();
        if (c.changedOnly) EXPECT_EQ(result[QStringLiteral("skipped")].toInt(), 225);
    }
}
