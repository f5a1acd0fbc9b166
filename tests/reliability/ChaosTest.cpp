// Writes, deletions and restores against a register that fails at random (the emulator's random
// faults, many seeds and rates): whatever happens, the report tells the truth about what the
// register holds afterwards.
#include <gtest/gtest.h>

#include <QSet>
#include <QTemporaryDir>

#include <chrono>
#include <mutex>

#include "emulator/EmulatorServer.h"
#include "register/plu/DeleteAllPlu.h"
#include "register/plu/PluTableAnswer.h"
#include "register/plu/WritePluTable.h"
#include "safety/Restore.h"
#include "tests/reliability/TableSnapshot.h"
#include "tests/support/LinkFixture.h"
#include "workbook/GridImport.h"
#include "workbook/WorkbookReader.h"

using namespace korslenta;
using namespace korslenta::testing;

namespace {

constexpr int kHeld = 120;  // the register starts with codes 1..120
constexpr int kRows = 250;  // the table writes codes 1..250: updates, then adds
const double kRates[] = {0.05, 0.1, 0.2, 0.35, 0.5};
constexpr int kSeeds = 40;
// The window's write and the restore go through the same batches as the write: half the seeds.
constexpr int kSeedsOnTop = 20;

// The emulator in-process with random faults, counting the requests that reach it.
struct ChaoticRegister {
    ChaoticRegister(double rate, std::uint64_t seed)
        : core([&] {
              emulator::RegisterOptions o;
              o.fault.rate = rate;
              o.fault.seed = seed;
              o.log = [this](const std::string& line) {
                  std::lock_guard lock(mutex);
                  requests.push_back(line);
              };
              return o;
          }()),
          server(core, [] {
              emulator::ServerOptions o;
              o.listen.port = 0;
              return o;
          }()) {
        core.fillWithSamples(kHeld);
        server.start();
    }

    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(server.port()); }
    std::vector<std::string> log() {
        std::lock_guard lock(mutex);
        return requests;
    }
    // Code -> name of every item held now.
    QHash<QString, QString> items() const {
        const auto values = readPluTableAnswer(QString::fromStdString(core.tableText())).columns;
        QHash<QString, QString> held;
        for (qsizetype i = 0; i < values[0].size(); ++i) held.insert(values[0][i], values[1][i]);
        return held;
    }

    std::mutex mutex;
    std::vector<std::string> requests;
    emulator::RegisterCore core;
    emulator::EmulatorServer server;
};

RegisterSettings chaosSettings() {
    RegisterSettings s = quickSettings();
    s.readTimeout = std::chrono::milliseconds(200);
    s.answerTimeout = std::chrono::milliseconds(2000);
    return s;
}

// The arrays batch k (from 1) of the table sends: the updates of held codes and the adds.
int arraysOfBatch(int batch) {
    const int first = (batch - 1) * 100 + 1;
    const int last = std::min(batch * 100, kRows);
    return int(first <= kHeld) + int(last > kHeld);
}

// Code -> name of every item in a backup workbook, read back as a restore would load it.
QHash<QString, QString> backupItems(const QString& file) {
    ItemTable table;
    importGrid(table, readWorkbook(file));
    QHash<QString, QString> items;
    for (int row = 1; !table.text(0, row).isEmpty(); ++row)
        items.insert(table.text(0, row), table.text(1, row));
    return items;
}

// Writes the table at every rate and seed, as the command-line tool does (no hook) or as the
// window does (a backup before the change), and checks the report against the register.
void writeUnderChaos(bool windowsBackup, std::uint64_t seedBase, int seeds) {
    int runs = 0;
    int clean = 0;
    for (const double rate : kRates) {
        for (int seed = 1; seed <= seeds; ++seed, ++runs) {
            SCOPED_TRACE(::testing::Message() << "rate " << rate << " seed " << seed);
            ChaoticRegister reg(rate, seedBase + std::uint64_t(seed));
            const QHash<QString, QString> before = reg.items();
            QTemporaryDir backups;
            RecordingUi ui(reg.address());
            RegisterLink link(chaosSettings());
            ItemTable table;
            fillTechnicianTable(table, kRows);
            CommandContext ctx{ui, table, link};
            BackupRecord backup;
            const WriteOutcome write =
                windowsBackup
                    ? writePluTable(ctx, backupBeforeChange(ctx, {backups.path()}, backup))
                    : writePluTable(ctx);

            const QHash<QString, QString> held = reg.items();
            // The backup asks the register for its serial: not part of the table's traffic.
            std::vector<std::string> log = reg.log();
            std::erase_if(log, [](const std::string& line) {
                return line.find(" /cgi/state ") != std::string::npos;
            });
            if (windowsBackup && write.tableFetched) {
                EXPECT_FALSE(backup.file.isEmpty()) << backup.error.toStdString();
                EXPECT_EQ(backupItems(backup.file), before);
            }
            if (!write.tableFetched) {
                EXPECT_EQ(log.size(), 1u) << "a write went out without the register's codes";
                EXPECT_EQ(held.size(), kHeld);
                continue;
            }
            // What the command-line tool would exit 0 on: every item there with the values sent.
            // An answer that could not be read counts only once the register is seen to hold
            // its rows.
            const bool success = write.requestsFailed == 0 && write.recordsRefused == 0 &&
                                 write.unreadMismatched == 0;
            if (success) {
                ++clean;
                if (write.batchesUnread == 0)
                    EXPECT_EQ(write.summary, QStringLiteral("завершено"));
                else
                    EXPECT_TRUE(write.summary.startsWith(QStringLiteral("ответ РРО не разобран")));
                for (int row = 1; row <= kRows; ++row)
                    EXPECT_EQ(held.value(table.text(0, row)), table.text(1, row)) << "row " << row;
            } else {
                EXPECT_NE(write.summary, QStringLiteral("завершено"));
            }
            // An add that arrived twice would come back refused as existing (x3C).
            // (A batch whose answer could not be read is checked by reading the table once more.)
            for (const Refusal& refusal : write.refusals)
                EXPECT_NE(refusal.error, QStringLiteral("x3C"))
                    << "code " << refusal.code.toStdString();
            // Nothing is sent twice, nothing after the write stopped: the register saw the table's
            // read and each array of the batches walked once.
            std::size_t sent = 1;
            const int batchesWalked = (write.rowsSent + 99) / 100;
            for (int batch = 1; batch <= batchesWalked; ++batch) sent += arraysOfBatch(batch);
            if (write.batchesUnread > 0) ++sent;
            EXPECT_EQ(log.size(), sent);
            if (write.registerSilent) {
                EXPECT_LT(batchesWalked, write.batches + 1);
            }
            for (const UnconfirmedBatch& batch : write.unconfirmed)
                EXPECT_FALSE(batch.codes.isEmpty());
        }
    }
    // The rates leave room for both outcomes; a run of only failures would prove little.
    EXPECT_GT(clean, 0);
    EXPECT_LT(clean, runs);
}

}  // namespace

