#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korslenta::testing {

// A stand-in register on 127.0.0.1 that records every request exactly as its bytes arrived and
// answers with scripted raw bytes. It listens on a free port (bound to port 0) and serves each
// connection on its own thread until the peer is destroyed.
//
//     RecordingPeer peer;
//     peer.script({"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"});
//     link address: peer.address()            // "127.0.0.1:<port>"
//     ... run the client ...
//     peer.requests()[0].raw()                // "GET /cgi/state HTTP/1.1\r\nHost: ..."
//
// A request is the head up to its empty line plus as many body bytes as its Content-Length
// says. Each request takes the next scripted answer; with none left the connection is closed
// without an answer (unless setRepeatingAnswer gave one for every request).
class RecordingPeer {
public:
    struct Answer {
        std::string bytes;                       // sent exactly as given
        bool closeAfter = false;                 // close the connection once it is sent
        bool never = false;                      // keep the connection open and send nothing
        std::chrono::milliseconds delay{0};      // wait this long before sending
        std::chrono::milliseconds dripEvery{0};  // send one byte at a time, this long apart
        // With closeAfter: wait this long after sending before closing, reading nothing more.
        std::chrono::milliseconds closeDelay{0};
        bool resetAfter = false;  // reset the connection (RST) once it is sent
        // Close the connection with the answer: its bytes and the end go in one segment, so the
        // client finds the connection ended as soon as it has read the answer.
        bool closeWithIt = false;
    };

    struct Request {
        std::string head;  // request line and headers, with the empty line
        std::string body;
        int connection = 0;  // which accepted connection it came on, from 0
        std::string raw() const { return head + body; }
    };

    // Listens on this loopback address ("::1" for IPv6).
    explicit RecordingPeer(const std::string& host = "127.0.0.1");
    ~RecordingPeer();
    RecordingPeer(const RecordingPeer&) = delete;
    RecordingPeer& operator=(const RecordingPeer&) = delete;

    // Appends answers to the queue.
    void script(const std::vector<std::string>& rawAnswers);
    void scriptAnswers(const std::vector<Answer>& answers);
    // Answers every request (once the queue is used up) with these bytes.
    void setRepeatingAnswer(Answer answer);

    std::uint16_t port() const;
    // "127.0.0.1:<port>" (or "[::1]:<port>"), as typed into the address field.
    std::string address() const;

    std::vector<Request> requests() const;
    int connectionCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace korslenta::testing
