#include "http/HttpConnection.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <optional>

#include "http/Cancellation.h"
#include "http/HttpClient.h"

namespace korslenta {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

// The connections of one thread share its event loop. A command opens a fresh connection for
// every request, and an event loop of its own (an epoll set, a wake-up descriptor and a timer)
// cost each of them about as much as the request itself. Only one connection of a thread waits
// at a time, and it runs the loop only for its own operation; a connection ends with its thread
// at the latest, before the loop does.
asio::io_context& threadLoop() {
    thread_local asio::io_context io;
    return io;
}

// The operating system's words for a failed socket operation or name lookup, as data.
SocketFault faultOf(const error_code& ec) {
    if (ec.category() == asio::error::get_netdb_category()) {
        if (ec == asio::error::host_not_found) return {0, SocketFault::Lookup::nameNotFound};
        if (ec == asio::error::host_not_found_try_again) return {0, SocketFault::Lookup::noAnswer};
        return {0, SocketFault::Lookup::failed};
    }
    if (ec.category() == asio::error::get_addrinfo_category())
        return {0, SocketFault::Lookup::failed};
    if (ec.category() == boost::system::system_category() ||
        ec.category() == boost::system::generic_category())
        return {ec.value(), SocketFault::Lookup::none};
    return {};
}

[[noreturn]] void socketFailed(HttpFailure cause, const error_code& ec) {
    throw HttpError(cause, "Socket Error: " + ec.message(), faultOf(ec));
}

}  // namespace

struct HttpConnection::Impl {
    std::chrono::milliseconds connectLimit;
    std::chrono::milliseconds readLimit;
    std::chrono::milliseconds answerLimit;
    std::optional<std::chrono::steady_clock::time_point> answerDeadline;
    asio::io_context& io = threadLoop();
    tcp::socket socket{io};
    std::string host;
    std::uint16_t port = 0;
    const Cancellation* cancellation = nullptr;

    bool cancelled() const { return cancellation && cancellation->cancelled(); }

    // Runs the started operation until it completes or the wait passes. On time-out the socket
    // is closed, which completes the operation with an error, and the wait ends with a failure
    // that names the limit which ran out. The wait goes in short slices, so that a raised
    // cancellation ends it the same way within one slice.
    template <class Cancel>
    void run(std::chrono::milliseconds wait, const char* timeoutMessage,
             std::chrono::milliseconds limit, Cancel cancel,
             HttpFailure timeout = HttpFailure::TimedOut) {
        const auto end = std::chrono::steady_clock::now() + wait;
        io.restart();
        for (;;) {
            if (cancelled()) stop(cancel, HttpError(HttpFailure::Cancelled, "Cancelled."));
            const auto left = end - std::chrono::steady_clock::now();
            if (left <= decltype(left)::zero())
                stop(cancel, HttpError(timeout, timeoutMessage, 0, limit));
            io.run_for(std::min<std::chrono::steady_clock::duration>(left, kCancelPoll));
            if (io.stopped()) return;
        }
    }

    template <class Cancel>
    [[noreturn]] void stop(Cancel cancel, const HttpError& error) {
        cancel();
        closeSocket();
        io.run();
        throw error;
    }

    // A wait for the peer: bounded by the read limit and, during an answer, by what is left of
    // the answer limit, whichever runs out first.
    void runForPeer(const char* timeoutMessage) {
        const auto left = answerDeadline ? std::chrono::ceil<std::chrono::milliseconds>(
                                               *answerDeadline - std::chrono::steady_clock::now())
                                         : readLimit;
        if (left >= readLimit)
            run(readLimit, timeoutMessage, readLimit, [] {});
        else
            run(std::max(left, std::chrono::milliseconds(0)), "Answer timed out.", answerLimit,
                [] {});
    }

    void closeSocket() {
        error_code ignored;
        socket.shutdown(tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
        host.clear();
        port = 0;
    }
};

HttpConnection::HttpConnection(std::chrono::milliseconds connectLimit,
                               std::chrono::milliseconds readLimit,
                               std::chrono::milliseconds answerLimit)
    : impl_(std::make_unique<Impl>()) {
    impl_->connectLimit = connectLimit;
    impl_->readLimit = readLimit;
    impl_->answerLimit = answerLimit;
}

HttpConnection::~HttpConnection() {
    impl_->closeSocket();
}

void HttpConnection::setCancellation(const Cancellation* cancellation) {
    impl_->cancellation = cancellation;
}

void HttpConnection::open(const std::string& host, std::uint16_t port) {
    close();
    if (impl_->cancelled()) throw HttpError(HttpFailure::Cancelled, "Cancelled.");
    error_code result = asio::error::would_block;
    // A numeric address needs no name lookup, and skipping it spares the resolver's thread on
    // every request (a write sends 150 of them).
    error_code notNumeric;
    const asio::ip::address numeric = asio::ip::make_address(host, notNumeric);
    tcp::resolver resolver(impl_->io);
    if (!notNumeric) {
        impl_->socket.async_connect(tcp::endpoint(numeric, port),
                                    [&](const error_code& connectEc) { result = connectEc; });
    } else {
        resolver.async_resolve(
            host, std::to_string(port),
            [&](const error_code& ec, tcp::resolver::results_type endpoints) {
                if (ec) {
                    result = ec;
                    return;
                }
                asio::async_connect(
                    impl_->socket, endpoints,
                    [&](const error_code& connectEc, const tcp::endpoint&) { result = connectEc; });
            });
    }
    impl_->run(
        impl_->connectLimit, "Connect timed out.", impl_->connectLimit, [&] { resolver.cancel(); },
        HttpFailure::ConnectTimedOut);
    if (result) {
        impl_->closeSocket();
        socketFailed(HttpFailure::Connect, result);
    }
    error_code ignored;
    impl_->socket.set_option(tcp::no_delay(true), ignored);
    impl_->host = host;
    impl_->port = port;
}

bool HttpConnection::isOpenTo(const std::string& host, std::uint16_t port) const {
    return impl_->socket.is_open() && impl_->host == host && impl_->port == port;
}

bool HttpConnection::peerHasClosed() {
    if (!impl_->socket.is_open()) return true;
    error_code ec;
    impl_->socket.non_blocking(true, ec);
    char probe;
    impl_->socket.read_some(asio::buffer(&probe, 1), ec);
    error_code ignored;
    impl_->socket.non_blocking(false, ignored);
    return ec != asio::error::would_block;
}

void HttpConnection::close() {
    impl_->closeSocket();
}

void HttpConnection::startAnswerClock() {
    impl_->answerDeadline = std::chrono::steady_clock::now() + impl_->answerLimit;
}

void HttpConnection::write(const char* data, std::size_t size) {
    error_code result = asio::error::would_block;
    asio::async_write(impl_->socket, asio::buffer(data, size),
                      [&](const error_code& ec, std::size_t) { result = ec; });
    impl_->runForPeer("Write timed out.");
    if (result) {
        impl_->closeSocket();
        socketFailed(HttpFailure::Other, result);
    }
}

std::size_t HttpConnection::readSome(char* data, std::size_t size) {
    error_code result = asio::error::would_block;
    std::size_t received = 0;
    impl_->socket.async_read_some(asio::buffer(data, size),
                                  [&](const error_code& ec, std::size_t n) {
                                      result = ec;
                                      received = n;
                                  });
    impl_->runForPeer("Read timed out.");
    if (result == asio::error::eof) return 0;
    if (result) {
        impl_->closeSocket();
        socketFailed(HttpFailure::Other, result);
    }
    return received;
}

}  // namespace korslenta
