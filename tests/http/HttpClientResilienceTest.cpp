// The client against peers that bend HTTP the way small embedded servers do: loose answer heads,
// kept-alive connections closed under a request, answers that trickle in, and every failure's
// cause.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "http/AnswerHead.h"
#include "http/HttpClient.h"
#include "tests/support/RecordingPeer.h"

using namespace korslenta;
using namespace korslenta::testing;
using namespace std::chrono_literals;

namespace {

const std::string kNext = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nnext";

struct Client {
    RecordingPeer& peer;
    HttpClient http{300ms, 300ms, 2000ms};

    explicit Client(RecordingPeer& p, const QString& user = QStringLiteral("1")) : peer(p) {
        http.setUsername(user);
        http.setPassword(QStringLiteral("0"));
    }
    QString url(const char* path) const {
        return QString::fromStdString("http://" + peer.address()) + path;
    }
    QString get(const char* path = "/cgi/state") { return http.getJoiningUtf8Pairs(url(path)); }
    QString post(const char* path = "/cgi/tbl/PLU") {
        return http.post(url(path), QByteArray("[{\"Code\":1}]"));
    }
};

HttpError failureOf(const std::function<void()>& request) {
    try {
        request();
    } catch (const HttpError& e) {
        return e;
    }
    return HttpError(HttpFailure::Other, "no failure");
}

bool hasAuthorization(const RecordingPeer::Request& request) {
    return request.head.find("\r\nAuthorization: ") != std::string::npos;
}

TEST(AnswerHead, WhatSmallServersSendIsRead) {
    struct Case {
        const char* what;
        std::string answer;
        QString body;
        int nextConnection;  // where the following request goes: the head's framing must be right
    };
    const Case cases[] = {
        {"no reason phrase", "HTTP/1.1 200\r\nContent-Length: 2\r\n\r\nok", "ok", 0},
        {"blanks between the words", "HTTP/1.1  200  OK \r\nContent-Length: 2\r\n\r\nok", "ok", 0},
        {"chunked wins over Content-Length",
         "HTTP/1.1 200 OK\r\nContent-Length: 50\r\nTransfer-Encoding: chunked\r\n\r\n"
         "2\r\nok\r\n0\r\n\r\n",
         "ok", 0},
        {"chunked among other codings, any case",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: identity, Chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n",
         "ok", 0},
        {"a line without a colon is skipped",
         "HTTP/1.1 200 OK\r\nthis is no header\r\nContent-Length: 2\r\n\r\nok", "ok", 0},
        {"blanks around the name",
         "HTTP/1.1 200 OK\r\nServer : x\r\n\tContent-Length :  2 \r\n\r\nok", "ok", 0},
        {"control bytes in a value",
         "HTTP/1.1 200 OK\r\nX-C: a\x01\x7f b\r\nContent-Length: 2\r\n\r\nok", "ok", 0},
        {"Connection close with blanks",
         "HTTP/1.1 200 OK\r\nConnection :  Close \r\nContent-Length: 2\r\n\r\nok", "ok", 1},
        {"repeated equal lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2, 2\r\n\r\nok", "ok", 0},
        {"lower-case protocol word", "http/1.1 200 ok\r\nContent-Length: 2\r\n\r\nok", "ok", 0},
    };
    for (const Case& c : cases) {
        RecordingPeer peer;
        peer.script({c.answer, kNext});
        Client client(peer);
        try {
            EXPECT_EQ(client.get(), c.body) << c.what;
            EXPECT_EQ(client.get(), QStringLiteral("next")) << c.what;
        } catch (const HttpError& e) {
            ADD_FAILURE() << c.what << ": " << e.what();
        }
        const auto requests = peer.requests();
        ASSERT_EQ(requests.size(), 2u) << c.what;
        EXPECT_EQ(requests[1].connection, c.nextConnection) << c.what;
    }
}

TEST(AnswerHead, ValuesKeepTheirBytesAndNamesLoseTheirBlanks) {
    const HttpAnswer head =
        parseAnswerHead({"HTTP/1.0 401", "WWW-Authenticate : Basic realm=\"r\x01\"", "no colon",
                         ": no name", "X-Empty:"});
    EXPECT_EQ(head.status, 401);
    EXPECT_EQ(head.version, 10u);
    EXPECT_EQ(head.reason, "");
    ASSERT_EQ(head.fields.size(), 2u);
    EXPECT_EQ(head.field("www-authenticate"), "Basic realm=\"r\x01\"");
    EXPECT_EQ(head.field("X-Empty"), "");
}

TEST(AnswerHead, WhatCannotBeReadFailsAsMalformed) {
    for (const std::string answer : {
             "HTTP/1.1 OK\r\nContent-Length: 0\r\n\r\n",
             "HTTP/1.1 20\r\nContent-Length: 0\r\n\r\n",
             "HTTP/1.1 2000 OK\r\nContent-Length: 0\r\n\r\n",
             "ICY 200 OK\r\nContent-Length: 0\r\n\r\n",
             "HTTP/1.1 200 OK\r\nContent-Length: two\r\n\r\n",
             "HTTP/1.1 200 OK\r\nContent-Length: 2, 3\r\n\r\nok",
             "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
         }) {
        RecordingPeer peer;
        peer.script({answer});
        Client client(peer);
        EXPECT_EQ(failureOf([&] { client.get(); }).cause(), HttpFailure::Malformed) << answer;
    }
}

// The repeat after a 401 follows the challenge on its connection when the register kept that
// open, and on a fresh one when the register ended it; an add whose repeat died unanswered on
// the kept connection is a lost answer, never sent again.
TEST(KeptAliveConnection, RepeatAfterUnauthorizedMeetsWhatThePeerDidWithTheConnection) {
    enum class After401 {
        closesWithIt,        // the end arrives with the 401 itself
        closesLater,         // a moment later, reading nothing more
        keepsIt,             // and answers the repeat there
        takesRepeatSilently  // reads the repeat and closes without an answer
    };
    enum class Request { get, add, update };
    struct Case {
        const char* what;
        Request request;
        After401 peer;
        int repeatConnection;  // where the answered request went; -1: the request fails
        std::size_t requests;  // as the peer recorded them
    };
    const Case cases[] = {
        {"GET, closed with the 401", Request::get, After401::closesWithIt, 1, 2},
        {"add, closed with the 401", Request::add, After401::closesWithIt, 1, 2},
        {"update, closed with the 401", Request::update, After401::closesWithIt, 1, 2},
        {"GET, closed later", Request::get, After401::closesLater, 1, 2},
        {"update, closed later", Request::update, After401::closesLater, 1, 2},
        {"GET, kept", Request::get, After401::keepsIt, 0, 2},
        {"add, kept", Request::add, After401::keepsIt, 0, 2},
        {"update, kept", Request::update, After401::keepsIt, 0, 2},
        {"GET, repeat taken unanswered", Request::get, After401::takesRepeatSilently, 1, 3},
        {"add, repeat taken unanswered", Request::add, After401::takesRepeatSilently, -1, 2},
        {"update, repeat taken unanswered", Request::update, After401::takesRepeatSilently, 1, 3},
    };
    for (const char* version : {"HTTP/1.0", "HTTP/1.1"}) {
        for (const Case& c : cases) {
            const std::string what = std::string(version) + " " + c.what;
            const bool post = c.request != Request::get;
            RecordingPeer peer;
            // POST keeps its connection only when the answer asks for it.
            RecordingPeer::Answer unauthorized{
                std::string(version) +
                " 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"r\"\r\n" +
                (post || std::string(version) == "HTTP/1.0" ? "Connection: keep-alive\r\n" : "") +
                "Content-Length: 0\r\n\r\n"};
            unauthorized.closeWithIt = c.peer == After401::closesWithIt;
            unauthorized.closeAfter = c.peer == After401::closesLater;
            unauthorized.closeDelay = 20ms;
            peer.scriptAnswers({unauthorized});
            if (c.peer == After401::takesRepeatSilently) peer.scriptAnswers({{"", true}});
            peer.script({kNext});
            Client client(peer);
            client.http.setPostRepeatable(c.request == Request::update);
            if (c.repeatConnection < 0) {
                EXPECT_EQ(failureOf([&] { client.post(); }).cause(), HttpFailure::Other) << what;
                EXPECT_EQ(peer.connectionCount(), 1) << what << ": an add went again";
            } else {
                try {
                    EXPECT_EQ(post ? client.post() : client.get(), QStringLiteral("next")) << what;
                } catch (const HttpError& e) {
                    ADD_FAILURE() << what << ": " << e.what();
                }
            }
            const auto requests = peer.requests();
            ASSERT_EQ(requests.size(), c.requests) << what;
            EXPECT_FALSE(hasAuthorization(requests[0])) << what;
            for (std::size_t n = 1; n < requests.size(); ++n) {
                EXPECT_TRUE(hasAuthorization(requests[n])) << what;
                if (post) {
                    EXPECT_EQ(requests[n].body, "[{\"Code\":1}]") << what;
                }
            }
            if (c.repeatConnection >= 0) {
                EXPECT_EQ(requests.back().connection, c.repeatConnection) << what;
            }
        }
    }
}

// A POST that adds records is carried out by a register that then closes without answering: the
// records are there, so the client must not send them again (the register would refuse them all
// as existing, and a write that worked would read as refused).
TEST(KeptAliveConnection, AnAddWhoseAnswerIsLostIsNeverSentAgain) {
    const std::string digest401 =
        "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"r\", nonce=\"n1\", "
        "qop=\"auth\"\r\nContent-Length: 0\r\n\r\n";
    {  // the authorised add is stored, and the register closes
        RecordingPeer peer;
        peer.script({digest401});
        peer.scriptAnswers({{"", true}});
        Client client(peer);
        EXPECT_EQ(failureOf([&] { client.post(); }).cause(), HttpFailure::Other);
        const auto requests = peer.requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_NE(requests[1].head.find("nc=00000001"), std::string::npos);
        EXPECT_EQ(requests[1].connection, 1) << "an add went into a kept-alive connection";
    }
    {  // an add after a kept-alive answer goes on a fresh connection, and only once
        RecordingPeer peer;
        peer.script({kNext});
        peer.scriptAnswers({{"", true}});
        Client client(peer);
        client.get();
        EXPECT_EQ(failureOf([&] { client.post(); }).cause(), HttpFailure::Other);
        const auto requests = peer.requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[1].connection, 1);
    }
    {  // an update may go again when the kept-alive connection dies under it
        RecordingPeer peer;
        peer.script({kNext});
        peer.scriptAnswers({{"", true}});
        peer.script({kNext});
        Client client(peer);
        client.http.setPostRepeatable(true);
        client.get();
        EXPECT_EQ(client.post(), QStringLiteral("next"));
        const auto requests = peer.requests();
        ASSERT_EQ(requests.size(), 3u);
        EXPECT_EQ(requests[1].connection, 0);
        EXPECT_EQ(requests[2].connection, 1);
    }
}

