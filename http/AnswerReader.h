#pragma once

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "http/AnswerHead.h"

namespace korslenta {

class HttpConnection;

// Reads answers from a connection: the head line by line (LF ends a line, a CR before it is
// dropped, a line over 16384 bytes fails with "Max line length exceeded."), read by
// parseAnswerHead; interim 1xx answers other than 101 skipped; then the body as bodyFraming says.
// Bytes that arrive beyond an answer stay for the next one.
class AnswerReader {
public:
    static constexpr std::size_t kMaxLineLength = 16384;

    // Waits for at least one byte and returns how many arrived; 0 when the peer closed.
    using ReadSome = std::function<std::size_t(char* data, std::size_t size)>;

    explicit AnswerReader(HttpConnection& connection);
    // Reads from any source of answer bytes, such as a recorded answer.
    explicit AnswerReader(ReadSome readSome) : readSome_(std::move(readSome)) {}

    // Throws HttpError on a broken connection, a time-out, a malformed head or a body over
    // maxBodySize bytes (the head is held to the same bound).
    HttpAnswer read(std::uint64_t maxBodySize);
    // Forgets unread bytes (the connection they came from was closed).
    void reset() { pending_.clear(); }
    // Marks the start of a request: from here on answerBegun() tells whether any byte of its
    // answer has arrived (unread bytes already held count as such).
    void startAnswer() { answerBegun_ = !pending_.empty(); }
    bool answerBegun() const { return answerBegun_; }

private:
    std::vector<std::string> readHeadLines(std::uint64_t maxHeadSize);
    void readChunked(HttpAnswer& answer, std::uint64_t maxBodySize);
    void readUntilClose(HttpAnswer& answer, std::uint64_t maxBodySize);
    void readMultipart(HttpAnswer& answer, const std::string& boundary, std::uint64_t maxBodySize);
    void readExactly(HttpAnswer& answer, std::uint64_t length, std::uint64_t maxBodySize);
    std::size_t fill();

    ReadSome readSome_;
    std::string pending_;
    bool answerBegun_ = false;
    // Where fill() receives: allocated once, never cleared, so a small answer costs no more than
    // its own bytes.
    std::unique_ptr<char[]> chunk_;
};

}  // namespace korslenta
