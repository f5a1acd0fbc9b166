#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace korslenta {

class Cancellation;

// One TCP connection to the register with bounded waits: connecting (name lookup included) must
// finish within the connect limit, every wait for the peer to take or give bytes within the read
// limit, and all the waits of one answer (from startAnswerClock on) within the answer limit. A
// wait that runs out closes the socket and throws HttpError (TimedOut). Each step runs on an
// io_context of the calling thread, never the caller's own event loop; a connection is used on
// the thread that made it. A raised cancellation ends any wait within kCancelPoll, closing the
// socket, with HttpError (Cancelled).
class HttpConnection {
public:
    HttpConnection(std::chrono::milliseconds connectLimit, std::chrono::milliseconds readLimit,
                   std::chrono::milliseconds answerLimit);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    static constexpr std::chrono::milliseconds kCancelPoll{25};
    void setCancellation(const Cancellation* cancellation);

    void open(const std::string& host, std::uint16_t port);
    bool isOpenTo(const std::string& host, std::uint16_t port) const;
    // An idle kept-alive connection that the peer has closed (or sent unasked bytes on) is no
    // use for the next request.
    bool peerHasClosed();
    void close();

    // The answer limit counts from here: called as a request starts to go out.
    void startAnswerClock();

    void write(const char* data, std::size_t size);
    // Waits for at least one byte and returns how many arrived; 0 when the peer closed.
    std::size_t readSome(char* data, std::size_t size);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace korslenta
