// A request ends at once when its cancellation is raised: while it waits for a silent register,
// and before it connects at all.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "http/Cancellation.h"
#include "http/HttpClient.h"
#include "tests/support/RecordingPeer.h"

using namespace korslenta;
using namespace korslenta::testing;
using namespace std::chrono_literals;

TEST(Cancellation, EndsAWaitForASilentPeerAndIsNoTimeOut) {
    RecordingPeer peer;
    peer.setRepeatingAnswer({"", false, true});
    Cancellation cancellation;
    HttpClient client(5s, 5s, 5s);
    client.setCancellation(&cancellation);
    std::thread stopper([&] {
        while (peer.requests().empty()) std::this_thread::sleep_for(5ms);
        cancellation.cancel();
    });
    HttpFailure cause = HttpFailure::Other;
    const auto start = std::chrono::steady_clock::now();
    try {
        client.getJoiningUtf8Pairs(QString::fromStdString("http://" + peer.address() + "/x"));
    } catch (const HttpError& e) {
        cause = e.cause();
    }
    stopper.join();
    EXPECT_EQ(cause, HttpFailure::Cancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);  // far below the 5 s limits
    EXPECT_EQ(peer.requests().size(), 1u);                    // and not sent again

    // Still raised: the next request does not even connect.
    EXPECT_THROW(client.getJoiningUtf8Pairs(QString::fromStdString("http://" + peer.address())),
                 HttpError);
    EXPECT_EQ(peer.connectionCount(), 1);
}
