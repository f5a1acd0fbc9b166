#include "emulator/EmulatorServer.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <charconv>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace korslenta::emulator {

namespace net = boost::asio;
namespace beast = boost::beast;
using tcp = net::ip::tcp;

ListenAddress parseListenAddress(std::string_view text, bool allowRemote) {
    // The last colon is the separator, since an IPv6 address has colons of its own: "[::1]:8080"
    // splits into "[::1]" and "8080".
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos)
        throw std::invalid_argument("expected ADDR:PORT, got " + std::string(text));
    std::string host(text.substr(0, colon));
    const std::string_view portText = text.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    // make_address resolves no names, so this one is translated by hand.
    if (host == "localhost") host = "127.0.0.1";

    unsigned port = 0;
    auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    // Comparing end with the end of the text refuses trailing characters such as "80a". Port 0
    // passes and leaves the choice to the system.
    if (portText.empty() || error != std::errc() || end != portText.data() + portText.size() ||
        port > 65535) {
        throw std::invalid_argument("not a port number: " + std::string(portText));
    }
    boost::system::error_code ec;
    const auto address = net::ip::make_address(host, ec);
    if (ec) throw std::invalid_argument("not an IP address: " + host);
    if (!address.is_loopback() && !allowRemote) {
        throw std::invalid_argument("refusing to listen on " + host +
                                    ", which is not a loopback address (use --allow-remote)");
    }
    return ListenAddress{address.to_string(), static_cast<unsigned short>(port)};
}

namespace {

// One client connection: read a request, let the core answer it, write the answer, and go on
// while the client keeps the connection.
class Session : public std::enable_shared_from_this<Session> {
public:
    static constexpr std::size_t kReadRoom = 64 * 1024;

    Session(tcp::socket socket, RegisterCore& core, const ServerOptions& options)
        : stream_(std::move(socket)),
          timer_(stream_.get_executor()),
          core_(core),
          options_(options) {
        boost::system::error_code ec;
        const auto remote = stream_.socket().remote_endpoint(ec);
        peer_ = ec ? "?" : remote.address().to_string();
        // Beast reads as much as the buffer has room for, at least 512 bytes, and the parser
        // empties the buffer into the body after every read: without room made here, a body
        // would come in 512-byte reads, each a trip through the executor.
        buffer_.reserve(kReadRoom);
    }

    // Kept apart from the constructor because shared_from_this works only once a shared_ptr owns
    // the object. The dispatch moves the first read onto the connection's strand.
    void run() {
        net::dispatch(stream_.get_executor(),
                      beast::bind_front_handler(&Session::read, shared_from_this()));
    }

private:
    void read() {
        // A Beast parser handles one message only, so each request gets a fresh one. buffer_ is
        // kept, because it may already hold the start of the next request.
        parser_.emplace();
        parser_->body_limit(options_.maxBodyBytes);
        parser_->header_limit(64 * 1024);
        // The deadline covers the whole read, including the idle wait for a request. When it
        // passes, the read fails and onRead closes the connection.
        stream_.expires_after(options_.idleTimeout);
        http::async_read(stream_, buffer_, *parser_,
                         beast::bind_front_handler(&Session::onRead, shared_from_this()));
    }

    void onRead(beast::error_code ec, std::size_t) {
        if (ec == http::error::end_of_stream || ec == http::error::partial_message) return close();
        if (ec == http::error::body_limit) {
            return refuse(http::status::payload_too_large, "request body too large");
        }
        // Beast's HTTP errors share one category, so this catches every remaining parse error. The
        // end of the stream and the body limit belong to it too and must be tested before.
        if (ec.category() == beast::error_code(http::error::bad_method).category()) {
            return refuse(http::status::bad_request, "malformed request (" + ec.message() + ")");
        }
        if (ec) return close();

        // The reply sits in a shared pointer so that it lives on until the latency timer fires.
        auto reply = std::make_shared<Reply>(core_.handle(parser_->get(), peer_));
        if (options_.latency.count() > 0) {
            timer_.expires_after(options_.latency);
            timer_.async_wait([self = shared_from_this(), reply](beast::error_code waitError) {
                if (!waitError) self->deliver(std::move(*reply));
            });
        } else {
            deliver(std::move(*reply));
        }
    }

    void deliver(Reply reply) {
        switch (reply.fault) {
            case FaultKind::neverAnswer:
                return park();
            case FaultKind::closeMidAnswer:
                return writeHalf(std::move(reply.response));
            case FaultKind::reset:
                return reset();
            case FaultKind::shortLength:
                return writeShortLength(std::move(reply.response));
            // A fault without a case of its own here gets the ordinary, complete answer.
            default:
                break;
        }
        // Kept in a member because async_write only refers to the message, which must last until
        // onWrite, where keep_alive is read as well.
        response_ = std::move(reply.response);
        stream_.expires_after(options_.idleTimeout);
        http::async_write(stream_, response_,
                          beast::bind_front_handler(&Session::onWrite, shared_from_this()));
    }

    void onWrite(beast::error_code ec, std::size_t) {
        if (ec) return close();
        if (!response_.keep_alive()) return close();
        read();
    }

    // Answers a request that could not be read and ends the connection, since the rest of the
    // stream can no longer be trusted to start at a request.
    void refuse(http::status status, const std::string& reason) {
        // The request may have failed before its version was read, so anything but 1.0 is answered
        // as 1.1.
        const unsigned version = parser_->get().version() == 10 ? 10 : 11;
        response_ = core_.refuseUnreadable(status, version, peer_, reason);
        stream_.expires_after(std::chrono::seconds(5));
        http::async_write(stream_, response_,
                          [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              if (ec) return self->close();
                              self->drainThenClose();
                          });
    }

