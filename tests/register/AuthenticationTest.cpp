/*
 * Exercises the login exchange between the HTTP client and a scripted peer: a 401 arrives, an
 * Authorization header is computed and the request goes again. Tests script the answers, send,
 * then read back what the peer recorded, so they judge the bytes sent as well as the result.
 * Credentials come from the client itself, from its authorization handler or from the user through
 * the recording UI. An answer is used up by each request, so the number of scripted 401s decides
 * how a test ends.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <chrono>

#include "http/Challenge.h"
#include "tests/support/LinkFixture.h"

using namespace korslenta;
using namespace korslenta::testing;

namespace {

const std::string kDigest401 =
    "HTTP/1.1 401 Unauthorized\r\n"
    "WWW-Authenticate: Digest realm=\"reg\", nonce=\"n0nce\", qop=\"auth\", opaque=\"op\"\r\n"
    "Content-Length: 6\r\n\r\ndenied";

// The parameters of the Authorization header a request carried.
std::map<std::string, std::string> authorizationOf(const RecordingPeer::Request& request) {
    // The leading line break ties the match to the start of a header line. The searched text is 17
    // characters long, which is the offset added below to reach the value.
    const auto at = request.head.find("\r\nAuthorization: ");
    // With an empty map a later lookup by name yields an empty string, so a missing header shows
    // up as a failed comparison and not as a crash.
    if (at == std::string::npos) return {};
    const auto start = at + 17;
    const std::string value = request.head.substr(start, request.head.find("\r\n", start) - start);
    // An Authorization value has the same shape as a challenge, a scheme followed by name=value
    // pairs, so the challenge parser can read it.
    Challenge parsed = Challenge::parse(value);
    parsed.parameters["scheme"] = parsed.scheme;
    // The map loses the order and quoting of the parameters; the raw text is kept for checks on
    // those.
    parsed.parameters["raw"] = value;
    return parsed.parameters;
}

// The register refuses the credentials held: the user is asked, the request goes again with the
// ones given, and those the register took are reported. Asked twice at most; declined, never again.
TEST(RefusedCredentials, AreAskedForAndTheRequestRepeated) {
    // One round is the first request plus kMaxAuthRetries repeats. It takes this many 401s before
    // the client gives up and the user is asked.
    const std::vector<std::string> refused(HttpClient::kMaxAuthRetries + 1, kDigest401);
    struct Case {
        const char* what;
        std::vector<std::optional<Credentials>> answers;
        int refusals;  // final 401s before the register takes what it is given
        // Can be smaller than refusals and than the number of answers. In "wrong twice" three
        // rounds are refused and three answers are ready, but the user is asked twice and the
        // third answer, the right one, stays unused.
        int asked;
        bool answered;
    };
    const Credentials right{QStringLiteral("2"), QStringLiteral("77")};
    const Credentials wrong{QStringLiteral("2"), QStringLiteral("66")};
    for (const Case& c : std::vector<Case>{
             {"taken at once", {right}, 1, 1, true},
             {"wrong, then right", {wrong, right}, 2, 2, true},
             {"wrong twice", {wrong, wrong, right}, 3, 2, false},
             {"declined", {std::nullopt, right}, 2, 1, false},
         }) {
        SCOPED_TRACE(c.what);
        LinkFixture f;
        std::vector<std::string> script;
        // Each refusal is a full round of 401s, not a single one, because the client repeats by
        // itself before it reports failure.
        for (int i = 0; i < c.refusals; ++i)
            script.insert(script.end(), refused.begin(), refused.end());
        // A request goes first without credentials; the register's challenge takes the new ones.
        if (c.answered) script.insert(script.end(), {kDigest401, answer200("[]")});
        f.peer.script(script);
        f.ui.credentialAnswers = c.answers;
        f.link.beginCommand();
        f.link.newClient(f.ui);
        Failure failure;
        const std::optional<QString> answer =
            guardedGet(f.ctx, QStringLiteral("/cgi/tbl/PLU"), failure);
        EXPECT_EQ(answer.has_value(), c.answered);
        EXPECT_EQ(f.ui.credentialQuestions.size(), c.asked);
        // value(0) gives an empty string when nothing was asked, so this line fails without
        // reading past the end of the list.
        EXPECT_EQ(f.ui.credentialQuestions.value(0), QStringLiteral("1"));  // the user held
        if (c.answered) {
            EXPECT_EQ(f.ui.credentialsTaken, std::vector<Credentials>{right});
            // The last request is the one the register took, so it must carry the user name just
            // given and not the "1" held before.
            EXPECT_EQ(authorizationOf(f.peer.requests().back())["username"], "2");
        } else {
            EXPECT_TRUE(f.ui.credentialsTaken.empty());
            // However often the user was asked, the command ends with one failure and one box.
            EXPECT_EQ(failure.cause, FailureCause::AuthenticationFailed);
            ASSERT_EQ(f.ui.boxes.size(), 1u);
            EXPECT_EQ(f.ui.boxes[0].text,
                      QStringLiteral("Нет связи с РРО. Проверте настройки\n"
                                     "причина: неверный логин или пароль (401)"));
        }
    }
}

TEST(DigestExchange, GetAnswersWithRegisterCredentials) {
    LinkFixture f;
    f.peer.script({kDigest401, answer200("{\"model\":\"M\"}")});
    HttpClient& client = f.setup();
    int handlerCalls = 0;
    // Counts its calls and would agree to go on. It must stay uncalled, since the client already
    // holds credentials.
    client.setAuthorizationHandler([&](Authentication&) { return ++handlerCalls, true; });
    EXPECT_EQ(client.getJoiningUtf8Pairs(f.url("/cgi/state")), QStringLiteral("{\"model\":\"M\"}"));

    const auto requests = f.peer.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The first request goes without credentials: the digest needs the nonce, which comes only
    // with the 401.
    EXPECT_EQ(requests[0].head.find("Authorization"), std::string::npos);
    EXPECT_EQ(requests[1].connection, 0);  // the 401 kept the connection
    auto auth = authorizationOf(requests[1]);
    EXPECT_EQ(auth["scheme"], "Digest");
    EXPECT_EQ(auth["username"], "1");
    EXPECT_EQ(auth["uri"], "/cgi/state");
    EXPECT_EQ(auth["nc"], "00000001");
    EXPECT_EQ(auth["opaque"], "op");
    EXPECT_NE(auth["raw"].find("qop=\"auth\", nc=00000001, cnonce=\""), std::string::npos);
    // The client picks the cnonce itself, so it is read back from the request. The response is
    // then computed again from it, user "1", password "0" and the values in the challenge, and
    // must match what was sent.
    DigestInput expected{QStringLiteral("1"),
                         QStringLiteral("0"),
                         "reg",
                         "n0nce",
                         "MD5",
                         "op",
                         true,
                         false,
                         auth["cnonce"],
                         1,
                         QStringLiteral("GET"),
                         QStringLiteral("/cgi/state")};
    EXPECT_EQ(auth["response"], digestResponse(expected));
    EXPECT_EQ(handlerCalls, 0);
    EXPECT_EQ(f.ui.logLines, QStringList{QStringLiteral("проверка связи с рро")});
}

TEST(DigestExchange, PostThroughTheHandler) {
    LinkFixture f;
    f.peer.script({kDigest401, answer200("done")});
    HttpClient& client = f.setup();
    client.setMethodOverride(QStringLiteral(" PUT"));
    // With no credentials in the client the 401 has to go to the handler, and the "1" and "0"
    // hashed below come in through it.
    client.setUsername({});
    client.setPassword({});
    client.setAuthorizationHandler(authorizationForPost(f.ui, f.link.settings()));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.post(f.url("/cgi/tbl/PLU"), QStringList{QStringLiteral("[]")}),
              QStringLiteral("done"));
    // The exchange through this handler takes at least half a second. Only a lower bound is
    // checked, so a slow machine cannot fail the test.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));

    EXPECT_EQ(f.ui.logLines.count(QStringLiteral("Аутентификация Digest")), 1);
    const auto requests = f.peer.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The body has to be sent again with the repeat, since the refused request used it up.
    EXPECT_EQ(requests[1].body, "[]");
    // rfind from position 0 can match only at the very start, so a result of 0 means "begins
    // with".
    EXPECT_EQ(requests[1].head.rfind("POST /cgi/tbl/PLU HTTP/1.0\r\n", 0), 0u);
    // Two spaces follow the colon: one is the header separator, the other belongs to the value "
    // PUT".
    EXPECT_NE(requests[1].head.find("\r\nX-HTTP-Method-Override:  PUT\r\n"), std::string::npos);
    auto auth = authorizationOf(requests[1]);
    // The hash covers the method on the request line, POST, and not the PUT named in the override
    // header.
    DigestInput expected{QStringLiteral("1"),
                         QStringLiteral("0"),
                         "reg",
                         "n0nce",
                         "MD5",
                         "op",
                         true,
                         false,
                         auth["cnonce"],
                         1,
                         QStringLiteral("POST"),
                         QStringLiteral("/cgi/tbl/PLU")};
    EXPECT_EQ(auth["response"], digestResponse(expected));
    // Header order: Authorization between User-Agent and the override.
    EXPECT_LT(requests[1].head.find("User-Agent"), requests[1].head.find("Authorization"));
    EXPECT_LT(requests[1].head.find("Authorization"),
              requests[1].head.find("X-HTTP-Method-Override"));
}

TEST(DigestExchange, FourthUnauthorizedIsFinalAndNonceCountGrows) {
    LinkFixture f;
    // The client stops after the fourth 401: one request without credentials and three with them.
    // The fifth answer would turn a further repeat into a success and so expose it.
    f.peer.script({kDigest401, kDigest401, kDigest401, kDigest401, answer200("never reached")});
    EXPECT_THROW(f.setup().getJoiningUtf8Pairs(f.url("/cgi/state")), HttpError);
    const auto requests = f.peer.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(authorizationOf(requests[1])["nc"], "00000001");
    // Each 401 brings the same nonce, so the count must go on from the last use: requests[1] has 1
    // and requests[3], the third with credentials, has 3.
    EXPECT_EQ(authorizationOf(requests[3])["nc"], "00000003");
}

TEST(DigestExchange, ChallengesThatAreNotAnswered) {
    struct Case {
        const char* what;
        std::string challenge;
        const char* message;  // null: any failure
    };
    const Case cases[] = {
        {"SHA-512-256", "Digest realm=\"r\", nonce=\"n\", algorithm=SHA-512-256", "SHA-512-256"},
        {"unknown scheme", "Bearer realm=\"r\"", nullptr},
        {"auth-int only", "Digest realm=\"r\", nonce=\"n\", qop=\"auth-int\"", nullptr},
    };
    for (const Case& c : cases) {
        LinkFixture f;
        // The 200 waiting behind the challenge is bait: a client that answers the challenge gets
        // it, no exception is thrown and the test fails.
        f.peer.script({"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: " + c.challenge +
                           "\r\nContent-Length: 0\r\n\r\n",
                       answer200("no")});
        try {
            f.setup().getJoiningUtf8Pairs(f.url("/cgi/state"));
            ADD_FAILURE() << c.what << " was answered";
        } catch (const HttpError& e) {
            if (c.message) {
                // For an algorithm that is not supported, the whole message is the name of that
                // algorithm.
                EXPECT_STREQ(e.what(), c.message) << c.what;
            }
        }
        // A failure alone is not enough: a second request would mean that credentials had been
        // sent before the client gave up.
        EXPECT_EQ(f.peer.requests().size(), 1u) << c.what;
    }
}

TEST(BasicExchange, SecondChallengeOfferedIsUsedAndEmptyPasswordFails) {
    LinkFixture f;
    // Negotiate stands first and cannot be answered, so the client has to look on to the next
    // WWW-Authenticate line instead of failing on the first.
    f.peer.script(
        {"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Negotiate\r\n"
         "WWW-Authenticate: Basic realm=\"r\"\r\nContent-Length: 0\r\n\r\n",
         answer200("ok")});
    EXPECT_EQ(f.setup().getJoiningUtf8Pairs(f.url("/a")), QStringLiteral("ok"));
    EXPECT_EQ(authorizationOf(f.peer.requests().at(1))["raw"], "Basic MTow");  // "1:0"

    f.peer.script(
        {"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"r\"\r\nContent-Length: "
         "0\r\n\r\n"});
    HttpClient& client = f.setup();
    // A password of blanks counts as empty, and the request then fails without a repeat.
    client.setPassword(QStringLiteral("  "));
    EXPECT_THROW(client.getJoiningUtf8Pairs(f.url("/b")), HttpError);
    // Two requests from the first exchange and one from this one; the peer keeps its record across
    // both clients.
    EXPECT_EQ(f.peer.requests().size(), 3u);
}

TEST(Authorization, HandlerThatDeclinesFailsTheRequest) {
    LinkFixture f;
    f.peer.script({kDigest401, answer200("no")});
    HttpClient& client = f.setup();
    // An empty user name is enough to bring in the handler, though the password is still set.
    client.setUsername({});
    int calls = 0;
    client.setAuthorizationHandler([&](Authentication& a) {
        ++calls;
        EXPECT_EQ(a.scheme, QStringLiteral("Digest"));
        // The handler sees the path together with the query, the form in which the target goes on
        // the request line.
        EXPECT_EQ(a.requestTarget, QStringLiteral("/cgi/state?x"));
        return false;
    });
    EXPECT_THROW(client.getJoiningUtf8Pairs(f.url("/cgi/state?x")), HttpError);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(f.peer.requests().size(), 1u);
}

}  // namespace
