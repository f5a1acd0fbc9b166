/*
 * Pins the HTTP client down to the bytes on the wire: request heads and bodies going out; status,
 * framing, limits and connection reuse coming back. The fixture's peer plays raw answers from a
 * script and records each request with the index of its connection. Tests set up a client through
 * the fixture, send by GET or POST and compare with the recording; failures surface as HttpError,
 * some with an exact message. Several tests send more than one request through one client, because
 * cookies and a kept connection carry over.
 */
#include <gtest/gtest.h>

#include "http/RequestHead.h"
#include "tests/support/LinkFixture.h"

using namespace korslenta;
using namespace korslenta::testing;

namespace {

const std::string kFixedHeaders =
    "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
    "Accept-Encoding: identity\r\n";
const std::string kUserAgent = "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";

TEST(RequestBytes, GetStateExactly) {
    LinkFixture f;
    f.peer.script({answer200("{}")});
    f.setup().getJoiningUtf8Pairs(f.link.baseUrl() + "/cgi/state");
    const std::string a = f.peer.address();
    ASSERT_EQ(f.peer.requests().size(), 1u);
    // The whole request is compared, so an added header, a changed order or a lost space breaks
    // this test.
    EXPECT_EQ(f.peer.requests()[0].raw(), "GET /cgi/state HTTP/1.1\r\nHost: " + a + "\r\n" +
                                              kFixedHeaders + "Referer: http://" + a +
                                              "/index.html\r\n" + kUserAgent + "\r\n");
}

TEST(RequestBytes, PostOfEmptyArrayWithPutOverride) {
    LinkFixture f;
    f.peer.script({answer200("ok")});
    HttpClient& client = f.setup();
    client.setMethodOverride(QStringLiteral(" PUT"));
    client.post(f.link.baseUrl() + "/cgi/tbl/PLU", QStringList{QStringLiteral("[]")});
    const std::string a = f.peer.address();
    ASSERT_EQ(f.peer.requests().size(), 1u);
    // A POST goes as HTTP/1.0 and so has to ask for keep-alive by name. A body given as a list of
    // strings is sent as a form, which is where the Content-Type comes from.
    EXPECT_EQ(f.peer.requests()[0].raw(),
              "POST /cgi/tbl/PLU HTTP/1.0\r\nConnection: keep-alive\r\n"
              "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 2\r\nHost: " +
                  a + "\r\n" + kFixedHeaders + "Referer: http://" + a + "/index.html\r\n" +
                  kUserAgent + "X-HTTP-Method-Override:  PUT\r\n\r\n[]");
}

TEST(RequestBytes, StreamBodyHasNoContentType) {
    LinkFixture f;
    f.peer.script({answer200("ok")});
    HttpClient& client = f.setup();
    client.setMethodOverride(QStringLiteral(" PATCH"));
    const QByteArray json = QStringLiteral("[{\"Name\":\"Хлеб\"}]").toUtf8();
    // This overload sends the bytes as they are and names no type for them, unlike the one that
    // takes a string list.
    client.post(f.link.baseUrl() + "/cgi/tbl/PLU", json);
    const auto request = f.peer.requests().at(0);
    EXPECT_EQ(request.body, json.toStdString());
    EXPECT_EQ(request.head.find("Content-Type"), std::string::npos);
    // The length counts bytes and not characters: the text has 17 characters, but the four
    // Cyrillic letters take two bytes each, which makes 21.
    EXPECT_NE(request.head.find("\r\nContent-Length: " + std::to_string(json.size()) + "\r\n"),
              std::string::npos);
    EXPECT_NE(request.head.find("\r\nX-HTTP-Method-Override:  PATCH\r\n"), std::string::npos);
}

TEST(RequestBytes, HostAndRefererForNamedPorts) {
    RequestHead head;
    head.method = QStringLiteral("GET");
    head.url = RequestUrl::parse(QStringLiteral("http://192.168.0.2:80/cgi/state"));
    head.referer = QStringLiteral("http://192.168.0.2:80/index.html");
    const QByteArray port80 = head.bytes();
    // Port 80 is the default and is left out of Host even when the address spells it out, while
    // the Referer goes exactly as it was set.
    EXPECT_TRUE(port80.contains("\r\nHost: 192.168.0.2\r\n")) << port80.toStdString();
    EXPECT_TRUE(port80.contains("\r\nReferer: http://192.168.0.2:80/index.html\r\n"));

    head.url = RequestUrl::parse(QStringLiteral("http://192.168.0.2:8080/cgi/state"));
    EXPECT_EQ(head.url.address.port, 8080);
    EXPECT_TRUE(head.bytes().contains("\r\nHost: 192.168.0.2:8080\r\n"));

    head.url = RequestUrl::parse(QStringLiteral("http://192.168.0.2/cgi/proc/register?clear"));
    // Without a port in the address 80 is filled in, and Host again leaves it out.
    EXPECT_EQ(head.url.address.port, 80);
    EXPECT_TRUE(head.bytes().startsWith("GET /cgi/proc/register?clear HTTP/1.1\r\n"));
    EXPECT_TRUE(head.bytes().contains("\r\nHost: 192.168.0.2\r\n"));
}

TEST(RequestBytes, ListBodyJoinsLinesAndTrimsEnds) {
    EXPECT_EQ(listBody({QStringLiteral("[]")}), "[]");
    // Lines are joined by "&", then the blanks at both ends go: the space before a and the tab
    // after Ж. The letter itself does not fit the encoding used for lists and becomes a single
    // "?".
    EXPECT_EQ(listBody({QStringLiteral(" a=1"), QStringLiteral("b=Ж\t")}), "a=1&b=?");
}

TEST(RequestRefusal, Http11MethodsOverHttp10AreNotSent) {
    LinkFixture f;
    // Case does not matter to the refusal, but a leading space does: " PUT" in the tests above is
    // sent, while "PUT" here is refused.
    for (const char* methodOverride : {"PUT", "patch", "DELETE", "Options", "TRACE"}) {
        HttpClient& client = f.setup();
        client.setMethodOverride(QString::fromLatin1(methodOverride));
        try {
            client.post(f.link.baseUrl() + "/cgi/tbl/PLU", QStringList{QStringLiteral("[]")});
            ADD_FAILURE() << methodOverride << " was sent";
        } catch (const HttpError& e) {
            EXPECT_STREQ(e.what(), "Request method requires HTTP version 1.1");
        }
    }
    // The refusal comes before connecting, so the peer sees no connection at all.
    EXPECT_EQ(f.peer.connectionCount(), 0);
}

TEST(AnswerStatus, RedirectIsNotFollowedAndOtherStatusesFail) {
    LinkFixture f;
    f.peer.script({"HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 3\r\n\r\nabc",
                   "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n"});
    HttpClient& client = f.setup();
    // A redirect counts as a failure like the 500 after it, and the client can still be used for
    // the next request.
    EXPECT_THROW(client.getJoiningUtf8Pairs(f.url("/cgi/state")), HttpError);
    EXPECT_THROW(client.getJoiningUtf8Pairs(f.url("/cgi/state")), HttpError);
    const auto requests = f.peer.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].head.rfind("GET /cgi/state ", 0), 0u);  // never "/elsewhere"
}

