// HTTP conduct: status and address-list requests, keep-alive, unreadable and oversized requests,
// and the faults tests ask for.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "tests/emulator/LoopbackHttp.h"

namespace korslenta::emulator::testing {
namespace {

TEST(Protocol, StateNamesModelAndSerialFollowedByAComma) {
    RegisterOptions options;
    options.model = "КОРС-ЛЕНТА";
    options.serial = "ПБ4101234567";
    Emulator emulator(options);
    const auto body = emulator.get("/cgi/state").body();
    EXPECT_NE(body.find("\"model\":\"КОРС-ЛЕНТА\""), std::string::npos) << body;
    EXPECT_NE(body.find("\"serial\":\"ПБ4101234567\","), std::string::npos) << body;
}

TEST(Protocol, RegistrationRoundTrip) {
    Emulator emulator;
    EXPECT_EQ(emulator.get("/cgi/tbl/whiteIP").body(), "[]");
    EXPECT_EQ(emulator.get("/cgi/proc/register").result_int(), 200);
    emulator.get("/cgi/proc/register");  // a second registration does not enter the address twice
    EXPECT_EQ(emulator.get("/cgi/tbl/whiteIP").body(), "[\"127.0.0.1\"]");
    EXPECT_EQ(emulator.get("/cgi/proc/register?clear").result_int(), 200);
    EXPECT_EQ(emulator.get("/cgi/tbl/whiteIP").body(), "[]");
}

// An unknown path gives 404, while a known path with a method it does not support gives 405.
TEST(Protocol, UnknownPathsAndMethods) {
    Emulator emulator;
    EXPECT_EQ(emulator.get("/cgi/tbl/Nothing").result_int(), 404);
    EXPECT_EQ(emulator.send(makeRequest(http::verb::delete_, "/cgi/tbl/PLU")).result_int(), 405);
}

TEST(Protocol, Http10KeepsTheConnectionOnlyWhenAsked) {
    Emulator emulator;
    {
        Connection connection(emulator.port());
        auto request = makeRequest(http::verb::post, "/cgi/tbl/PLU", "[]");  // HTTP/1.0 keep-alive
        const auto first = connection.send(request);
        EXPECT_EQ(first.version(), 10);
        EXPECT_EQ(first[http::field::connection], "keep-alive");
        // A second answer on the same socket is the real proof that the connection stayed open;
        // the header alone only promises it.
        EXPECT_EQ(connection.send(request).result_int(), 200);
    }
    {
        Connection connection(emulator.port());
        auto request = makeRequest(http::verb::post, "/cgi/tbl/PLU", "[]");
        // makeRequest asks for keep-alive on every POST. With that header gone, HTTP/1.0 falls
        // back to closing after the answer.
        request.erase(http::field::connection);
        const auto answer = connection.send(request);
        EXPECT_EQ(answer.result_int(), 200);
        // Waits for the end of the stream. If the server kept the connection, the read would time
        // out after two seconds and this would be false.
        EXPECT_TRUE(connection.closedByServer());
    }
    {
        // HTTP/1.1 stays open unless the client says close.
        Connection connection(emulator.port());
        EXPECT_EQ(connection.send(makeRequest(http::verb::get, "/cgi/state")).result_int(), 200);
        EXPECT_EQ(connection.send(makeRequest(http::verb::get, "/cgi/state")).result_int(), 200);
    }
}

// Sends bytes a proper client library would not produce, so it writes them raw and reads the
// answer as text. Each case needs a new connection because the server closes after refusing.
TEST(Protocol, UnreadableRequestsAre400AndOversizedBodies413) {
    ServerOptions serverOptions;
    // The oversized case declares 5000 bytes and really sends them: one bracket, 4998 blanks, one
    // bracket.
    serverOptions.maxBodyBytes = 1024;
    Emulator emulator({}, serverOptions);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"garbage line", "HELLO\r\n\r\n"},
        {"bad version", "GET /cgi/state HTTP/9\r\n\r\n"},
        {"bad content length", "POST /cgi/tbl/PLU HTTP/1.0\r\nContent-Length: abc\r\n\r\n[]"},
        {"over the body limit", "POST /cgi/tbl/PLU HTTP/1.0\r\nContent-Length: 5000\r\n\r\n[" +
                                    std::string(4998, ' ') + "]"},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        Connection connection(emulator.port());
        connection.sendRaw(bytes);
        beast::error_code ec;
        const std::string answer = connection.readToEnd(ec);
        const std::string expected = what == std::string("over the body limit") ? " 413 " : " 400 ";
        // "HTTP/1.0" and "HTTP/1.1" are both eight characters, so the five from index 8 are the
        // status with its blanks, such as " 400 ", whichever version the server answers with.
        EXPECT_EQ(answer.substr(8, 5), expected) << answer;
        EXPECT_EQ(ec, net::error::eof) << "the connection is closed after the refusal";
    }
    // The register still works, its table whole.
    EXPECT_EQ(emulator.post(array({record(1)})).body(), "[]");
}