TEST(Chaos, AWriteReportsOnlyWhatTheRegisterHolds) {
    writeUnderChaos(false, 0, kSeeds);
}

TEST(Chaos, TheWindowsBackedUpWriteReportsOnlyWhatTheRegisterHolds) {
    writeUnderChaos(true, 3000, kSeedsOnTop);
}

TEST(Chaos, ADeleteAllBacksUpWhatWasHeldAndClaimsNoFalseSuccess) {
    for (const double rate : kRates) {
        for (int seed = 1; seed <= kSeeds; ++seed) {
            SCOPED_TRACE(::testing::Message() << "rate " << rate << " seed " << seed);
            ChaoticRegister reg(rate, std::uint64_t(seed) + 1000);
            const QHash<QString, QString> before = reg.items();
            RecordingUi ui(reg.address());
            RegisterLink link(chaosSettings());
            ItemTable table;
            CommandContext ctx{ui, table, link};
            QString backup;
            bool asked = false;
            const DeleteAllOutcome deleted = deleteAllPlu(ctx, [&](const QString& held) {
                asked = true;
                backup = held;
                return true;
            });
            if (asked) {
                // The backup is the table the register held before the change, whole.
                const auto values = readPluTableAnswer(backup).columns;
                EXPECT_EQ(values[0].size(), before.size());
                for (qsizetype i = 0; i < values[0].size(); ++i)
                    EXPECT_EQ(before.value(values[0][i]), values[1][i]);
            } else {
                EXPECT_EQ(reg.items(), before) << "deleted without a backup";
            }
            if (deleted.answered) {
                EXPECT_TRUE(reg.items().isEmpty()) << "reported done, items left";
            }
            EXPECT_LE(reg.log().size(), 2u);  // the read and the delete, each at most once
        }
    }
}

TEST(Chaos, ARestoreIsDoneOnlyWhenTheRegisterHoldsTheBackupsItems) {
    int runs = 0;
    int done = 0;
    for (const double rate : kRates) {
        for (int seed = 1; seed <= kSeedsOnTop; ++seed, ++runs) {
            SCOPED_TRACE(::testing::Message() << "rate " << rate << " seed " << seed);
            ChaoticRegister reg(rate, std::uint64_t(seed) + 2000);
            const QHash<QString, QString> before = reg.items();
            QTemporaryDir backups;
            RecordingUi ui(reg.address());
            RegisterLink link(chaosSettings());
            ItemTable table;  // the backup being restored, loaded
            fillTechnicianTable(table, kRows);
            CommandContext ctx{ui, table, link};
            const RestoreOutcome restore = restoreItems(ctx, {backups.path()});

            const QHash<QString, QString> held = reg.items();
            if (restore.backup.file.isEmpty()) {
                EXPECT_TRUE(restore.deleted.stoppedBeforeChange);
                EXPECT_EQ(held, before) << "changed without a backup";
                continue;
            }
            // The backup is the table the register held before the restore, whole.
            EXPECT_EQ(backupItems(restore.backup.file), before);
            if (restore.done) {
                ++done;
                EXPECT_EQ(held.size(), kRows);
                for (int row = 1; row <= kRows; ++row)
                    EXPECT_EQ(held.value(table.text(0, row)), table.text(1, row)) << "row " << row;
            } else if (!restore.deleteSent && !restore.deleted.stoppedBeforeChange) {
                // The delete's answer was lost: it was carried out or not, nothing else was sent.
                EXPECT_TRUE(held == before || held.isEmpty());
            }
            // What the restore says the register holds after a failure is what it holds.
            if (!restore.done && restore.heldKnown) {
                EXPECT_EQ(restore.itemsHeld, held.size());
            }
            for (const Refusal& refusal : restore.written.refusals)
                EXPECT_NE(refusal.error, QStringLiteral("x3C"))
                    << "code " << refusal.code.toStdString();
        }
    }
    EXPECT_GT(done, 0);
    EXPECT_LT(done, runs);
}