TEST(AnswerStatus, NoContentAndInterimContinue) {
    LinkFixture f;
    // The 204 has no length and needs none: its answer ends with the head, and waiting for a body
    // would run into the timeout. The 100 is only interim, so the client drops it and reads on to
    // the 200 behind it.
    f.peer.script({"HTTP/1.1 204 No Content\r\n\r\n",
                   "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"});
    HttpClient& client = f.setup();
    EXPECT_EQ(client.getJoiningUtf8Pairs(f.url("/a")), QString());
    EXPECT_EQ(client.getJoiningUtf8Pairs(f.url("/b")), QStringLiteral("ok"));
}

TEST(AnswerBody, Framings) {
    struct Case {
        const char* what;
        RecordingPeer::Answer answer;
        QString expected;
    };
    // Each row ends the body in its own way. The chunks hold 4 and 3 bytes, {"a" and :1}, then a
    // chunk of size 0 and a trailer line that must not reach the text. The multipart row has no
    // length and stays open, so only the closing boundary ends it; the boundary lines remain in
    // the text.
    const Case cases[] = {
        {"chunked with trailer",
         {"HTTP/1.1 200 OK\r\nTransfer-Encoding: "
          "chunked\r\n\r\n4\r\n{\"a\"\r\n3\r\n:1}\r\n0\r\nX-T: 1\r\n\r\n"},
         QStringLiteral("{\"a\":1}")},
        {"until close", {"HTTP/1.0 200 OK\r\n\r\nall of it", true}, QStringLiteral("all of it")},
        {"bare LF line ends", {"HTTP/1.1 200 OK\nContent-Length: 2\n\nhi"}, QStringLiteral("hi")},
        {"multipart up to the closing boundary",
         {"HTTP/1.1 200 OK\r\nContent-Type: multipart/mixed; "
          "boundary=XY\r\n\r\n--XY\r\n\r\npart\r\n--XY--\r\n"},
         QStringLiteral("--XY\r\n\r\npart\r\n--XY--\r\n")},
    };
    for (const Case& c : cases) {
        LinkFixture f;
        f.peer.scriptAnswers({c.answer});
        EXPECT_EQ(f.setup().getJoiningUtf8Pairs(f.url("/x")), c.expected) << c.what;
    }
}

