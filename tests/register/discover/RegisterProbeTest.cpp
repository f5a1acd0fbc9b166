#include <gtest/gtest.h>

#include "register/ConnectCommands.h"
#include "register/discover/RegisterProbe.h"
#include "tests/support/LinkFixture.h"

using namespace korslenta;
using namespace korslenta::testing;

namespace {

const std::string kBasic401 =
    "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"reg\"\r\n"
    "Content-Length: 0\r\n\r\n";

}  // namespace

TEST(RegisterProbe, SendsWhatTheConnectCommandSends) {
    LinkFixture f;
    const std::string state = answer200("{\"model\":\"Лента-Т\",\"serial\":\"ПБ01\",\"n\":1}");
    f.peer.script({kBasic401, state, kBasic401, state});

    connectRegister(f.ctx);
    const ProbeResult probe = probeRegister(f.ui.address(), quickSettings());

    const auto requests = f.peer.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[2].raw(), requests[0].raw());
    EXPECT_EQ(requests[3].raw(), requests[1].raw());  // the same answer to the challenge
    EXPECT_EQ(probe.kind, ProbeResult::Kind::cashRegister);
    EXPECT_FALSE(probe.digest);  // a Basic login
    EXPECT_EQ(probe.model, f.ui.model);
    EXPECT_EQ(probe.serial, f.ui.serial);
    EXPECT_EQ(probe.serial, QStringLiteral("ПБ01"));
}

TEST(RegisterProbe, SortsOutWhatAnswers) {
    using Kind = ProbeResult::Kind;
    using Refusal = ProbeResult::Refusal;
    struct Case {
        std::vector<std::string> answers;
        Kind kind;
        Refusal refusal;
        const char* detail;  // the status or the algorithm
    };
    const Case cases[] = {
        {{answer200("<html>router</html>", "text/html")}, Kind::notRegister, Refusal::noState, ""},
        {{answer200("{\"model\":\"M\"}")}, Kind::notRegister, Refusal::noState, ""},
        {{"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"},
         Kind::notRegister,
         Refusal::status,
         "404"},
        // Challenged again after the answer: the credentials do not fit.
        {{kBasic401, kBasic401, kBasic401, kBasic401}, Kind::notRegister, Refusal::credentials, ""},
        {{"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"r\", nonce=\"n\", "
          "algorithm=SHA-512-256\r\nContent-Length: 0\r\n\r\n"},
         Kind::notRegister,
         Refusal::digestAlgorithm,
         "SHA-512-256"},
        {{"SSH-2.0-OpenSSH_9.2\r\n"}, Kind::nothing, Refusal::none, ""},
        {{}, Kind::nothing, Refusal::none, ""},  // the connection closes without an answer
    };
    for (const Case& c : cases) {
        RecordingPeer peer;
        peer.script(c.answers);
        const ProbeResult r =
            probeRegister(QString::fromStdString(peer.address()), quickSettings());
        const std::string label = c.answers.empty() ? "closed" : c.answers[0].substr(0, 30);
        EXPECT_EQ(r.kind, c.kind) << label;
        EXPECT_EQ(r.refusal, c.refusal) << label;
        const QString detail = c.refusal == Refusal::status ? QString::number(r.status) : r.detail;
        EXPECT_EQ(detail, QString::fromUtf8(c.detail)) << label;
    }
}

// A scan answers Digest only: a device asking for Basic gets no password and is named as such.
TEST(RegisterProbe, AScanNeverAnswersBasic) {
    RegisterSettings scan = quickSettings();
    scan.answerBasic = false;
    {
        RecordingPeer peer;
        peer.script({kBasic401, answer200("{\"model\":\"M\",\"serial\":\"S\"}")});
        const ProbeResult r = probeRegister(QString::fromStdString(peer.address()), scan);
        EXPECT_EQ(r.kind, ProbeResult::Kind::basicLogin);
        const auto requests = peer.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].head.find("Authorization"), std::string::npos);
    }
    {  // offered beside Basic, Digest is answered
        RecordingPeer peer;
        peer.script(
            {"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"r\"\r\n"
             "WWW-Authenticate: Digest realm=\"r\", nonce=\"n\", qop=\"auth\"\r\n"
             "Content-Length: 0\r\n\r\n",
             answer200("{\"model\":\"M\",\"serial\":\"S\"}")});
        const ProbeResult r = probeRegister(QString::fromStdString(peer.address()), scan);
        EXPECT_EQ(r.kind, ProbeResult::Kind::cashRegister);
        EXPECT_TRUE(r.digest);
        const auto requests = peer.requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_NE(requests[1].head.find("Authorization: Digest "), std::string::npos);
    }
}