    // Reads and drops what the client still sends (the rest of an oversized body) for a moment,
    // so that closing does not reset the connection before the client has read our answer.
    void drainThenClose() {
        boost::system::error_code ignored;
        // Closing only the sending side tells the client the answer is complete while its
        // remaining data can still be received.
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        // Set once, before the loop: drain does not renew it, so a client that keeps sending is
        // still cut off after two seconds.
        stream_.expires_after(std::chrono::seconds(2));
        drain();
    }

    // Each read overwrites the same scratch buffer and nothing looks at the data. The loop ends
    // with an error: the client closing, or the deadline if one is set.
    void drain() {
        stream_.async_read_some(net::buffer(scratch_),
                                [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                    if (ec) return self->close();
                                    self->drain();
                                });
    }

    // The "never answer" fault: hold the connection without a word until the client gives up.
    void park() {
        // Lifts the deadline left over from the read, which would otherwise end the silence.
        stream_.expires_never();
        drain();
    }

    void writeHalf(Response response) {
        std::ostringstream whole;
        whole << response;
        raw_ = whole.str();
        const std::size_t bodySize = response.body().size();
        // A body of 101 bytes takes 51 bytes off the end, leaving 50 of it. Without a body, half
        // of the whole text is dropped instead.
        raw_.resize(bodySize > 0 ? raw_.size() - (bodySize - bodySize / 2) : raw_.size() / 2);
        stream_.expires_after(std::chrono::seconds(5));
        // net::buffer does not copy, so the text lives in raw_, which the captured session keeps
        // alive until the write ends.
        net::async_write(
            stream_, net::buffer(raw_),
            [self = shared_from_this()](beast::error_code, std::size_t) { self->close(); });
    }

    // The whole answer goes out, but its Content-Length names only half its body; the
    // connection ends after it, since the rest would not start an answer.
    void writeShortLength(Response response) {
        response.prepare_payload();
        // Must follow prepare_payload, which sets the true length and would overwrite this one. A
        // body of 101 bytes is announced as 50.
        response.content_length(response.body().size() / 2);
        response.keep_alive(false);
        std::ostringstream whole;
        whole << response;
        raw_ = whole.str();
        stream_.expires_after(std::chrono::seconds(5));
        net::async_write(
            stream_, net::buffer(raw_),
            [self = shared_from_this()](beast::error_code, std::size_t) { self->close(); });
    }

    // A reset (RST), not an orderly close: lingering off, then close.
    void reset() {
        boost::system::error_code ignored;
        // Lingering with a timeout of zero makes the close below discard unsent data and send the
        // RST.
        stream_.socket().set_option(net::socket_base::linger(true, 0), ignored);
        stream_.socket().close(ignored);
    }

    void close() {
        // Errors are dropped on purpose: shutdown fails when the client has already disconnected,
        // and the socket is to be closed anyway.
        boost::system::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_.socket().close(ignored);
    }

    beast::tcp_stream stream_;
    // Declared after stream_ because the constructor takes the stream's executor for it, which
    // puts the latency wait on the same strand.
    net::steady_timer timer_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    Response response_;
    std::string raw_;
    std::array<char, 16 * 1024> scratch_;
    RegisterCore& core_;
    const ServerOptions& options_;
    std::string peer_;
};

}  // namespace

EmulatorServer::EmulatorServer(RegisterCore& core, ServerOptions options)
    : core_(core), options_(std::move(options)), acceptor_(io_) {
    // Reads the member options_, since the parameter has been moved from by now.
    const tcp::endpoint endpoint(net::ip::make_address(options_.listen.address),
                                 options_.listen.port);
    acceptor_.open(endpoint.protocol());
    // Lets a restarted server bind while old connections on the port are still in TIME_WAIT.
    acceptor_.set_option(net::socket_base::reuse_address(true));
    acceptor_.bind(endpoint);
    acceptor_.listen(net::socket_base::max_listen_connections);
    // Asked back from the system because with port 0 the real number is known only after bind.
    endpoint_ = acceptor_.local_endpoint();
}

EmulatorServer::~EmulatorServer() {
    stop();
}

void EmulatorServer::start() {
    // The first accept must be pending before the threads start: run() returns at once when the
    // context has no work.
    accept();
    // Zero threads means one per core but at least two, which also covers hardware_concurrency
    // returning 0.
    unsigned count =
        options_.threads ? options_.threads : std::max(2u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this] { io_.run(); });
}

void EmulatorServer::stop() {
    // Makes every run() return without waiting for open connections. A second call finds no
    // threads to join, so the destructor may follow an explicit stop. It must not be called from
    // one of the server's own threads, which would then join itself.
    io_.stop();
    for (auto& thread : threads_) thread.join();
    threads_.clear();
}

void EmulatorServer::accept() {
    // Each connection gets its own strand, so the handlers of one session never run at the same
    // time and Session needs no lock, while different sessions may call the core in parallel.
    acceptor_.async_accept(net::make_strand(io_), [this](beast::error_code ec, tcp::socket socket) {
        if (ec == net::error::operation_aborted) return;
        if (!ec) {
            std::make_shared<Session>(std::move(socket), core_, options_)->run();
            return accept();
        }
        // Out of descriptors, most likely: give the clients a moment to let go before trying again.
        auto pause = std::make_shared<net::steady_timer>(io_, std::chrono::milliseconds(50));
        // The handler holds the timer it waits on; without that the timer would be destroyed on
        // return and the wait cancelled at once.
        pause->async_wait([this, pause](beast::error_code) { accept(); });
    });
}

}  // namespace korslenta::emulator
