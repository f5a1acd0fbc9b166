// Basic and Digest authentication as the register's client meets them.
#include <gtest/gtest.h>

#include <map>

#include "emulator/Hashes.h"
#include "tests/emulator/LoopbackHttp.h"

namespace korslenta::emulator::testing {
namespace {

// Our wrappers around the library: digests as lower-case hex, base64 with its padding.
TEST(Hashes, KnownValues) {
    EXPECT_EQ(md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(base64(""), "");
    // The three inputs cover the three padding cases: 3 bytes encode with no '=', the 19 bytes of
    // the next one leave a single byte over and take two, and 2 bytes take one.
    EXPECT_EQ(base64("1:0"), "MTow");
    EXPECT_EQ(base64("Aladdin:open sesame"), "QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
    EXPECT_EQ(base64("ab"), "YWI=");
}

// The challenge's parameters; values unquoted.
std::map<std::string, std::string> challengeParameters(std::string_view header) {
    std::map<std::string, std::string> parameters;
    // Drops the scheme word, such as "Digest ". Without a blank, find gives npos, npos + 1 wraps
    // to 0 and nothing is dropped.
    header.remove_prefix(header.find(' ') + 1);
    // Each round eats one name=value pair from the front of the view, so the loop ends when the
    // header is used up.
    while (!header.empty()) {
        const std::size_t equals = header.find('=');
        std::string name(header.substr(0, equals));
        // From the second pair on, the text before '=' still carries the separator: ", nonce"
        // becomes "nonce".
        name.erase(0, name.find_first_not_of(", "));
        header.remove_prefix(equals + 1);
        std::string value;
        if (header.front() == '"') {
            // The search for the closing quote starts behind the opening one, so a comma inside a
            // quoted value does not end it. For "auth" in quotes, close is 5 and substr(1, 4)
            // gives the bare word.
            const std::size_t close = header.find('"', 1);
            value = header.substr(1, close - 1);
            header.remove_prefix(close + 1);
        } else {
            const std::size_t comma = header.find(',');
            value = header.substr(0, comma);
            // The comma stays in the view, to be stripped from the next name. The last value has
            // no comma, so it takes the rest and empties the view, which ends the loop.
            header.remove_prefix(comma == std::string_view::npos ? header.size() : comma);
        }
        parameters[name] = value;
    }
    return parameters;
}

// The Authorization value the register's client computes (RFC 2617, qop auth).
std::string digestAuthorization(const std::map<std::string, std::string>& challenge,
                                const std::string& user, const std::string& password,
                                const std::string& method, const std::string& uri,
                                const std::string& nc) {
    // A constant client nonce keeps the result a pure function of the arguments, so two headers
    // for the same challenge differ only by what a test varies.
    const std::string cnonce = md5Hex("some local time");
    // at() throws when the challenge lacks a parameter, so an incomplete challenge fails the test
    // here instead of yielding a hash over an empty text.
    const std::string ha1 = md5Hex(user + ":" + challenge.at("realm") + ":" + password);
    const std::string ha2 = md5Hex(method + ":" + uri);
    // The count and the qop value are hashed too. A new nc therefore needs a whole new header;
    // editing the nc field alone would no longer match the response.
    const std::string response =
        md5Hex(ha1 + ":" + challenge.at("nonce") + ":" + nc + ":" + cnonce + ":auth:" + ha2);
    return "Digest username=\"" + user + "\", realm=\"" + challenge.at("realm") + "\", nonce=\"" +
           challenge.at("nonce") + "\", algorithm=\"MD5\", uri=\"" + uri +
           "\", qop=\"auth\", nc=" + nc + ", cnonce=\"" + cnonce + "\", response=\"" + response +
           "\", opaque=\"" + challenge.at("opaque") + "\"";
}

// Walks one client through the handshake: an unsigned request gets a 401 with the parameters, the
// same request signed with them passes, and then the count rule is tried on that nonce.
TEST(DigestAuthentication, ChallengeThenSuccessOnTheSameConnection) {
    RegisterOptions options;
    options.auth = {AuthMode::digest, "1", "0"};
    Emulator emulator(options);
    emulator.post(array({record(1)}));  // refused: no credentials
    // The answer to the post is ignored; the empty table is the proof that an unauthenticated
    // write is not carried out.
    EXPECT_EQ(emulator.core().itemCount(), 0u);

    // The test keeps its own Connection because each Emulator::post opens a new one, and here the
    // challenge and its answer must share a socket.
    Connection connection(emulator.port());
    auto request = makeRequest(http::verb::post, "/cgi/tbl/PLU", "[]", " PUT");
    const auto challenge = connection.send(request);
    ASSERT_EQ(challenge.result_int(), 401);
    // This is an HTTP/1.0 exchange, where a connection lasts only by agreement. Without keep-alive
    // on the 401 the client could not answer the challenge on this socket.
    ASSERT_EQ(challenge[http::field::connection], "keep-alive");
    const auto parameters =
        challengeParameters(std::string(challenge[http::field::www_authenticate]));
    EXPECT_EQ(parameters.at("qop"), "auth");
    EXPECT_EQ(parameters.at("algorithm"), "MD5");
    EXPECT_EQ(parameters.at("nonce").size(), 32u);
    EXPECT_FALSE(parameters.at("opaque").empty());
    // No nonce was sent, so there is none to call stale.
    EXPECT_EQ(parameters.count("stale"), 0u);

    // Computed over the request line's method and target, never the override.
    request.set(http::field::authorization,
                digestAuthorization(parameters, "1", "0", "POST", "/cgi/tbl/PLU", "00000001"));
    // send takes its request by value, so the signed request stays as it is and can be sent again
    // unchanged for the replay below.
    EXPECT_EQ(connection.send(request).result_int(), 200);

    // A repeat with the same count is a replay; a growing count is fine.
    EXPECT_EQ(connection.send(request).result_int(), 401);
    // Same nonce, next count. The refused replay before it has not used up the nonce, so no new
    // challenge is needed.
    request.set(http::field::authorization,
                digestAuthorization(parameters, "1", "0", "POST", "/cgi/tbl/PLU", "00000002"));
    EXPECT_EQ(connection.send(request).result_int(), 200);
}

// Two unauthenticated requests, each on its own connection, must get different nonces, while the
// opaque value stays the same within one emulator.
TEST(DigestAuthentication, EveryChallengeHasAFreshNonce) {
    RegisterOptions options;
    options.auth = {AuthMode::digest, "1", "0"};
    Emulator emulator(options);
    const auto first =
        challengeParameters(std::string(emulator.get("/cgi/state")[http::field::www_authenticate]));
    const auto second =
        challengeParameters(std::string(emulator.get("/cgi/state")[http::field::www_authenticate]));
    EXPECT_NE(first.at("nonce"), second.at("nonce"));
    EXPECT_EQ(first.at("opaque"), second.at("opaque"));
}

// Every case answers the same genuine challenge with one thing wrong and must get a 401. The new
// challenge also has to tell an unknown nonce from a wrong answer, since by RFC 2617 stale tells
// the client to retry with the new nonce without asking for the password again.
TEST(DigestAuthentication, WrongAnswersAreRefusedAndUnknownNoncesStale) {
    RegisterOptions options;
    options.auth = {AuthMode::digest, "1", "0"};
    Emulator emulator(options);
    const auto parameters =
        challengeParameters(std::string(emulator.get("/cgi/state")[http::field::www_authenticate]));

    struct Case {
        const char* what;
        std::string authorization;
        // Whether the new challenge must carry the stale parameter.
        bool stale;
    };
    auto forged = parameters;
    // It has the 32 characters of a real nonce, and the header is signed correctly over it, so the
    // only thing wrong is that the emulator never issued it.
    forged["nonce"] = std::string(32, 'a');
    // The "other target" header is valid in itself but signed for /cgi/tbl/PLU, while the loop
    // below sends every case to /cgi/state.
    const std::vector<Case> cases = {
        {"wrong password",
         digestAuthorization(parameters, "1", "9", "GET", "/cgi/state", "00000001"), false},
        {"wrong user", digestAuthorization(parameters, "2", "0", "GET", "/cgi/state", "00000001"),
         false},
        {"other target",
         digestAuthorization(parameters, "1", "0", "GET", "/cgi/tbl/PLU", "00000001"), false},
        {"nonce never issued",
         digestAuthorization(forged, "1", "0", "GET", "/cgi/state", "00000001"), true},
        {"basic instead", "Basic " + base64("1:0"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto request = makeRequest(http::verb::get, "/cgi/state");
        request.set(http::field::authorization, c.authorization);
        const auto answer = emulator.send(request);
        EXPECT_EQ(answer.result_int(), 401);
        // Counts the parameter's presence, not its value: a challenge without stale gives 0, one
        // with it gives 1.
        EXPECT_EQ(
            challengeParameters(std::string(answer[http::field::www_authenticate])).count("stale"),
            c.stale ? 1u : 0u);
    }
}

// Without credentials the answer is a 401 naming the scheme and realm. After that the same request
// is sent with the right password and with a wrong one, so only the header decides the status.
TEST(BasicAuthentication, OnlyTheRightCredentialsPass) {
    RegisterOptions options;
    options.auth = {AuthMode::basic, "1", "0"};
    Emulator emulator(options);
    const auto challenge = emulator.get("/cgi/state");
    EXPECT_EQ(challenge.result_int(), 401);
    EXPECT_EQ(challenge[http::field::www_authenticate], "Basic realm=\"register\"");
    for (const auto& [credentials, status] :
         std::vector<std::pair<std::string, int>>{{"1:0", 200}, {"1:1", 401}}) {
        auto request = makeRequest(http::verb::get, "/cgi/state");
        request.set(http::field::authorization, "Basic " + base64(credentials));
        EXPECT_EQ(emulator.send(request).result_int(), status) << credentials;
    }
}

TEST(Authentication, TheLogNeverHoldsThePassword) {
    RegisterOptions options;
    // A distinctive password is needed here: the "1" and "0" of the other tests would turn up in
    // any log line with an address or a status.
    options.auth = {AuthMode::basic, "1", "secret-password"};
    Emulator emulator(options);
    auto request = makeRequest(http::verb::get, "/cgi/state");
    request.set(http::field::authorization, "Basic " + base64("1:secret-password"));
    emulator.send(request);
    for (const auto& line : emulator.log()) {
        // Searching for a part of the password also catches a line that holds it cut short.
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
        // Base64 is reversible, so the encoded credentials in a log line would give away the
        // password just as well.
        EXPECT_EQ(line.find(base64("1:secret-password")), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace korslenta::emulator::testing
