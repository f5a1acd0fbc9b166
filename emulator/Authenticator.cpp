/*
 * Decides whether an Authorization header proves knowledge of the configured user and password,
 * and issues the challenges clients answer. For Digest the two halves meet in the nonce table:
 * challenge enters a nonce with its time of issue and a count of zero, and checkDigest looks it up
 * and raises the count. The lookup comes after the hash comparison, so a stale verdict goes only
 * to a client whose answer was otherwise correct. The mutex guards the table, its queue of
 * insertion order and, once construction is over, the random generator.
 */
#include "emulator/Authenticator.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

#include "emulator/Hashes.h"

namespace korslenta::emulator {
namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // The size test comes first because std::equal reads as many characters from b as a has. The
    // casts matter since tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The scheme's word and the rest of an Authorization value.
std::pair<std::string_view, std::string_view> splitScheme(std::string_view authorization) {
    authorization = trimmed(authorization);
    const std::size_t blank = authorization.find(' ');
    // A header that is only a scheme word gives an empty rest; an empty header gives an empty
    // scheme, which matches neither Basic nor Digest.
    if (blank == std::string_view::npos) return {authorization, {}};
    return {authorization.substr(0, blank), trimmed(authorization.substr(blank + 1))};
}

// name=value pairs separated by commas; a value is quoted (backslash escapes the next character)
// or runs to the next comma. Names are folded to lower case.
std::map<std::string, std::string> digestParameters(std::string_view text) {
    std::map<std::string, std::string> parameters;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == ',' || text[i] == '\t')) ++i;
        const std::size_t nameStart = i;
        while (i < text.size() && text[i] != '=' && text[i] != ',') ++i;
        std::string name(trimmed(text.substr(nameStart, i - nameStart)));
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        std::string value;
        if (i < text.size() && text[i] == '=') {
            ++i;
            while (i < text.size() && text[i] == ' ') ++i;
            if (i < text.size() && text[i] == '"') {
                for (++i; i < text.size() && text[i] != '"'; ++i) {
                    // An escaped quote is taken as a plain character here and so does not end the
                    // value.
                    if (text[i] == '\\' && i + 1 < text.size()) ++i;
                    value += text[i];
                }
                // Steps over the closing quote. If the quote was never closed, i ends one past the
                // size, and the loop conditions, all of the form i < size, stop there.
                ++i;
            } else {
                const std::size_t valueStart = i;
                while (i < text.size() && text[i] != ',') ++i;
                value = std::string(trimmed(text.substr(valueStart, i - valueStart)));
            }
        }
        // A repeated name keeps its last value, and a name without "=" is stored with an empty
        // one.
        if (!name.empty()) parameters[name] = std::move(value);
    }
    return parameters;
}

std::optional<std::uint64_t> nonceCount(std::string_view nc) {
    // Exactly eight hex digits are at most 32 bits, so the sum below cannot overflow. "0000000a"
    // gives 10.
    if (nc.size() != 8) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : nc) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        value =
            value * 16 +
            (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10));
    }
    return value;
}

}  // namespace

Authenticator::Authenticator(Settings settings)
    : settings_(std::move(settings)), random_(std::random_device{}()) {
    // Needs the generator that the initializer list has just seeded. The value stays the same for
    // the object's life, and checkDigest demands it back.
    opaque_ = randomHex();
}

std::string Authenticator::randomHex() {
    static const char* const kHex = "0123456789abcdef";
    std::string out;
    // Two 64-bit words of 16 digits each give 32 hex digits; each word is written lowest digit
    // first.
    for (int word = 0; word < 2; ++word) {
        std::uint64_t bits = random_();
        for (int i = 0; i < 16; ++i, bits >>= 4) out += kHex[bits & 15];
    }
    return out;
}

