/*
 * Reads an authentication challenge and builds the Authorization value that answers it.
 * Challenge::parse splits the value into scheme and parameters; the caller copies what it needs
 * into a DigestInput, from which digestAuthorization writes the field and digestResponse computes
 * the hash inside it. Algorithm names are looked up in digestHash alone, so the names accepted and
 * the names computed stay the same set. Nothing is kept between calls: nonce, counter and cnonce
 * come in with the input.
 */
#include "http/Challenge.h"

#include <QCryptographicHash>

#include <sys/random.h>

#include <cerrno>
#include <cstdio>

#include "http/HttpClient.h"
#include "http/MediaType.h"
#include "http/RequestHead.h"

namespace korslenta {

// For `Digest realm="a,b", qop=auth` this gives the scheme "Digest", realm "a,b" and qop "auth". A
// value without a blank is all scheme and has no parameters; of a repeated name the last value
// stays.
Challenge Challenge::parse(const std::string& value) {
    Challenge challenge;
    const std::string text = trimBlanks(value);
    std::size_t i = text.find_first_of(" \t");
    challenge.scheme = text.substr(0, i);
    while (i != std::string::npos && i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == ',')) ++i;
        const std::size_t equals = text.find('=', i);
        if (equals == std::string::npos) break;
        const std::string name = toLowerAscii(trimBlanks(text.substr(i, equals - i)));
        std::size_t j = equals + 1;
        while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
        std::string parsed;
        if (j < text.size() && text[j] == '"') {
            // The next comma is sought from the closing quote on, so one inside the quotes does
            // not split the value. A quote that is never closed takes the rest of the text and
            // ends the parse.
            for (++j; j < text.size() && text[j] != '"'; ++j) {
                if (text[j] == '\\' && j + 1 < text.size()) parsed += text[j++];
                parsed += text[j];
            }
            i = text.find(',', j);
        } else {
            i = text.find(',', j);
            parsed = trimBlanks(text.substr(j, i == std::string::npos ? i : i - j));
        }
        challenge.parameters[name] = parsed;
    }
    return challenge;
}

std::optional<std::string> Challenge::parameter(const std::string& lowerName) const {
    const auto it = parameters.find(lowerName);
    if (it == parameters.end()) return std::nullopt;
    return it->second;
}

bool Challenge::isScheme(const std::string& lowerName) const {
    return toLowerAscii(scheme) == lowerName;
}

