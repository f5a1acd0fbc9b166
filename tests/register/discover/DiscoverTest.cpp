#include <gtest/gtest.h>

#include <QStringList>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "http/Cancellation.h"
#include "register/discover/Discover.h"
#include "tests/support/LinkFixture.h"

using namespace korslenta;
using namespace korslenta::testing;

// Stopped while one address holds its answer back, a search ends that probe at once and starts
// no other; what was found before stays.
TEST(Discover, ACancelEndsTheProbeUnderWayAndStartsNoMore) {
    RecordingPeer found;
    found.script({answer200("{\"model\":\"M\",\"serial\":\"S1\"}")});
    RecordingPeer silent;
    RecordingPeer::Answer never;
    never.never = true;
    silent.scriptAnswers({never});
    RecordingPeer later;
    later.script({answer200("{\"model\":\"M\",\"serial\":\"S3\"}")});
    const QStringList addresses = {QString::fromStdString(found.address()),
                                   QString::fromStdString(silent.address()),
                                   QString::fromStdString(later.address())};
    RegisterSettings settings = quickSettings();
    settings.readTimeout = std::chrono::minutes(10);  // only the cancel can end the wait
    settings.answerTimeout = std::chrono::minutes(10);

    Cancellation cancellation;
    std::atomic<int> told{0};
    std::vector<ProbeResult> results;
    std::thread search([&] {
        results = discoverRegisters(
            addresses, discoverSettings(settings), 1,
            [&](qsizetype, const ProbeResult&) { ++told; }, &cancellation);
    });
    while (silent.requests().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    cancellation.cancel();
    search.join();

    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].kind, ProbeResult::Kind::cashRegister);
    EXPECT_EQ(results[0].serial, QStringLiteral("S1"));
    EXPECT_EQ(results[1].kind, ProbeResult::Kind::cancelled);
    EXPECT_EQ(results[2].kind, ProbeResult::Kind::cancelled);
    EXPECT_EQ(told.load(), 1);
    EXPECT_TRUE(later.requests().empty());
}
