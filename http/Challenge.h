#pragma once

#include <QString>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korslenta {

// One WWW-Authenticate value: its scheme and its name=value parameters (names lower-case).
// A quoted value keeps a backslash and lets the character after it stand inside the quotes;
// an unquoted one runs to the next comma, blanks at its ends removed.
struct Challenge {
    std::string scheme;
    std::map<std::string, std::string> parameters;

    static Challenge parse(const std::string& value);
    std::optional<std::string> parameter(const std::string& lowerName) const;
    bool isScheme(const std::string& lowerName) const;
};

// What a Digest response is computed from.
struct DigestInput {
    QString username;
    QString password;
    std::string realm;
    std::string nonce;
    std::string algorithm;              // one digestAlgorithmKnown takes (any case)
    std::optional<std::string> opaque;  // echoed only when the challenge carried one
    bool qopAuth = false;
    // The challenge said charset="UTF-8" (RFC 7616): a user name outside ASCII then goes as
    // username*, percent-encoded; without it, as its UTF-8 bytes in quotes, as RFC 2617 peers
    // compare them.
    bool charsetUtf8 = false;
    std::string cnonce;
    unsigned nonceCount = 1;
    QString method;
    QString uri;
};

// The MD5 of the ASCII bytes of a text as 32 lower-case hexadecimal digits.
std::string md5Hex(const std::string& text);
// True for the Digest algorithms answered: MD5 and MD5-sess (RFC 2617), SHA-256 and SHA-256-sess
// (RFC 7616); any case.
bool digestAlgorithmKnown(const std::string& algorithm);
// RFC 2617 / RFC 7616 request-digest, with the hash the algorithm names, over the UTF-8 bytes of
// the user name and password.
std::string digestResponse(const DigestInput& in);
// The full "Digest username=..., ..." Authorization value, one character per byte on the wire.
QString digestAuthorization(const DigestInput& in);
// "Basic " and the Base64 of the UTF-8 bytes of user name, ":" and password (RFC 7617).
QString basicAuthorization(const QString& username, const QString& password);
// 32 lower-case hexadecimal digits from the operating system's random source.
std::string newCnonce();
// True when a qop list such as "auth,auth-int" offers "auth".
bool offersQopAuth(const std::string& qopList);

}  // namespace korslenta
