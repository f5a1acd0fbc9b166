#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korslenta {

// The zeros a body read by its Content-Length has behind it, within its block (beyond its size):
// a parser that reads ahead in blocks of bytes (simdjson) may then run over the body in place.
inline constexpr qsizetype kBodyRoom = 64;

// One answer of the register, as read off the wire.
struct HttpAnswer {
    int status = 0;
    std::string reason;
    unsigned version = 11;  // 10 or 11
    std::vector<std::pair<std::string, std::string>> fields;
    QByteArray body;
    bool endedByClose = false;  // the body ran until the peer closed the connection

    // The first value of a header (name compared ignoring case), or none.
    std::optional<std::string> field(std::string_view name) const;
    std::vector<std::string> fieldValues(std::string_view name) const;
};

// How the body of an answer ends.
struct BodyFraming {
    enum class Kind { none, chunked, length, multipart, untilClose };
    Kind kind = Kind::untilClose;
    std::uint64_t length = 0;  // Kind::length
    std::string boundary;      // Kind::multipart
};

// Reads the head of an answer from its lines (line ends already removed), as small embedded
// servers write it, not only as the HTTP grammar allows: the status is the number after the
// protocol word, the reason phrase may be missing; a header line without a colon is skipped;
// blanks around a header name and at the ends of its value are removed; any other byte of a value
// is kept as it is. Throws HttpError (Malformed) when the first line is no status line.
HttpAnswer parseAnswerHead(const std::vector<std::string>& lines);

// The framing the head gives its body: none for 1xx, 204 and 304; chunked whenever
// Transfer-Encoding names it (it wins over Content-Length); Content-Length; a multipart boundary;
// otherwise until the peer closes. Throws HttpError (Malformed) for a Content-Length that is not
// a number.
BodyFraming bodyFraming(const HttpAnswer& head);

}  // namespace korslenta