TEST(Protocol, FaultsOnPurpose) {
    // Makes options for one fault kind on the PLU path only. Each block below must therefore use
    // up one normal request before the fault shows.
    auto faulty = [](FaultKind kind) {
        RegisterOptions options;
        options.fault = {kind, "/cgi/tbl/PLU", 1};  // the first matching request is served normally
        return options;
    };
    {
        Emulator emulator(faulty(FaultKind::status500));
        EXPECT_EQ(emulator.post(array({record(1)})).result_int(), 200);
        EXPECT_EQ(emulator.post(array({record(2)})).result_int(), 500);
        EXPECT_EQ(emulator.get("/cgi/state").result_int(), 200);  // other targets unaffected
        EXPECT_EQ(emulator.core().itemCount(), 1u);               // a 500 changes nothing
    }
    {
        Emulator emulator(faulty(FaultKind::closeMidAnswer));
        // Only spends the one request that is served normally, so the next one meets the fault.
        emulator.get("/cgi/tbl/PLU");
        Connection connection(emulator.port());
        // The second record repeats the first one's code, so one is stored and one refused, which
        // gives the answer a body long enough to cut.
        auto request = makeRequest(http::verb::post, "/cgi/tbl/PLU", array({record(1), record(1)}));
        // Connection::send would set Content-Length, but this request goes out raw, so it has to
        // be set here.
        request.prepare_payload();
        connection.sendRaw([&] {
            std::ostringstream s;
            s << request;
            return s.str();
        }());
        beast::error_code ec;
        // Read as raw text, since parsing an answer whose body stops short would fail instead of
        // showing what arrived.
        const std::string answer = connection.readToEnd(ec);
        EXPECT_EQ(ec, net::error::eof);
        EXPECT_EQ(answer.substr(0, 12), "HTTP/1.0 200");
        // The full list would be [{"Code":1,"e":"x3C"}], 22 characters, and the expected text is
        // its first 11. The + 4 steps over the blank line that ends the headers.
        EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4),
                  "[{\"Code\":1,");                  // half the refusal list
        EXPECT_EQ(emulator.core().itemCount(), 1u);  // the write was carried out
    }
    {
        Emulator emulator(faulty(FaultKind::neverAnswer));
        emulator.get("/cgi/tbl/PLU");
        // The silence has to be waited out in full, so a limit of 300 ms replaces the usual two
        // seconds.
        Connection connection(emulator.port(), std::chrono::milliseconds(300));
        connection.sendRaw("GET /cgi/tbl/PLU HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        beast::error_code ec;
        EXPECT_EQ(connection.readToEnd(ec), "");
        EXPECT_EQ(ec, net::error::timed_out)
            << "no answer, the connection still open: " << ec.message();
    }
}

// Random faults: the n-th request's fault follows from the seed alone, every kind comes up, and a
// fault that answers nothing carries nothing out.
TEST(Protocol, RandomFaultsRepeatWithTheirSeed) {
    // Runs 200 writes through a fresh core and returns each reply's fault. It calls the core
    // directly, without a server, so no connection timing can disturb the sequence.
    const auto faultsOf = [](std::uint64_t seed, double rate) {
        RegisterOptions options;
        options.fault.rate = rate;
        options.fault.seed = seed;
        options.log = [](const std::string&) {};
        RegisterCore core(options);
        std::vector<FaultKind> faults;
        // Every request adds a code not used before, so finding that code in the table shows
        // whether this very request was carried out.
        for (int code = 1; code <= 200; ++code) {
            const Reply reply = core.handle(
                makeRequest(http::verb::post, "/cgi/tbl/PLU", array({record(code)})), "peer");
            faults.push_back(reply.fault);
            // The kinds for which the write must have happened: no fault, or a fault that only
            // spoils the answer on its way out.
            const bool carriedOut = reply.fault == FaultKind::none ||
                                    reply.fault == FaultKind::closeMidAnswer ||
                                    reply.fault == FaultKind::shortLength;
            // The comma ends the number, so code 1 is not found inside code 10.
            if (core.tableText().find("\"Code\":" + std::to_string(code) + ",") !=
                std::string::npos) {
                EXPECT_TRUE(carriedOut) << "a fault without an answer stored its request";
            } else {
                EXPECT_FALSE(carriedOut) << "an answered request was not stored";
            }
        }
        return faults;
    };
    const std::vector<FaultKind> first = faultsOf(42, 0.5);
    // The same seed and rate in a new core must give the same 200 faults in the same order, and a
    // different seed another sequence.
    EXPECT_EQ(faultsOf(42, 0.5), first);
    EXPECT_NE(faultsOf(43, 0.5), first);
    // Looks for every kind in the seed 42 run, none included, so a kind that is never drawn fails
    // with its number.
    for (FaultKind kind : {FaultKind::none, FaultKind::closeMidAnswer, FaultKind::status500,
                           FaultKind::neverAnswer, FaultKind::reset, FaultKind::shortLength})
        EXPECT_NE(std::find(first.begin(), first.end(), kind), first.end()) << int(kind);
    // A rate of 0 turns random faults off: all 200 replies are without one, even with a seed set.
    const std::vector<FaultKind> none = faultsOf(42, 0);
    EXPECT_EQ(std::count(none.begin(), none.end(), FaultKind::none), 200);
}

}  // namespace
}  // namespace korslenta::emulator::testing
