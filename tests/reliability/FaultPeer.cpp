/*
 * Plays a scripted network peer with one accept thread and one thread per connection. A connection
 * thread gathers a request head and its body, takes the next index, asks the script for a reply
 * and acts on its kind, then reads on or ends. The mutex guards what these threads share: the
 * request counter, the socket and thread lists and the stop flag. Teardown sets the flag, wakes
 * blocked threads, joins them and closes the remaining descriptors last.
 */
#include "tests/reliability/FaultPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace korslenta::testing {

namespace {

// Port 0 lets the kernel pick a free port, which portOf then reads back. The caller owns the
// returned descriptor; on failure it is closed before the throw.
int loopbackListener(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 64) != 0) {
        ::close(fd);
        throw std::runtime_error("bind");
    }
    return fd;
}

std::uint16_t portOf(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

bool sendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // A send may take part of the data, hence the loop. MSG_NOSIGNAL turns a write to a closed
        // connection into an error return instead of a SIGPIPE that would end the test process.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

std::size_t contentLength(const std::string& head) {
    std::string lower(head.size(), '\0');
    std::transform(head.begin(), head.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // The leading line break ties the match to the start of a header line, so "X-Content-Length:"
    // does not count. The pattern is 17 characters long; stoul then skips the blanks and stops at
    // the line end. Without the header the body length is 0.
    const auto at = lower.find("\r\ncontent-length:");
    return at == std::string::npos ? 0 : std::stoul(lower.substr(at + 17));
}

// Body bytes made on the fly, so that a huge answer costs the peer no memory.
void streamBody(int fd, std::uint64_t total, bool chunked) {
    const std::string block(64 * 1024, 'x');
    char sizeLine[32];
    for (std::uint64_t sent = 0; sent < total;) {
        // The last block is cut to what remains: 100000 bytes go out as 65536 and 34464, with the
        // chunk-size lines "10000" and "86a0" in hex.
        const std::size_t n = std::size_t(std::min<std::uint64_t>(block.size(), total - sent));
        if (chunked) {
            const int length = std::snprintf(sizeLine, sizeof sizeLine, "%zx\r\n", n);
            if (!sendAll(fd, sizeLine, std::size_t(length))) return;
        }
        if (!sendAll(fd, block.data(), n)) return;
        if (chunked && !sendAll(fd, "\r\n", 2)) return;
        sent += n;
    }
    // The zero-size chunk ends the body. It is also the whole body when total is 0.
    if (chunked) sendAll(fd, "0\r\n\r\n", 5);
}

}  // namespace

struct FaultPeer::Impl {
    Script script;
    int listener = -1;
    std::uint16_t port = 0;
    std::thread acceptThread;
    std::vector<std::thread> connectionThreads;
    std::vector<int> openSockets;
    mutable std::mutex mutex;
    std::condition_variable stopping;
    bool stopped = false;
    int requests = 0;
    std::atomic<bool> listening{true};

    void acceptLoop() {
        for (;;) {
            // The 20 ms timeout lets the loop notice stopped even when nobody connects, and the
            // mutex stays free during the wait.
            pollfd waiting{listener, POLLIN, 0};
            if (::poll(&waiting, 1, 20) < 0) return;
            std::lock_guard lock(mutex);
            if (stopped) return;
            if (!listening) {
                if (listener >= 0) ::close(listener);
                // The -1 keeps the destructor from closing this descriptor a second time.
                listener = -1;
                return;
            }
            if (!(waiting.revents & POLLIN)) continue;
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            openSockets.push_back(fd);
            connectionThreads.emplace_back([this, fd] { serve(fd); });
        }
    }

    void serve(int fd) {
        std::string buffer;
        char chunk[16 * 1024];
        for (;;) {
            std::size_t headEnd;
            while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
                const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
                if (n <= 0) return;
                buffer.append(chunk, std::size_t(n));
            }
            const std::string head = buffer.substr(0, headEnd + 4);
            // With the blank line found at 36 and a Content-Length of 5, the request takes 36 + 4
            // + 5 = 45 bytes. Bytes beyond that stay in the buffer as the start of the next
            // request.
            const std::size_t total = headEnd + 4 + contentLength(head);
            while (buffer.size() < total) {
                const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
                if (n <= 0) return;
                buffer.append(chunk, std::size_t(n));
            }
            buffer.erase(0, total);
            int index;
            {
                std::lock_guard lock(mutex);
                index = requests++;
            }
            // Runs outside the mutex, so the script may call requestCount(), which already
            // includes this request. Scripts can run on several connection threads at once.
            const Reply reply = script(index, head);
            switch (reply.kind) {
                case Reply::Kind::bytes:
                    if (!sendAll(fd, reply.bytes.data(), reply.bytes.size())) return;
                    continue;
                case Reply::Kind::closeAfter:
                    sendAll(fd, reply.bytes.data(), reply.bytes.size());
                    ::shutdown(fd, SHUT_RDWR);
                    // The descriptor stays in openSockets and is closed by the destructor, so its
                    // number cannot be reused while it is still listed.
                    return;
                case Reply::Kind::resetAfter: {
                    sendAll(fd, reply.bytes.data(), reply.bytes.size());
                    // A zero linger turns the close into a reset.
                    const linger abort{1, 0};
                    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
                    // Closing and unlisting under one lock keeps the destructor from shutting down
                    // a descriptor number that has since been reused.
                    std::lock_guard lock(mutex);
                    ::close(fd);
                    std::erase(openSockets, fd);
                    return;
                }
                case Reply::Kind::never: {
                    std::unique_lock lock(mutex);
                    // The predicate covers a stop that came before the wait as well as spurious
                    // wakeups.
                    stopping.wait(lock, [this] { return stopped; });
                    return;
                }
                case Reply::Kind::stream:
                    if (!sendAll(fd, reply.bytes.data(), reply.bytes.size())) return;
                    streamBody(fd, reply.streamBytes, reply.chunked);
                    ::shutdown(fd, SHUT_RDWR);
                    return;
                case Reply::Kind::lastBeforeOff: {
                    // A shut listening socket takes no more connections: the next ones are refused.
                    std::lock_guard lock(mutex);
                    // Done before the answer is sent, so a client that has read the answer already
                    // finds the port shut. The lock ends with this block and is not held during
                    // the send.
                    listening = false;
                    ::shutdown(listener, SHUT_RDWR);
                }
                    sendAll(fd, reply.bytes.data(), reply.bytes.size());
                    ::shutdown(fd, SHUT_RDWR);
                    return;
            }
        }
    }
};