Authenticator::Verdict Authenticator::check(std::string_view authorization, std::string_view method,
                                            std::string_view target) {
    switch (settings_.mode) {
        case AuthMode::none:
            return Verdict::passed;
        case AuthMode::basic:
            return checkBasic(authorization);
        case AuthMode::digest:
            return checkDigest(authorization, method, target);
    }
    return Verdict::refused;
}

Authenticator::Verdict Authenticator::checkBasic(std::string_view authorization) const {
    auto [scheme, credentials] = splitScheme(authorization);
    if (!equalsIgnoringCase(scheme, "Basic")) return Verdict::refused;
    // The expected pair is encoded instead of decoding the client's text, so malformed base64
    // needs no handling: it simply does not match.
    return credentials == base64(settings_.user + ":" + settings_.password) ? Verdict::passed
                                                                            : Verdict::refused;
}

Authenticator::Verdict Authenticator::checkDigest(std::string_view authorization,
                                                  std::string_view method,
                                                  std::string_view target) {
    auto [scheme, rest] = splitScheme(authorization);
    if (!equalsIgnoringCase(scheme, "Digest")) return Verdict::refused;
    auto p = digestParameters(rest);
    // operator[] creates an empty entry for an absent parameter, so a missing nc, cnonce or qop is
    // refused like a wrong one. Later insertions do not move std::map elements, which keeps the
    // references taken below valid.
    const auto count = nonceCount(p["nc"]);
    const std::string& algorithm = p["algorithm"];
    if (p["username"] != settings_.user || p["realm"] != settings_.realm || p["uri"] != target ||
        p["opaque"] != opaque_ || !equalsIgnoringCase(p["qop"], "auth") || !count ||
        p["cnonce"].empty() || (!algorithm.empty() && !equalsIgnoringCase(algorithm, "MD5"))) {
        return Verdict::refused;
    }
    const std::string& nonce = p["nonce"];
    const std::string ha1 =
        md5Hex(settings_.user + ":" + settings_.realm + ":" + settings_.password);
    const std::string ha2 = md5Hex(std::string(method) + ":" + std::string(target));
    // nc, cnonce and qop enter the hash as the client spelled them, because the client hashed that
    // same text.
    const std::string expected =
        md5Hex(ha1 + ":" + nonce + ":" + p["nc"] + ":" + p["cnonce"] + ":" + p["qop"] + ":" + ha2);
    if (p["response"] != expected) return Verdict::refused;

    // Everything before this point reads only members that do not change after construction, so
    // the hashing runs outside the lock.
    std::lock_guard lock(mutex_);
    auto it = nonces_.find(nonce);
    if (it == nonces_.end() ||
        std::chrono::steady_clock::now() - it->second.issued > settings_.nonceLifetime) {
        return Verdict::stale;
    }
    // A count that does not grow is a replayed header.
    if (*count <= it->second.lastCount) return Verdict::refused;
    // The count is stored only for a passed request. Gaps are allowed: after 1, a count of 5
    // passes, and then 3 is refused. Starting from zero makes 1 the lowest count that passes.
    it->second.lastCount = *count;
    return Verdict::passed;
}

std::string Authenticator::challenge(bool stale) {
    const std::string realm = "realm=\"" + settings_.realm + "\"";
    if (settings_.mode == AuthMode::basic) return "Basic " + realm;
    std::lock_guard lock(mutex_);
    std::string nonce = randomHex();
    nonces_[nonce] = NonceState{std::chrono::steady_clock::now(), 0};
    nonceOrder_.push_back(nonce);
    // Queue and table shrink together. With a limit of 4096, the 4097th challenge drops the oldest
    // nonce, even one still within its lifetime.
    while (nonceOrder_.size() > settings_.maxNonces) {
        nonces_.erase(nonceOrder_.front());
        nonceOrder_.pop_front();
    }
    std::string value = "Digest " + realm + ", qop=\"auth\", nonce=\"" + nonce + "\", opaque=\"" +
                        opaque_ + "\", algorithm=MD5";
    if (stale) value += ", stale=true";
    return value;
}

}  // namespace korslenta::emulator
