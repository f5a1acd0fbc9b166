#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <string>

namespace korslenta {

// The body of an answer as it was before the peer encoded it: "gzip" (also "x-gzip") and
// "deflate" (zlib-wrapped, or the raw form some servers send) are inflated, "identity" or no
// Content-Encoding leave it as it came. Several codings are undone in the reverse order of their
// listing. Throws HttpError: UnsupportedCoding naming a coding we do not know, Malformed for a
// damaged compressed body, TooLarge when the decoded body exceeds maxBodySize.
QByteArray decodeContentCoding(const std::optional<std::string>& contentEncoding,
                               const QByteArray& body, std::uint64_t maxBodySize);

}  // namespace korslenta
