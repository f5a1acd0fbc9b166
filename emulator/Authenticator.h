#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>

namespace korslenta::emulator {

enum class AuthMode { none, basic, digest };

// Checks the Authorization header of each request and writes the challenges of 401 answers.
// Digest: MD5, qop "auth", a fresh nonce per challenge, one opaque value per run, nonce counts
// that must grow; a correct answer over a nonce we no longer hold is re-challenged as stale.
// Thread-safe.
class Authenticator {
public:
    enum class Verdict { passed, refused, stale };

    struct Settings {
        AuthMode mode = AuthMode::none;
        std::string user;
        std::string password;
        std::string realm = "register";
        std::chrono::seconds nonceLifetime{300};
        std::size_t maxNonces = 4096;  // oldest ones are forgotten (and then count as stale)
    };

    explicit Authenticator(Settings settings);

    AuthMode mode() const { return settings_.mode; }
    Verdict check(std::string_view authorization, std::string_view method, std::string_view target);
    // The WWW-Authenticate value of a 401 answer; for Digest it issues a new nonce.
    std::string challenge(bool stale);

private:
    struct NonceState {
        std::chrono::steady_clock::time_point issued;
        std::uint64_t lastCount = 0;
    };

    Verdict checkBasic(std::string_view authorization) const;
    Verdict checkDigest(std::string_view authorization, std::string_view method,
                        std::string_view target);
    std::string randomHex();

    Settings settings_;
    std::mutex mutex_;
    std::mt19937_64 random_;
    std::string opaque_;
    std::unordered_map<std::string, NonceState> nonces_;
    std::deque<std::string> nonceOrder_;
};

}  // namespace korslenta::emulator
