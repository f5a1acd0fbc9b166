/*
 * Reads one HTTP answer at a time from a connection: the head lines are collected and parsed, then
 * the framing they give picks the reader for the body. Network bytes gather in pending_, and each
 * reader removes only what belongs to its answer, so surplus bytes wait there for the next one.
 * The Content-Length reader alone goes past pending_, for the part of the body not yet buffered. A
 * read of 0 bytes counts as the peer closing: an error in a head, a chunked or a Content-Length
 * body, but an accepted end for the other two kinds.
 */
#include "http/AnswerReader.h"

#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <algorithm>

#include "http/HttpClient.h"
#include "http/HttpConnection.h"

namespace korslenta {

namespace http = boost::beast::http;
using boost::system::error_code;

namespace {

constexpr std::size_t kReadChunk = 256 * 1024;

[[noreturn]] void closedEarly() {
    throw HttpError(HttpFailure::Other, "Connection closed before the answer was complete.");
}

[[noreturn]] void bodyTooLarge(std::uint64_t limit) {
    throw HttpError(HttpFailure::TooLarge,
                    "Answer body exceeds the limit of " + std::to_string(limit) + " bytes.");
}

}  // namespace

// The lambda holds a reference to the connection, so the connection must outlive the reader.
AnswerReader::AnswerReader(HttpConnection& connection)
    : readSome_([&connection](char* data, std::size_t size) {
          return connection.readSome(data, size);
      }) {}

// Appends one read to pending_ and returns its size, 0 when the peer has closed. The block is
// allocated on first use and then reused.
std::size_t AnswerReader::fill() {
    if (!chunk_) chunk_.reset(new char[kReadChunk]);
    const std::size_t got = readSome_(chunk_.get(), kReadChunk);
    pending_.append(chunk_.get(), got);
    if (got > 0) answerBegun_ = true;
    return got;
}

// Works by offset and erases the consumed head once at the end; lineStart stays valid meanwhile
// because fill() only appends.
std::vector<std::string> AnswerReader::readHeadLines(std::uint64_t maxHeadSize) {
    std::vector<std::string> lines;
    std::size_t lineStart = 0;
    std::uint64_t headSize = 0;
    // Tells a connection that closed before sending a byte from one that broke off inside a head;
    // the two get different messages.
    bool received = !pending_.empty();
    for (;;) {
        const std::size_t lf = pending_.find('\n', lineStart);
        if (lf == std::string::npos) {
            // One byte more than the limit may still be the CR of a line of exactly the limit.
            if (pending_.size() - lineStart > kMaxLineLength + 1)
                throw HttpError(HttpFailure::Malformed, "Max line length exceeded.");
            if (fill() == 0) {
                throw HttpError(HttpFailure::Other,
                                received ? "Connection closed before the answer was complete."
                                         : "Connection Closed Gracefully.");
            }
            received = true;
            continue;
        }
        std::string line = pending_.substr(lineStart, lf - lineStart);
        lineStart = lf + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > kMaxLineLength)
            throw HttpError(HttpFailure::Malformed, "Max line length exceeded.");
        if (line.empty()) {
            // Blank lines ahead of the status line are skipped; after it, a blank line ends the
            // head.
            if (lines.empty()) continue;
            break;
        }
        // The 2 stands for the line end, counted even for a bare LF: a 15-character line adds 17.
        headSize += line.size() + 2;
        if (headSize > maxHeadSize)
            throw HttpError(HttpFailure::TooLarge, "Answer head too large.");
        lines.push_back(std::move(line));
    }
    pending_.erase(0, lineStart);
    return lines;
}

// The body runs through the line holding the closing boundary, its LF included. If the peer closes
// first, whatever has arrived becomes the body.
void AnswerReader::readMultipart(HttpAnswer& answer, const std::string& boundary,
                                 std::uint64_t maxBodySize) {
    const std::string closing = "--" + boundary + "--";
    std::size_t searchFrom = 0;
    for (;;) {
        const std::size_t at = pending_.find(closing, searchFrom);
        // The marker counts only at the start of a line; the same text further along a line is
        // part of the content.
        if (at != std::string::npos && at != 0 && pending_[at - 1] != '\n') {
            searchFrom = at + 1;
            continue;
        }
        if (at != std::string::npos) {
            const std::size_t lineEnd = pending_.find('\n', at + closing.size());
            if (lineEnd != std::string::npos) {
                answer.body = QByteArray(pending_.data(), qsizetype(lineEnd + 1));
                pending_.erase(0, lineEnd + 1);
                return;
            }
        } else if (pending_.size() >= closing.size()) {
            // Keeps a marker split between two reads findable without rescanning everything: with
            // a 7-byte marker and 100 bytes pending, the search resumes at 93, so one starting at
            // 94 is still found.
            searchFrom = pending_.size() - closing.size();
        }
        if (pending_.size() > maxBodySize) bodyTooLarge(maxBodySize);
        if (fill() == 0) {
            answer.body = QByteArray(pending_.data(), qsizetype(pending_.size()));
            pending_.clear();
            answer.endedByClose = true;
            return;
        }
    }
}

