#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace korslenta::testing {

// A register on 127.0.0.1 that misbehaves on purpose. Each request (counted over all
// connections, from 0) is answered by what the script returns for its index: raw bytes, a close,
// a reset, silence, a stream of generated body bytes, or a last answer after which the port
// refuses every further connection.
class FaultPeer {
public:
    struct Reply {
        enum class Kind {
            bytes,         // send `bytes`, keep the connection
            closeAfter,    // send `bytes`, then close the connection (FIN)
            resetAfter,    // send `bytes`, then reset the connection (RST)
            never,         // read the request, send nothing, keep the connection open
            stream,        // send `bytes` as a head, then `streamBytes` generated body bytes
            lastBeforeOff  // send `bytes`, close, and stop listening: later connects are refused
        };
        Kind kind = Kind::bytes;
        std::string bytes;
        std::uint64_t streamBytes = 0;
        bool chunked = false;  // stream: in chunks of 64 KiB with chunk-size lines
    };
    using Script = std::function<Reply(int requestIndex, const std::string& requestHead)>;

    explicit FaultPeer(Script script);
    ~FaultPeer();
    FaultPeer(const FaultPeer&) = delete;
    FaultPeer& operator=(const FaultPeer&) = delete;

    std::string address() const;
    int requestCount() const;

    // A loopback port on which nothing listens (bound once, then released).
    static std::uint16_t unusedPort();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace korslenta::testing
