#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "emulator/RegisterCore.h"

namespace korslenta::emulator {

struct ListenAddress {
    std::string address = "127.0.0.1";
    unsigned short port = 8080;
};

// "ADDR:PORT" (IPv6 in brackets, "localhost" for 127.0.0.1). Anything but a loopback address is
// refused unless remote clients are allowed: an emulator is a test peer, not a service for the
// network. Throws std::invalid_argument.
ListenAddress parseListenAddress(std::string_view text, bool allowRemote);

struct ServerOptions {
    ListenAddress listen;
    std::size_t maxBodyBytes = 16 * 1024 * 1024;
    std::chrono::milliseconds latency{0};  // added before every answer
    std::chrono::seconds idleTimeout{
        120};              // a connection that sends nothing for this long is closed
    unsigned threads = 0;  // 0: one per core, at least two
};

// The network side of the emulator: an HTTP/1.x server on Boost.Beast that hands every parsed
// request to the register core and writes its answer back. Binds in the constructor (so the port
// is known at once, also for port 0), serves from start() until stop() or destruction.
class EmulatorServer {
public:
    EmulatorServer(RegisterCore& core, ServerOptions options);
    ~EmulatorServer();
    EmulatorServer(const EmulatorServer&) = delete;
    EmulatorServer& operator=(const EmulatorServer&) = delete;

    void start();
    void stop();

    unsigned short port() const { return endpoint_.port(); }
    std::string address() const { return endpoint_.address().to_string(); }

private:
    void accept();

    RegisterCore& core_;
    ServerOptions options_;
    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::ip::tcp::endpoint endpoint_;
    std::vector<std::thread> threads_;
};

}  // namespace korslenta::emulator
