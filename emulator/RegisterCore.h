#pragma once

#include <boost/beast/http.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "emulator/Authenticator.h"
#include "emulator/PluTable.h"

namespace korslenta::emulator {

namespace http = boost::beast::http;
using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

// Misbehaviour on purpose, so that clients can be tested against a register that fails.
enum class FaultKind {
    none,
    closeMidAnswer,  // the request is carried out, then the answer breaks off after half its bytes
    status500,       // answered 500; the request is not carried out
    neverAnswer,     // no answer at all; the connection stays open until the client gives up
    alterPrice,      // a write is carried out, but every record is stored with its price + 1
    reset,           // the connection is reset without an answer; the request is not carried out
    shortLength,     // the request is carried out; the answer's Content-Length names half its body
};

struct FaultPlan {
    FaultKind kind = FaultKind::none;
    std::string target;      // only requests to this target (path and query); empty: every request
    std::uint64_t skip = 0;  // this many matching requests are served normally first
    // With a rate above 0 (and kind none): each matching request meets, with this probability,
    // one of closeMidAnswer, status500, neverAnswer, reset and shortLength. The choice for the
    // n-th matching request follows from seed and n alone, so a run is repeated exactly.
    double rate = 0;
    std::uint64_t seed = 0;
};

struct RegisterOptions {
    std::string model = "Эмулятор РРО";
    std::string serial = "ЭМ00000001";
    std::string charset;  // declared in JSON answers when set; none by default
    Authenticator::Settings auth;
    std::size_t maxItems = 15000;
    FaultPlan fault;
    std::string savePath;  // every change of the table is written there when set
    std::function<void(const std::string&)> log;  // one line per request; stderr when empty
};

// What the network layer does with one request.
struct Reply {
    Response response;
    FaultKind fault = FaultKind::none;
};

// The register itself, without the network: the PLU table, the permitted-address list, the
// credentials. handle() turns one parsed request into its answer and logs it. Thread-safe.
class RegisterCore {
public:
    explicit RegisterCore(RegisterOptions options);

    Reply handle(const Request& request, const std::string& peerAddress);
    // The answer to a request that could not be parsed (400) or was too large (413), logged too.
    Response refuseUnreadable(http::status status, unsigned version, const std::string& peerAddress,
                              const std::string& reason);

    void fillWithSamples(std::size_t count);
    void loadTable(const std::string& arrayText);  // throws std::runtime_error
    std::string tableText() const;
    std::size_t itemCount() const;
    // Writes the table to the save path now (also done after every change).
    void saveNow();

    void log(const std::string& line);

private:
    struct WriteResult;

    Response answer(const Request& request, http::status status, std::string body, bool json);
    Response answerGet(const Request& request, const std::string& peerAddress);
    Response answerWrite(const Request& request, std::string_view methodOverride,
                         std::string& logDetail, bool alterPrice);
    // The fault this request meets (none when it is served normally).
    FaultKind faultFor(const Request& request);

    RegisterOptions options_;
    Authenticator authenticator_;
    mutable std::mutex tableMutex_;
    PluTable table_;
    std::vector<std::string> whiteList_;
    std::uint64_t tableGeneration_ = 0;
    std::mutex saveMutex_;
    std::uint64_t savedGeneration_ = 0;
    std::mutex logMutex_;
    std::atomic<std::uint64_t> faultMatches_{0};
};

}  // namespace korslenta::emulator
