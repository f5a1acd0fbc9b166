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

namespace korslenta {

class HttpConnection;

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

// Reads answers from a connection: the head line by line (LF ends a line, a CR before it is
// dropped, a line over 16384 bytes fails with "Max line length exceeded."), interim 100 answers
// skipped, then the body by chunked coding, Content-Length, a multipart boundary, or until the
// peer closes. Bytes that arrive beyond an answer stay for the next one.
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

private:
    std::vector<std::string> readHeadLines(std::uint64_t maxHeadSize);
    void readMultipart(HttpAnswer& answer, const std::string& boundary, std::uint64_t maxBodySize);
    void readExactly(HttpAnswer& answer, std::uint64_t length, std::uint64_t maxBodySize);
    std::size_t fill();

    ReadSome readSome_;
    std::string pending_;
    // Where fill() receives: allocated once, never cleared, so a small answer costs no more than
    // its own bytes.
    std::unique_ptr<char[]> chunk_;
};

}  // namespace korslenta
