#include "tests/support/RecordingPeer.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace korslenta::testing {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// Lowercases a copy of the head, so the header matches in any case. The search includes the line
// break before the name, so a header that merely ends in the same words does not match. The 17
// skipped characters are that break and the name with its colon; stoul passes over the space and
// stops at the line end, so "Content-Length: 12" gives 12. Without the header the body counts as
// empty.
std::size_t contentLength(const std::string& head) {
    std::string lower = head;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    const auto at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos) return 0;
    return std::stoul(lower.substr(at + 17));
}

}  // namespace

struct RecordingPeer::Impl {
    explicit Impl(const std::string& host)
        : acceptor(io, tcp::endpoint(asio::ip::make_address(host), 0)) {}

    // Declared before the acceptor and the sockets, which use it, so that it is built first and
    // destroyed last.
    asio::io_context io;
    tcp::acceptor acceptor;
    std::thread acceptThread;
    std::vector<std::thread> sessions;
    std::vector<std::shared_ptr<tcp::socket>> sockets;

    mutable std::mutex mutex;
    std::condition_variable stopping;
    bool stopped = false;
    // Shared, so that a large answer is not copied for every request.
    std::deque<std::shared_ptr<const Answer>> queue;
    std::shared_ptr<const Answer> repeating;
    std::vector<Request> recorded;
    int connections = 0;

    void acceptLoop() {
        for (;;) {
            auto socket = std::make_shared<tcp::socket>(io);
            boost::system::error_code ec;
            acceptor.accept(*socket, ec);
            // The stop flag is tested under the same lock that registers the socket. A connection
            // is therefore either in the list when the destructor shuts the sockets down, or it is
            // dropped here without a session.
            std::lock_guard lock(mutex);
            if (ec || stopped) return;
            const int index = connections++;
            sockets.push_back(socket);
            sessions.emplace_back([this, socket, index] { serve(*socket, index); });
        }
    }

    // A null result means that the queue is empty and no repeating answer is set; serve() then
    // closes the connection.
    std::shared_ptr<const Answer> nextAnswer() {
        std::lock_guard lock(mutex);
        if (!queue.empty()) {
            auto answer = std::move(queue.front());
            queue.pop_front();
            return answer;
        }
        return repeating;
    }

    // Waits the given time, or until the peer shuts down; false when it shut down.
    bool pause(std::chrono::milliseconds duration) {
        std::unique_lock lock(mutex);
        // A negative duration means no time limit: only the shutdown ends the wait.
        if (duration.count() < 0) {
            stopping.wait(lock, [this] { return stopped; });
            return false;
        }
        return !stopping.wait_for(lock, duration, [this] { return stopped; });
    }

    void serve(tcp::socket& socket, int index) {
        std::string buffer;
        char chunk[64 * 1024];
        boost::system::error_code ec;
        for (;;) {
            std::size_t headEnd;
            while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
                const std::size_t n = socket.read_some(asio::buffer(chunk), ec);
                if (ec) return;
                buffer.append(chunk, n);
            }
            Request request;
            request.head = buffer.substr(0, headEnd + 4);
            request.connection = index;
            const std::size_t bodyLength = contentLength(request.head);
            while (buffer.size() < headEnd + 4 + bodyLength) {
                const std::size_t n = socket.read_some(asio::buffer(chunk), ec);
                if (ec) return;
                buffer.append(chunk, n);
            }
            request.body = buffer.substr(headEnd + 4, bodyLength);
            buffer.erase(0, headEnd + 4 + bodyLength);
            {
                std::lock_guard lock(mutex);
                recorded.push_back(std::move(request));
            }

            const std::shared_ptr<const Answer> answer = nextAnswer();
            if (!answer) break;
            if (answer->never) {
                pause(std::chrono::milliseconds(-1));
                break;
            }
            if (answer->delay.count() > 0 && !pause(answer->delay)) break;
            if (answer->dripEvery.count() > 0) {
                for (const char byte : answer->bytes) {
                    asio::write(socket, asio::buffer(&byte, 1), ec);
                    if (ec || !pause(answer->dripEvery)) break;
                }
            } else if (answer->closeWithIt) {
                // Corked, the bytes wait for the end, which then rides along in their segment.
                const int on = 1;
                ::setsockopt(socket.native_handle(), IPPROTO_TCP, TCP_CORK, &on, sizeof on);
                asio::write(socket, asio::buffer(answer->bytes), ec);
                socket.shutdown(tcp::socket::shutdown_send, ec);
                break;
            } else {
                asio::write(socket, asio::buffer(answer->bytes), ec);
            }
            if (!ec && answer->resetAfter) {
                // A close that lingers for no time is a reset; the peer's end may be shutting
                // the socket down meanwhile.
                std::lock_guard lock(mutex);
                socket.set_option(asio::socket_base::linger(true, 0), ec);
                socket.close(ec);
                return;
            }
            if (ec || answer->closeAfter) {
                if (!ec && answer->closeDelay.count() > 0) pause(answer->closeDelay);
                break;
            }
        }
        socket.shutdown(tcp::socket::shutdown_both, ec);
    }
};

RecordingPeer::RecordingPeer(const std::string& host) : impl_(std::make_unique<Impl>(host)) {
    impl_->acceptThread = std::thread([this] { impl_->acceptLoop(); });
}

RecordingPeer::~RecordingPeer() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopped = true;
        for (const auto& socket : impl_->sockets) {
            boost::system::error_code ignored;
            socket->shutdown(tcp::socket::shutdown_both, ignored);
        }
    }
    impl_->stopping.notify_all();
    {
        // Wake the blocked accept with a connection of our own.
        boost::system::error_code ignored;
        tcp::socket wake(impl_->io);
        wake.connect(impl_->acceptor.local_endpoint(), ignored);
    }
    // Joined before the sessions because this thread adds to that list; once it has ended, the
    // list can be walked without the lock.
    impl_->acceptThread.join();
    for (auto& session : impl_->sessions) session.join();
}

void RecordingPeer::script(const std::vector<std::string>& rawAnswers) {
    std::lock_guard lock(impl_->mutex);
    for (const std::string& raw : rawAnswers)
        impl_->queue.push_back(std::make_shared<const Answer>(Answer{raw}));
}

void RecordingPeer::scriptAnswers(const std::vector<Answer>& answers) {
    std::lock_guard lock(impl_->mutex);
    for (const Answer& answer : answers)
        impl_->queue.push_back(std::make_shared<const Answer>(answer));
}

void RecordingPeer::setRepeatingAnswer(Answer answer) {
    std::lock_guard lock(impl_->mutex);
    impl_->repeating = std::make_shared<const Answer>(std::move(answer));
}

std::uint16_t RecordingPeer::port() const {
    return impl_->acceptor.local_endpoint().port();
}

std::string RecordingPeer::address() const {
    const asio::ip::address host = impl_->acceptor.local_endpoint().address();
    // An IPv6 address contains colons itself, so brackets separate it from the port.
    const std::string name = host.is_v6() ? "[" + host.to_string() + "]" : host.to_string();
    return name + ":" + std::to_string(port());
}

std::vector<RecordingPeer::Request> RecordingPeer::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->recorded;
}

int RecordingPeer::connectionCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->connections;
}

}  // namespace korslenta::testing