// The common case, a Content-Length body, is read straight into its final place.
void AnswerReader::readExactly(HttpAnswer& answer, std::uint64_t length,
                               std::uint64_t maxBodySize) {
    // Checked before the allocation, so a huge announced length reserves no memory.
    if (length > maxBodySize) bodyTooLarge(maxBodySize);
    // Made with its room, zeroed, then cut to its size: the block keeps the room behind it.
    answer.body = QByteArray(qsizetype(length) + kBodyRoom, Qt::Uninitialized);
    std::fill_n(answer.body.data() + length, kBodyRoom, '\0');
    const std::size_t buffered = std::min<std::size_t>(pending_.size(), length);
    std::copy_n(pending_.data(), buffered, answer.body.data());
    pending_.erase(0, buffered);
    for (std::size_t have = buffered; have < length;) {
        // Asks for no more than is missing, so no byte of a following answer is taken: with length
        // 1000 and 300 buffered, at most 700 are requested.
        const std::size_t got = readSome_(answer.body.data() + have, length - have);
        if (got == 0) closedEarly();
        have += got;
    }
    answer.body.resize(qsizetype(length));
}

// Chunk sizes, extensions and trailers are Beast's to read; it is given a head that says no more
// than "chunked", since the real head has been read already.
void AnswerReader::readChunked(HttpAnswer& answer, std::uint64_t maxBodySize) {
    http::response_parser<http::string_body> parser;
    parser.body_limit(maxBodySize);
    // Without eager, put() would stop at the end of the head instead of going on into the body.
    parser.eager(true);
    error_code ec;
    static constexpr std::string_view kChunkedHead =
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    parser.put(boost::asio::buffer(kChunkedHead.data(), kChunkedHead.size()), ec);
    while (!parser.is_done()) {
        if (!pending_.empty()) {
            const std::size_t used = parser.put(boost::asio::buffer(pending_), ec);
            pending_.erase(0, used);
            if (ec == http::error::body_limit) bodyTooLarge(maxBodySize);
            // The parser cannot advance on a partial piece, so what it left stays in pending_ and
            // fill() adds to it.
            if (ec == http::error::need_more || (!ec && used == 0)) {
                ec = {};
            } else if (ec) {
                throw HttpError(HttpFailure::Malformed, "Invalid answer body: " + ec.message());
            } else {
                // Progress was made: check is_done() and offer the remainder before reading again,
                // since waiting after the last chunk could block.
                continue;
            }
        }
        if (fill() == 0) closedEarly();
    }
    const std::string body = parser.release().body();
    answer.body = QByteArray(body.data(), qsizetype(body.size()));
}

void AnswerReader::readUntilClose(HttpAnswer& answer, std::uint64_t maxBodySize) {
    // A body of exactly the limit still gets the read that can show the close; with a limit of 10,
    // 10 bytes pass and an 11th throws.
    while (pending_.size() <= maxBodySize) {
        if (fill() == 0) {
            answer.body = QByteArray(pending_.data(), qsizetype(pending_.size()));
            pending_.clear();
            answer.endedByClose = true;
            return;
        }
    }
    bodyTooLarge(maxBodySize);
}

// maxBodySize also caps the head. After an exception the answer may be partly consumed, so another
// call need not start at a status line.
HttpAnswer AnswerReader::read(std::uint64_t maxBodySize) {
    for (;;) {
        HttpAnswer answer = parseAnswerHead(readHeadLines(maxBodySize));
        // Interim answers (100 Continue, 102 Processing, 103 Early Hints) announce the answer; a
        // 101 ends HTTP on this connection and is the caller's to refuse.
        if (answer.status < 200 && answer.status != 101) continue;
        const BodyFraming framing = bodyFraming(answer);
        switch (framing.kind) {
            case BodyFraming::Kind::none:
                break;
            case BodyFraming::Kind::chunked:
                readChunked(answer, maxBodySize);
                break;
            case BodyFraming::Kind::length:
                readExactly(answer, framing.length, maxBodySize);
                break;
            case BodyFraming::Kind::multipart:
                readMultipart(answer, framing.boundary, maxBodySize);
                break;
            case BodyFraming::Kind::untilClose:
                readUntilClose(answer, maxBodySize);
                break;
        }
        return answer;
    }
}

}  // namespace korslenta