TEST(AnswerBody, CyrillicWithoutAndWithCharset) {
    LinkFixture f;
    const std::string utf8 = "\xD0\x9F\xD1\x80";
    f.peer.script({answer200(utf8), answer200(utf8, "application/json; charset=utf-8")});
    HttpClient& client = f.setup();
    // Without a charset each byte becomes one character, and the client then joins the pairs: D0
    // 9F gives П. With the charset named the text is already right and the joining must leave it
    // alone.
    EXPECT_EQ(client.getJoiningUtf8Pairs(f.url("/a")), QStringLiteral("Пр"));
    EXPECT_EQ(client.getJoiningUtf8Pairs(f.url("/b")), QStringLiteral("Пр"));
}

TEST(AnswerHead, LineLengthLimit) {
    // The longest line accepted and the first one that is too long.
    for (const std::size_t length : {std::size_t(16384), std::size_t(16385)}) {
        LinkFixture f;
        // The name, colon and space take 8 characters, so the line has exactly the wanted length,
        // line break not counted.
        const std::string field = "X-Long: " + std::string(length - 8, 'a');
        f.peer.script({"HTTP/1.1 200 OK\r\n" + field + "\r\nContent-Length: 2\r\n\r\nok"});
        HttpClient& client = f.setup();
        if (length == 16384) {
            EXPECT_EQ(client.getJoiningUtf8Pairs(f.url("/x")), QStringLiteral("ok"));
        } else {
            try {
                client.getJoiningUtf8Pairs(f.url("/x"));
                ADD_FAILURE() << "a line of " << length << " bytes was accepted";
            } catch (const HttpError& e) {
                EXPECT_STREQ(e.what(), "Max line length exceeded.");
            }
        }
    }
}

TEST(AnswerBody, SizeLimit) {
    LinkFixture f;
    const std::size_t tooLarge = std::size_t(HttpClient::kMaxBodySize) + 1;
    // The first answer announces one byte more than the limit and sends none of it. The second
    // gives no length, so the excess can be noticed only while reading.
    f.peer.script({"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(tooLarge) + "\r\n\r\n",
                   "HTTP/1.0 200 OK\r\n\r\n" + std::string(tooLarge, 'y')});
    HttpClient& client = f.setup();
    EXPECT_THROW(client.getJoiningUtf8Pairs(f.url("/length")), HttpError);
    EXPECT_THROW(client.getJoiningUtf8Pairs(f.url("/until-close")), HttpError);
}

