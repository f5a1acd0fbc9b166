// A register that dies in the middle of a write: the write stops after two batches without an
// answer instead of waiting out the read limit on every batch that is left, and says how far it
// got.
#include <gtest/gtest.h>

#include <chrono>

#include "register/plu/WritePluTable.h"
#include "tests/reliability/TableSnapshot.h"
#include "tests/support/EmulatorProcess.h"
#include "tests/support/LinkFixture.h"

using namespace korslenta;
using namespace korslenta::testing;
using korslenta::emulator::testing::EmulatorProcess;

TEST(DeadRegister, AWriteStopsSoonAndSaysHowFarItGot) {
    // The table's read and the first batch are served; then the register hangs.
    EmulatorProcess reg({"--fault", "hang", "--fault-after", "2"});
    RecordingUi ui{QString::fromStdString(reg.address())};
    RegisterSettings settings = quickSettings();
    settings.readTimeout = std::chrono::milliseconds(500);
    RegisterLink link{settings};
    ItemTable table;
    fillTechnicianTable(table, 1000);  // ten batches
    CommandContext ctx{ui, table, link};

    const auto start = std::chrono::steady_clock::now();
    const WriteOutcome write = writePluTable(ctx);
    const auto elapsed = std::chrono::steady_clock::now() - start;

    // Two batches waited out, not eight; a few read limits at most.
    EXPECT_LT(elapsed, 4 * settings.readTimeout + std::chrono::seconds(1));
    EXPECT_TRUE(write.registerSilent);
    EXPECT_EQ(write.batches, 10);
    EXPECT_EQ(write.batchesWritten, 1);
    EXPECT_EQ(write.requestsFailed, 2);
    EXPECT_EQ(write.summary, QStringLiteral("РРО перестал отвечать: записано пакетов 1 из 10"));
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back().text, write.summary);
    // Both silent batches went out and may have been stored: each is named with its codes.
    ASSERT_EQ(write.unconfirmed.size(), 2);
    EXPECT_EQ(write.unconfirmed[0].codes.front(), QStringLiteral("101"));
    EXPECT_EQ(write.unconfirmed[1].codes.back(), QStringLiteral("300"));
}