// Whole tokens are compared, so "auth-int" does not count as "auth". An empty list is read as one
// empty token and offers nothing.
bool offersQopAuth(const std::string& qopList) {
    std::size_t start = 0;
    while (start <= qopList.size()) {
        const std::size_t comma = qopList.find(',', start);
        const std::string token = toLowerAscii(
            trimBlanks(qopList.substr(start, comma == std::string::npos ? comma : comma - start)));
        if (token == "auth") return true;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return false;
}

namespace {

std::string hashHex(const std::string& text, QCryptographicHash::Algorithm hash) {
    return QCryptographicHash::hash(QByteArray::fromStdString(text), hash).toHex().toStdString();
}

// With session set, digestResponse hashes the user part a second time, together with nonce and
// cnonce.
struct DigestHash {
    QCryptographicHash::Algorithm hash;
    bool session;
};

std::optional<DigestHash> digestHash(const std::string& algorithm) {
    const std::string lower = toLowerAscii(algorithm);
    if (lower == "md5") return DigestHash{QCryptographicHash::Md5, false};
    if (lower == "md5-sess") return DigestHash{QCryptographicHash::Md5, true};
    if (lower == "sha-256") return DigestHash{QCryptographicHash::Sha256, false};
    if (lower == "sha-256-sess") return DigestHash{QCryptographicHash::Sha256, true};
    return std::nullopt;
}

}  // namespace

std::string md5Hex(const std::string& text) {
    return hashHex(text, QCryptographicHash::Md5);
}

bool digestAlgorithmKnown(const std::string& algorithm) {
    return digestHash(algorithm).has_value();
}

std::string digestResponse(const DigestInput& in) {
    const std::optional<DigestHash> algorithm = digestHash(in.algorithm);
    if (!algorithm) throw HttpError(HttpFailure::UnsupportedAlgorithm, in.algorithm);
    const auto h = [&](const std::string& text) { return hashHex(text, algorithm->hash); };
    const std::string user = in.username.toStdString();
    const std::string password = in.password.toStdString();
    std::string ha1 = h(user + ":" + in.realm + ":" + password);
    // The inner hash goes in as its hexadecimal text, not as raw bytes, as the Digest scheme
    // defines it.
    if (algorithm->session) ha1 = h(ha1 + ":" + in.nonce + ":" + in.cnonce);
    const std::string ha2 =
        h(asciiBytes(in.method).toStdString() + ":" + asciiBytes(in.uri).toStdString());
    // Without qop the older form applies: the counter and, outside the session algorithms, the
    // cnonce take no part in the hash.
    if (!in.qopAuth) return h(ha1 + ":" + in.nonce + ":" + ha2);
    // Eight digits and the closing zero. A count of 10 becomes "0000000A", the same text
    // digestAuthorization sends as nc; the peer hashes what it is sent, so the two formats must
    // stay alike.
    char nc[9];
    std::snprintf(nc, sizeof nc, "%08X", in.nonceCount);
    return h(ha1 + ":" + in.nonce + ":" + nc + ":" + in.cnonce + ":auth:" + ha2);
}

namespace {

bool isAscii(const std::string& bytes) {
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// A quoted-string: a quote or backslash of the text stands behind a backslash.
std::string quotedString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + '"';
}

// username="…", or for a name outside ASCII under charset="UTF-8" the RFC 8187 form
// username*=UTF-8''%D0%BA…
std::string usernameParameter(const DigestInput& in) {
    const std::string utf8 = in.username.toStdString();
    if (isAscii(utf8) || !in.charsetUtf8) return "username=" + quotedString(utf8);
    return "username*=UTF-8''" +
           QByteArray::fromStdString(utf8).toPercentEncoding("!#$&+-.^_`|~").toStdString();
}

}  // namespace

QString digestAuthorization(const DigestInput& in) {
    // Realm, nonce and opaque go back without escaping, because parse has kept their backslashes;
    // escaping them here would double each one and the peer would see another value.
    auto quoted = [](const std::string& v) { return "\"" + v + "\""; };
    std::string value = "Digest " + usernameParameter(in) + ", realm=" + quoted(in.realm) +
                        ", nonce=" + quoted(in.nonce) + ", algorithm=" + quoted(in.algorithm) +
                        ", uri=" + quoted(asciiBytes(in.uri).toStdString());
    if (in.qopAuth) {
        char nc[9];
        std::snprintf(nc, sizeof nc, "%08X", in.nonceCount);
        value += ", qop=\"auth\", nc=" + std::string(nc) + ", cnonce=" + quoted(in.cnonce);
    }
    value += ", response=" + quoted(digestResponse(in));
    if (in.opaque) value += ", opaque=" + quoted(*in.opaque);
    // Each byte becomes one character, so the UTF-8 bytes of a user name in quotes are carried
    // unchanged.
    return QString::fromLatin1(value.data(), qsizetype(value.size()));
}

QString basicAuthorization(const QString& username, const QString& password) {
    return QStringLiteral("Basic ") +
           QString::fromLatin1((username + QLatin1Char(':') + password).toUtf8().toBase64());
}

std::string newCnonce() {
    unsigned char random[16];
    std::size_t filled = 0;
    // getrandom may fill only a part of the buffer or be interrupted by a signal, so the loop goes
    // on until all 16 bytes are there; they give 32 digits.
    while (filled < sizeof random) {
        const ssize_t got = getrandom(random + filled, sizeof random - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw HttpError(HttpFailure::Other, "No random source for the digest cnonce.");
        }
        filled += static_cast<std::size_t>(got);
    }
    return QByteArray(reinterpret_cast<const char*>(random), sizeof random).toHex().toStdString();
}

}  // namespace korslenta