// A reused nonce counts up: the second request answered with the same challenge carries nc 2.
TEST(KeptAliveConnection, ASecondAnswerToTheSameNonceCountsUp) {
    const std::string digest401 =
        "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"r\", nonce=\"n1\", "
        "qop=\"auth\"\r\nContent-Length: 0\r\n\r\n";
    RecordingPeer peer;
    peer.script({digest401, kNext, digest401, kNext});
    Client client(peer);
    client.get();
    client.get();
    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_NE(requests[1].head.find("nc=00000001"), std::string::npos);
    EXPECT_NE(requests[3].head.find("nc=00000002"), std::string::npos);
}

TEST(KeptAliveConnection, OnlyARequestWithoutAnyAnswerIsSentAgain) {
    {  // an answer that had begun is never sent again
        RecordingPeer peer;
        peer.script({kNext});
        peer.scriptAnswers({{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", true}});
        Client client(peer);
        client.get();
        EXPECT_EQ(failureOf([&] { client.get(); }).cause(), HttpFailure::Other);
        EXPECT_EQ(peer.requests().size(), 2u);
    }
    {  // a silent peer is not asked twice
        RecordingPeer peer;
        peer.script({kNext});
        peer.scriptAnswers({{"", false, true}});
        Client client(peer);
        client.get();
        EXPECT_EQ(failureOf([&] { client.get(); }).cause(), HttpFailure::TimedOut);
        EXPECT_EQ(peer.requests().size(), 2u);
    }
    {  // a fresh connection that fails is a plain failure
        RecordingPeer peer;
        peer.scriptAnswers({{"", true}});
        Client client(peer);
        EXPECT_EQ(failureOf([&] { client.get(); }).cause(), HttpFailure::Other);
        EXPECT_EQ(peer.connectionCount(), 1);
        EXPECT_EQ(peer.requests().size(), 1u);
    }
}

TEST(AnswerTime, APeerThatDripsIsCutOffByTheWholeAnswerLimit) {
    RecordingPeer peer;
    RecordingPeer::Answer drip{"HTTP/1.1 200 OK\r\nContent-Length: 200\r\n\r\n" +
                               std::string(200, 'x')};
    drip.dripEvery = 20ms;  // each wait is far below the read limit; the whole takes 5 s
    peer.scriptAnswers({drip});
    HttpClient client(300ms, 300ms, 600ms);
    const auto start = std::chrono::steady_clock::now();
    const HttpError e = failureOf([&] {
        client.getJoiningUtf8Pairs(QString::fromStdString("http://" + peer.address() + "/x"));
    });
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_EQ(e.cause(), HttpFailure::TimedOut);
    EXPECT_EQ(e.limit(), 600ms);
    EXPECT_STREQ(e.what(), "Answer timed out.");
}

// With no user name the credentials come from the authorization handler; with none attached
// there are no credentials, and nothing is sent again.
TEST(EmptyUserName, CredentialsComeOnlyFromTheHandler) {
    for (const std::string challenge : {"Basic realm=\"r\"", "Digest realm=\"r\", nonce=\"n\""}) {
        const std::string unauthorized =
            "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: " + challenge +
            "\r\nContent-Length: 0\r\n\r\n";
        {
            RecordingPeer peer;
            peer.script({unauthorized, kNext});
            Client client(peer, QString());
            const HttpError e = failureOf([&] { client.get(); });
            EXPECT_EQ(e.cause(), HttpFailure::AuthenticationFailed) << challenge;
            EXPECT_EQ(e.status(), 401) << challenge;
            EXPECT_EQ(peer.requests().size(), 1u) << challenge;
        }
        {
            RecordingPeer peer;
            peer.script({unauthorized, kNext});
            Client client(peer, QString());
            int calls = 0;
            client.http.setAuthorizationHandler([&](Authentication& a) {
                ++calls;
                a.username = QStringLiteral("7");
                a.password = QStringLiteral("8");
                return true;
            });
            EXPECT_EQ(client.get(), QStringLiteral("next")) << challenge;
            EXPECT_EQ(calls, 1) << challenge;
            const std::string head = peer.requests().at(1).head;
            EXPECT_TRUE(head.find("Authorization: Basic Nzo4\r\n") != std::string::npos ||
                        head.find("username=\"7\"") != std::string::npos)
                << challenge << head;
        }
    }
}

TEST(Failures, EachNamesItsCause) {
    const std::string unauthorized =
        "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"r\"\r\nContent-Length: "
        "0\r\n\r\n";
    struct Case {
        const char* what;
        std::vector<std::string> answers;
        HttpFailure cause;
        int status;
    };
    const Case cases[] = {
        {"error status",
         {"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n"},
         HttpFailure::Status,
         500},
        {"redirect",
         {"HTTP/1.1 302 Found\r\nLocation: /\r\nContent-Length: 0\r\n\r\n"},
         HttpFailure::Status,
         302},
        {"fourth 401",
         {unauthorized, unauthorized, unauthorized, unauthorized},
         HttpFailure::AuthenticationFailed,
         401},
        {"401 without a challenge",
         {"HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n"},
         HttpFailure::AuthenticationFailed,
         401},
        {"unsupported digest",
         {"HTTP/1.1 401 No\r\nWWW-Authenticate: Digest nonce=\"n\", algorithm=SHA-512-256\r\n"
          "Content-Length: 0\r\n\r\n"},
         HttpFailure::UnsupportedAlgorithm,
         401},
        {"body too large",
         {"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(HttpClient::kMaxBodySize + 1) +
          "\r\n\r\n"},
         HttpFailure::TooLarge,
         0},
    };
    for (const Case& c : cases) {
        RecordingPeer peer;
        peer.script(c.answers);
        Client client(peer);
        const HttpError e = failureOf([&] { client.get(); });
        EXPECT_EQ(e.cause(), c.cause) << c.what << ": " << e.what();
        EXPECT_EQ(e.status(), c.status) << c.what;
    }

    int unusedPort;
    {
        RecordingPeer gone;
        unusedPort = gone.port();
    }
    HttpClient client(300ms, 300ms);
    EXPECT_EQ(
        failureOf([&] {
            client.getJoiningUtf8Pairs(QStringLiteral("http://127.0.0.1:%1/x").arg(unusedPort));
        }).cause(),
        HttpFailure::Connect);
    EXPECT_EQ(failureOf([&] { client.getJoiningUtf8Pairs(QStringLiteral("http:///x")); }).cause(),
              HttpFailure::InvalidAddress);
    RecordingPeer silent;
    silent.scriptAnswers({{"", false, true}});
    const HttpError timedOut = failureOf([&] {
        client.getJoiningUtf8Pairs(QString::fromStdString("http://" + silent.address() + "/x"));
    });
    EXPECT_EQ(timedOut.cause(), HttpFailure::TimedOut);
    EXPECT_EQ(timedOut.limit(), 300ms);
}

}  // namespace