FaultPeer::FaultPeer(Script script) : impl_(std::make_unique<Impl>()) {
    impl_->script = std::move(script);
    impl_->listener = loopbackListener(0);
    impl_->port = portOf(impl_->listener);
    // Started last, because the accept loop uses the listener at once.
    impl_->acceptThread = std::thread([this] { impl_->acceptLoop(); });
}

FaultPeer::~FaultPeer() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopped = true;
        // Wakes connection threads blocked in recv or send. No socket can be added afterwards,
        // since the accept loop checks stopped under the same lock before it accepts.
        for (const int fd : impl_->openSockets) ::shutdown(fd, SHUT_RDWR);
    }
    impl_->stopping.notify_all();
    // Joined first: once the accept thread has ended, connectionThreads no longer grows and can be
    // walked without the lock.
    impl_->acceptThread.join();
    for (auto& thread : impl_->connectionThreads) thread.join();
    for (const int fd : impl_->openSockets) ::close(fd);
    if (impl_->listener >= 0) ::close(impl_->listener);
}

std::string FaultPeer::address() const {
    return "127.0.0.1:" + std::to_string(impl_->port);
}

int FaultPeer::requestCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

std::uint16_t FaultPeer::unusedPort() {
    const int fd = loopbackListener(0);
    const std::uint16_t port = portOf(fd);
    ::close(fd);
    return port;
}

}  // namespace korslenta::testing