TEST(Connection, GetKeepsItPostOnlyWhenAskedAndCookiesGoBack) {
    LinkFixture f;
    // Connection by connection: /1 and /2 share 0. /3 opens 1, which closes after its answer
    // because HTTP/1.0 without keep-alive does not last. /4 opens 2, which is kept, so /5 goes
    // into it and is told to close. /6 therefore opens 3.
    f.peer.script({
        "HTTP/1.1 200 OK\r\nSet-Cookie: sid=abc; Path=/\r\nContent-Length: 0\r\n\r\n",
        "HTTP/1.1 200 OK\r\nSet-Cookie: lang=ru\r\nContent-Length: 0\r\n\r\n",
        "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n",  // POST: no keep-alive, closed
        "HTTP/1.0 200 OK\r\nConnection: Keep-Alive\r\nContent-Length: 0\r\n\r\n",
        "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 0\r\n\r\n",
        "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n",
    });
    HttpClient& client = f.setup();
    client.getJoiningUtf8Pairs(f.url("/1"));
    client.getJoiningUtf8Pairs(f.url("/2"));
    client.post(f.url("/3"), QByteArray("x"));
    client.post(f.url("/4"), QByteArray("x"));
    client.getJoiningUtf8Pairs(f.url("/5"));
    client.getJoiningUtf8Pairs(f.url("/6"));
    const auto requests = f.peer.requests();
    ASSERT_EQ(requests.size(), 6u);
    // A POST that adds never goes into a kept-alive connection: /3 and /4 open their own.
    const int expectedConnection[] = {0, 0, 1, 2, 2, 3};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(requests[i].connection, expectedConnection[i]) << i;
    EXPECT_EQ(requests[0].head.find("Cookie"), std::string::npos);
    // Only the name and value go back, without the Path attribute. Matching the end of the head
    // also fixes Cookie as the last header.
    EXPECT_TRUE(requests[1].head.ends_with("\r\nCookie: sid=abc\r\n\r\n"));
    // Cookies outlive the connection they came on: both were set on 0 and are sent on 3, in the
    // order in which they were set.
    EXPECT_TRUE(requests[5].head.ends_with("\r\nCookie: sid=abc; lang=ru\r\n\r\n"));
}

TEST(Failures, EmptyAddressFailsAtOnce) {
    LinkFixture f;
    f.ui.addressText.clear();
    // With no address there is no host to connect to, and the failure is the same HttpError as one
    // from the network.
    EXPECT_THROW(f.setup().getJoiningUtf8Pairs(f.link.baseUrl() + "/cgi/state"), HttpError);
}

TEST(Failures, RefusedClosedAndSilentPeers) {
    LinkFixture f;
    // The first peer closes without sending a byte, the second stays open and silent. One client
    // goes through both and then a refused port, so no failure may leave it unusable.
    f.peer.scriptAnswers({{"", true}, {"", false, true}});
    HttpClient& client = f.setup();
    try {
        client.getJoiningUtf8Pairs(f.url("/closed"));
        ADD_FAILURE() << "closed before the status line";
    } catch (const HttpError&) {
    }
    try {
        client.getJoiningUtf8Pairs(f.url("/silent"));
        ADD_FAILURE() << "a silent peer gave an answer";
    } catch (const HttpError& e) {
        EXPECT_STREQ(e.what(), "Read timed out.");
    }
    int unusedPort;
    {
        // Taking the port of a peer that has just gone gives a number on which nothing listens,
        // without fixing one in the test.
        RecordingPeer gone;
        unusedPort = gone.port();
    }
    EXPECT_THROW(
        client.getJoiningUtf8Pairs(QStringLiteral("http://127.0.0.1:%1/x").arg(unusedPort)),
        HttpError);
}

}  // namespace
