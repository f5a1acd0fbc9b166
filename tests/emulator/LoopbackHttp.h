#pragma once

// A small blocking HTTP client and an in-process emulator for the emulator's tests.

#include <gtest/gtest.h>
#include <poll.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "emulator/EmulatorServer.h"
#include "emulator/RegisterCore.h"

namespace korslenta::emulator::testing {

namespace net = boost::asio;
namespace beast = boost::beast;
using tcp = net::ip::tcp;

// One TCP connection to 127.0.0.1:port.
class Connection {
public:
    explicit Connection(unsigned short port,
                        std::chrono::milliseconds readLimit = std::chrono::seconds(2))
        : socket_(io_), readLimit_(readLimit) {
        socket_.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
    }

    Response send(Request request) {
        request.prepare_payload();
        http::write(socket_, request);
        return receive();
    }

    Response receive() {
        Response response;
        http::read(socket_, buffer_, response);
        return response;
    }

    void sendRaw(const std::string& bytes) { net::write(socket_, net::buffer(bytes)); }

    // Everything up to the server's close, or up to a pause longer than the read limit (then the
    // error is timed_out), so a server that never answers fails a test instead of hanging it.
    std::string readToEnd(beast::error_code& ec) {
        std::string data(static_cast<const char*>(buffer_.data().data()), buffer_.size());
        buffer_.consume(buffer_.size());
        char chunk[4096];
        for (;;) {
            pollfd ready{socket_.native_handle(), POLLIN, 0};
            if (::poll(&ready, 1, int(readLimit_.count())) == 0) {
                ec = net::error::timed_out;
                return data;
            }
            const std::size_t n = socket_.read_some(net::buffer(chunk), ec);
            data.append(chunk, n);
            if (ec) return data;
        }
    }

    // True when the server has closed its side: a read meets the end of the stream at once.
    bool closedByServer() {
        beast::error_code ec;
        readToEnd(ec);
        return ec == net::error::eof;
    }

private:
    net::io_context io_;
    tcp::socket socket_;
    std::chrono::milliseconds readLimit_;
    beast::flat_buffer buffer_;
};

// A request as the register's client sends it: GET as HTTP/1.1; POST as HTTP/1.0 with
// "Connection: keep-alive" and the override header holding its leading blank.
inline Request makeRequest(http::verb verb, const std::string& target, const std::string& body = {},
                           const std::string& methodOverride = {}) {
    Request request(verb, target, verb == http::verb::post ? 10 : 11);
    request.set(http::field::host, "127.0.0.1");
    if (verb == http::verb::post) request.set(http::field::connection, "keep-alive");
    if (!methodOverride.empty()) request.set("X-HTTP-Method-Override", methodOverride);
    request.body() = body;
    return request;
}

inline std::string record(std::uint64_t code, const std::string& name = "Товар",
                          const std::string& price = "1.5") {
    return "{\"Code\":" + std::to_string(code) + ",\"Name\":\"" + name + "\",\"Price\":" + price +
           ",\"Dep\":1,\"Grp\":2,\"Tax\":0,\"Qty\":1,\"Flg\":0}";
}

inline std::string array(const std::vector<std::string>& records) {
    std::string text = "[";
    for (const auto& r : records) text += (text.size() > 1 ? "," : "") + r;
    return text + "]";
}

// The register core behind a real server on a free loopback port, its log kept for checks.
class Emulator {
public:
    explicit Emulator(RegisterOptions options = {}, ServerOptions serverOptions = {}) {
        options.log = [this](const std::string& line) {
            std::lock_guard lock(logMutex_);
            log_.push_back(line);
        };
        core_ = std::make_unique<RegisterCore>(std::move(options));
        serverOptions.listen.port = 0;
        serverOptions.threads = 2;
        server_ = std::make_unique<EmulatorServer>(*core_, serverOptions);
        server_->start();
    }

    RegisterCore& core() { return *core_; }
    unsigned short port() const { return server_->port(); }

    Response send(Request request) { return Connection(port()).send(std::move(request)); }
    Response get(const std::string& target) { return send(makeRequest(http::verb::get, target)); }
    Response post(const std::string& body, const std::string& methodOverride = {}) {
        return send(makeRequest(http::verb::post, "/cgi/tbl/PLU", body, methodOverride));
    }

    std::vector<std::string> log() {
        std::lock_guard lock(logMutex_);
        return log_;
    }

private:
    std::mutex logMutex_;
    std::vector<std::string> log_;
    std::unique_ptr<RegisterCore> core_;
    std::unique_ptr<EmulatorServer> server_;
};

}  // namespace korslenta::emulator::testing
