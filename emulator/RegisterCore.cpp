/*
 * Turns one parsed HTTP request into the register's answer and a log line: credentials are checked
 * first, then a planned fault may step in, and what remains goes to answerGet or answerWrite. The
 * table and the permitted addresses share tableMutex_, file writes run under saveMutex_ and log
 * output under logMutex_. A write that is to be saved takes a numbered snapshot under tableMutex_
 * and reaches the disk after that lock is released, so slow storage does not hold up readers.
 */
#include "emulator/RegisterCore.h"

#include <algorithm>
#include <cctype>
#include <iostream>

#include <nlohmann/json.hpp>

#include "emulator/EmulatorTableFile.h"

namespace korslenta::emulator {
namespace {

const std::string kTablePath = "/cgi/tbl/PLU";

// The alter-price fault: the record as a register that corrupts one field would keep it.
PluRecord withPriceRaised(const PluRecord& record) {
    nlohmann::json element = nlohmann::json::parse(record.text);
    nlohmann::json& price = element["Price"];
    // An integer price stays an integer, 1250 becoming 1251, while 12.5 becomes 13.5.
    if (price.is_number_integer())
        price = price.get<std::int64_t>() + 1;
    else
        price = price.get<double>() + 1;
    // If the changed element is no longer accepted as a record, the original is stored instead.
    return recordFromJson(element).value_or(record);
}

// SplitMix64's finaliser: spreads the bits of a counter over the whole word.
std::uint64_t mixBits(std::uint64_t x) {
    // Without this addition 0 would map to 0, since the shifts and multiplications below leave it
    // unchanged.
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// Beast 1.74 speaks boost::string_view.
std::string_view view(boost::beast::string_view text) {
    // The result points into the caller's bytes and owns nothing, so the request must outlive it.
    return {text.data(), text.size()};
}

std::string_view trimmed(std::string_view text) {
    // The cast is needed because isspace is undefined for negative values other than EOF, and
    // bytes above 127 are negative where char is signed.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

std::string lowerCase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// Decides between 404 and 405 for requests that handle does not serve, so it has to list the same
// targets as answerGet, query included.
bool isKnownPath(std::string_view target) {
    return target == "/cgi/state" || target == kTablePath || target == "/cgi/proc/register" ||
           target == "/cgi/proc/register?clear" || target == "/cgi/tbl/whiteIP";
}

// The error is pasted in unescaped, so it must hold no quotes, backslashes or control characters.
// Code 7 gives {"Code":7,"e":"..."}; without a code only e is left.
std::string refusalText(std::optional<std::uint64_t> code, std::string_view error) {
    std::string text = "{";
    if (code) text += "\"Code\":" + std::to_string(*code) + ",";
    text += "\"e\":\"";
    text += error;
    text += "\"}";
    return text;
}

// Invalid UTF-8 is replaced, where the default handler would make dump throw.
std::string jsonText(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

// options_ has to stay declared before authenticator_ and table_, because both are built from it
// after the parameter has been moved away.
RegisterCore::RegisterCore(RegisterOptions options)
    : options_(std::move(options)), authenticator_(options_.auth), table_(options_.maxItems) {}

// The callback runs with logMutex_ held, so lines do not interleave, but it must not call log
// itself or it would deadlock.
void RegisterCore::log(const std::string& line) {
    std::lock_guard lock(logMutex_);
    if (options_.log) {
        options_.log(line);
    } else {
        std::cerr << line << '\n';
    }
}

Response RegisterCore::answer(const Request& request, http::status status, std::string body,
                              bool json) {
    Response response(status, request.version());
    response.set(http::field::server, "korslenta-register-emulator");
    if (json) {
        response.set(http::field::content_type,
                     options_.charset.empty() ? "application/json"
                                              : "application/json; charset=" + options_.charset);
    } else {
        response.set(http::field::content_type, "text/plain; charset=utf-8");
    }
    response.keep_alive(request.keep_alive());
    response.body() = std::move(body);
    // Derives Content-Length from the body, so it has to come after the body is set.
    response.prepare_payload();
    return response;
}

Reply RegisterCore::handle(const Request& request, const std::string& peerAddress) {
    const std::string target(request.target());
    const std::string methodOverride(trimmed(view(request["X-HTTP-Method-Override"])));
    std::string logDetail;
    Reply reply;

    // This runs before faultFor, so a request without valid credentials uses up neither a fault
    // nor a skip.
    const auto verdict = authenticator_.check(view(request[http::field::authorization]),
                                              view(request.method_string()), target);
    if (verdict != Authenticator::Verdict::passed) {
        reply.response =
            answer(request, http::status::unauthorized, "authorization required\n", false);
        reply.response.set(http::field::www_authenticate,
                           authenticator_.challenge(verdict == Authenticator::Verdict::stale));
        if (verdict == Authenticator::Verdict::stale) logDetail = " stale nonce";
    } else if (const FaultKind fault = faultFor(request); fault == FaultKind::status500 ||
                                                          fault == FaultKind::neverAnswer ||
                                                          fault == FaultKind::reset) {
        // These three faults end here without touching the table. For neverAnswer and reset the
        // response stays empty and only reply.fault matters.
        reply.fault = fault;
        if (reply.fault == FaultKind::status500) {
            reply.response =
                answer(request, http::status::internal_server_error, "fault on purpose\n", false);
        }
        logDetail = fault == FaultKind::status500 ? " fault 500"
                    : fault == FaultKind::reset   ? " fault: reset"
                                                  : " fault: no answer";
    } else {
        const bool alterPrice = fault == FaultKind::alterPrice;
        // alterPrice is dealt with entirely in answerWrite, so it is not passed on and the answer
        // is sent as usual.
        if (!alterPrice) reply.fault = fault;
        if (request.method() == http::verb::get) {
            reply.response = answerGet(request, peerAddress);
        } else if (request.method() == http::verb::post && target == kTablePath) {
            reply.response = answerWrite(request, methodOverride, logDetail, alterPrice);
        } else if (!isKnownPath(target)) {
            reply.response = answer(request, http::status::not_found, "no such resource\n", false);
        } else {
            reply.response =
                answer(request, http::status::method_not_allowed, "method not allowed\n", false);
            reply.response.set(http::field::allow, target == kTablePath ? "GET, POST" : "GET");
        }
        // Appended after answerWrite, which assigns logDetail and would wipe out an earlier note.
        if (reply.fault == FaultKind::closeMidAnswer) logDetail += " fault: answer cut";
        if (reply.fault == FaultKind::shortLength) logDetail += " fault: short length";
    }

    // 0 means that no answer is sent and is logged as "-". A cut or shortened answer keeps its
    // real status.
    const int status = reply.fault == FaultKind::neverAnswer || reply.fault == FaultKind::reset
                           ? 0
                           : reply.response.result_int();
    log(peerAddress + " " + std::string(request.method_string()) + " " + target + " " +
        (methodOverride.empty() ? "-" : methodOverride) + " " +
        (status ? std::to_string(status) : "-") + logDetail);
    return reply;
}

FaultKind RegisterCore::faultFor(const Request& request) {
    const FaultPlan& plan = options_.fault;
    if (plan.kind == FaultKind::none && plan.rate <= 0) return FaultKind::none;
    if (!plan.target.empty() && request.target() != plan.target) return FaultKind::none;
    // Only requests that pass the target filter are numbered, and the atomic step gives concurrent
    // ones different numbers. With skip 2, numbers 0 and 1 are served normally and number 2 is the
    // first that can fail.
    const std::uint64_t match = faultMatches_.fetch_add(1);
    if (match < plan.skip) return FaultKind::none;
    if (plan.kind != FaultKind::none) return plan.kind;
    static constexpr FaultKind kRandomFaults[] = {FaultKind::closeMidAnswer, FaultKind::status500,
                                                  FaultKind::neverAnswer, FaultKind::reset,
                                                  FaultKind::shortLength};
    // Depends on nothing but the seed and the match number, which is what makes a run repeatable.
    const std::uint64_t draw = mixBits(plan.seed ^ mixBits(match + 1));
    // The top 53 bits, scaled by 2^-53, give a double from 0 up to but not including 1. A rate of
    // 0.25 therefore lets about a quarter of the draws through, and a rate of 1 all of them.
    if (double(draw >> 11) * 0x1.0p-53 >= plan.rate) return FaultKind::none;
    // Mixed again because draws that pass the rate test have small high bits; the choice should
    // not depend on that.
    return kRandomFaults[mixBits(draw) % std::size(kRandomFaults)];
}

Response RegisterCore::refuseUnreadable(http::status status, unsigned version,
                                        const std::string& peerAddress, const std::string& reason) {
    // Takes a bare version because there may be no usable request: 10 is answered as HTTP/1.0,
    // anything else as HTTP/1.1.
    Response response(status, version == 10 ? 10 : 11);
    response.set(http::field::server, "korslenta-register-emulator");
    response.set(http::field::content_type, "text/plain; charset=utf-8");
    // After a request that could not be read, the start of the next one on this connection is
    // unknown.
    response.keep_alive(false);
    response.body() = reason + "\n";
    response.prepare_payload();
    log(peerAddress + " unreadable request " + std::to_string(int(status)) + " " + reason);
    return response;
}

Response RegisterCore::answerGet(const Request& request, const std::string& peerAddress) {
    const std::string_view target = view(request.target());
    if (target == kTablePath) {
        // Held until answer has its own copy of the text, since arrayText returns a reference into
        // the table.
        std::lock_guard lock(tableMutex_);
        return answer(request, http::status::ok, table_.arrayText(), true);
    }
    if (target == "/cgi/state") {
        nlohmann::ordered_json state;
        state["model"] = options_.model;
        state["serial"] =
            options_.serial;  // not last: the client reads it up to the quote and comma
        {
            std::lock_guard lock(tableMutex_);
            state["items"] = table_.size();
        }
        state["maxItems"] = options_.maxItems;
        return answer(request, http::status::ok, jsonText(state), true);
    }
    if (target == "/cgi/proc/register" || target == "/cgi/proc/register?clear") {
        const bool clear = target.ends_with("?clear");
        std::lock_guard lock(tableMutex_);
        auto it = std::find(whiteList_.begin(), whiteList_.end(), peerAddress);
        // Repeating either request changes nothing: an address is listed at most once, and
        // clearing an absent one still gets a normal answer.
        if (clear && it != whiteList_.end()) whiteList_.erase(it);
        if (!clear && it == whiteList_.end()) whiteList_.push_back(peerAddress);
        nlohmann::ordered_json result;
        result["ip"] = peerAddress;
        result["registered"] = !clear;
        return answer(request, http::status::ok, jsonText(result), true);
    }
    if (target == "/cgi/tbl/whiteIP") {
        std::lock_guard lock(tableMutex_);
        return answer(request, http::status::ok, jsonText(nlohmann::ordered_json(whiteList_)),
                      true);
    }
    return answer(request, http::status::not_found, "no such resource\n", false);
}

// Without an override records are added, "patch" updates existing ones, and "put" empties the
// table before adding. Records are judged one by one, so some may be stored while others are
// refused.
Response RegisterCore::answerWrite(const Request& request, std::string_view methodOverride,
                                   std::string& logDetail, bool alterPrice) {
    const std::string kind = lowerCase(methodOverride);
    if (!kind.empty() && kind != "patch" && kind != "put") {
        logDetail = " unknown override";
        return answer(request, http::status::bad_request, "unknown method override\n", false);
    }
    std::vector<IncomingRecord> incoming;
    try {
        // Parsed before the lock and before any change, so a body that is not an array leaves the
        // table as it was, even with "put".
        incoming = parseWriteBody(request.body());
    } catch (const NotAnArray& error) {
        logDetail = std::string(" ") + error.what();
        return answer(request, http::status::bad_request, std::string(error.what()) + "\n", false);
    }

    std::string refusals = "[";
    std::size_t taken = 0;
    std::size_t refused = 0;
    auto refuse = [&](std::optional<std::uint64_t> code, std::string_view error) {
        // The counter is still 0 at the first refusal, so the comma starts with the second.
        if (refused++) refusals += ',';
        refusals += refusalText(code, error);
    };
    std::string snapshot;
    std::uint64_t generation = 0;
    {
        // Held for the whole batch, so a reader sees the table before or after it, not half way
        // through.
        std::lock_guard lock(tableMutex_);
        if (kind == "put") table_.clear();
        for (IncomingRecord& item : incoming) {
            if (!item.record) {
                refuse(item.code, kErrorMalformed);
                continue;
            }
            if (alterPrice) item.record = withPriceRaised(*item.record);
            // Read before the record is moved into the table, because a refusal still has to name
            // it.
            const std::uint64_t code = item.record->code;
            const auto outcome = kind == "patch" ? table_.update(std::move(*item.record))
                                                 : table_.add(std::move(*item.record));
            switch (outcome) {
                case PluTable::Outcome::taken:
                    ++taken;
                    break;
                case PluTable::Outcome::exists:
                    refuse(code, kErrorExists);
                    break;
                case PluTable::Outcome::unknown:
                    refuse(code, kErrorUnknown);
                    break;
                case PluTable::Outcome::full:
                    refuse(code, kErrorFull);
                    break;
            }
        }
        // "put" counts as a change even when no record was taken, because the table has been
        // emptied.
        if ((taken > 0 || kind == "put") && !options_.savePath.empty()) {
            snapshot = table_.arrayText();
            // Raised before use, so a generation to be saved is at least 1 and 0 is left to mean
            // that there is nothing to write.
            generation = ++tableGeneration_;
        }
    }
    refusals += ']';
    logDetail = " taken=" + std::to_string(taken) + " refused=" + std::to_string(refused);

    if (generation) {
        // Also keeps two threads from writing the same temporary file. If generation 6 gets here
        // before 5, then 5 finds savedGeneration_ at 6 and is dropped.
        std::lock_guard lock(saveMutex_);
        // A later change may have been saved while this one waited; never go back to older data.
        if (generation > savedGeneration_) {
            try {
                writeFileAtomically(options_.savePath, snapshot);
                savedGeneration_ = generation;
            } catch (const std::exception& error) {
                // The change stays in memory and the client still gets its normal answer;
                // savedGeneration_ is not raised, so the failed snapshot does not count as saved.
                log(std::string("saving the table failed: ") + error.what());
            }
        }
    }
    // The status is 200 even when every record was refused; the body lists the refusals and is []
    // when there were none.
    return answer(request, http::status::ok, std::move(refusals), true);
}

void RegisterCore::fillWithSamples(std::size_t count) {
    // Checked before clear, so a count that is too large leaves the table as it was.
    if (count > options_.maxItems) {
        throw std::runtime_error(std::to_string(count) + " items exceed the table's maximum of " +
                                 std::to_string(options_.maxItems));
    }
    std::lock_guard lock(tableMutex_);
    table_.clear();
    for (std::size_t code = 1; code <= count; ++code) table_.add(sampleRecord(code));
    ++tableGeneration_;
}

void RegisterCore::loadTable(const std::string& arrayText) {
    std::lock_guard lock(tableMutex_);
    table_.loadArray(arrayText);
    // Reached only when loadArray succeeds; if it throws, both table and generation stay as they
    // were. Nothing is written to disk here.
    ++tableGeneration_;
}

std::string RegisterCore::tableText() const {
    std::lock_guard lock(tableMutex_);
    // The copy is made before the lock is released, so the caller's text is unaffected by later
    // changes.
    return table_.arrayText();
}

std::size_t RegisterCore::itemCount() const {
    std::lock_guard lock(tableMutex_);
    return table_.size();
}

void RegisterCore::saveNow() {
    if (options_.savePath.empty()) return;
    std::string snapshot;
    std::uint64_t generation;
    {
        // Text and generation are taken under one lock so that they belong together. It is
        // released before saveMutex_ is taken, so the two are not held at once.
        std::lock_guard lock(tableMutex_);
        snapshot = table_.arrayText();
        generation = tableGeneration_;
    }
    std::lock_guard lock(saveMutex_);
    // A failure here reaches the caller as an exception, unlike in answerWrite, where it is only
    // logged.
    writeFileAtomically(options_.savePath, snapshot);
    savedGeneration_ = std::max(savedGeneration_, generation);
}

}  // namespace korslenta::emulator
