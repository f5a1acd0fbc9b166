// How fast the emulator serves a full PLU table and takes a full write, over loopback HTTP as
// the register's client uses it (a fresh connection per request).
#include <benchmark/benchmark.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <memory>
#include <string>
#include <vector>

#include "emulator/EmulatorServer.h"
#include "emulator/RegisterCore.h"

namespace {

namespace emu = korslenta::emulator;
namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

constexpr std::size_t kFullTable = 14999;
constexpr int kBatches = 150;
constexpr int kBatchSize = 100;

struct QuietEmulator {
    QuietEmulator() {
        emu::RegisterOptions options;
        options.log = [](const std::string&) {};
        core = std::make_unique<emu::RegisterCore>(options);
        emu::ServerOptions serverOptions;
        serverOptions.listen.port = 0;
        server = std::make_unique<emu::EmulatorServer>(*core, serverOptions);
        server->start();
    }
    std::unique_ptr<emu::RegisterCore> core;
    std::unique_ptr<emu::EmulatorServer> server;
};

emu::Response exchange(net::io_context& io, unsigned short port, emu::Request& request) {
    tcp::socket socket(io);
    socket.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
    http::write(socket, request);
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    parser.body_limit(64 * 1024 * 1024);
    http::read(socket, buffer, parser);
    return parser.release();
}

emu::Request post(std::string body, const char* methodOverride = nullptr) {
    emu::Request request(http::verb::post, "/cgi/tbl/PLU", 10);
    request.set(http::field::host, "127.0.0.1");
    request.set(http::field::connection, "keep-alive");
    if (methodOverride) request.set("X-HTTP-Method-Override", methodOverride);
    request.body() = std::move(body);
    request.prepare_payload();
    return request;
}

// The write command's batches: arrays of 100 records as the client builds them.
std::vector<std::string> batches() {
    std::vector<std::string> out;
    for (int b = 0; b < kBatches; ++b) {
        std::string text = "[";
        for (int i = 0; i < kBatchSize; ++i) {
            const int code = b * kBatchSize + i + 1;
            if (i) text += ',';
            text += "{\"Code\":" + std::to_string(code) + ",\"Name\":\"Товар номер " +
                    std::to_string(code) +
                    "\",\"Price\":12.50,\"Dep\":1,\"Grp\":2,\"Tax\":0,\"Qty\":0.25,\"Flg\":0}";
        }
        out.push_back(text + "]");
    }
    return out;
}

void BM_GetFullTable(benchmark::State& state) {
    QuietEmulator emulator;
    emulator.core->fillWithSamples(kFullTable);
    net::io_context io;
    emu::Request request(http::verb::get, "/cgi/tbl/PLU", 11);
    request.set(http::field::host, "127.0.0.1");
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto response = exchange(io, emulator.server->port(), request);
        bytes += response.body().size();
        benchmark::DoNotOptimize(response);
    }
    state.SetBytesProcessed(std::int64_t(bytes));
}
BENCHMARK(BM_GetFullTable)->Unit(benchmark::kMillisecond);

// One full write of 15000 items: 150 POSTs of 100 new records into an emptied table.
void BM_Write150Batches(benchmark::State& state) {
    QuietEmulator emulator;
    net::io_context io;
    const auto bodies = batches();
    for (auto _ : state) {
        state.PauseTiming();
        emulator.core->fillWithSamples(0);
        state.ResumeTiming();
        for (const auto& body : bodies) {
            auto request = post(body);
            auto response = exchange(io, emulator.server->port(), request);
            if (response.body() != "[]") state.SkipWithError("records refused");
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatches * kBatchSize);
}
BENCHMARK(BM_Write150Batches)->Unit(benchmark::kMillisecond);

// The same 150 batches as updates of a full table (the write command's PATCH path).
void BM_Patch150Batches(benchmark::State& state) {
    QuietEmulator emulator;
    emulator.core->fillWithSamples(kFullTable);
    net::io_context io;
    const auto bodies = batches();
    for (auto _ : state) {
        for (std::size_t b = 0; b + 1 < bodies.size(); ++b) {  // codes up to 14900 are held
            auto request = post(bodies[b], " PATCH");
            auto response = exchange(io, emulator.server->port(), request);
            if (response.body() != "[]") state.SkipWithError("records refused");
        }
    }
}
BENCHMARK(BM_Patch150Batches)->Unit(benchmark::kMillisecond);

// The register core's own share of a full write: the same batches handed to it without the
// network, so the figure is the emulator's work alone.
void BM_CoreWrite150Batches(benchmark::State& state) {
    emu::RegisterOptions options;
    options.log = [](const std::string&) {};
    emu::RegisterCore core(options);
    std::vector<emu::Request> requests;
    for (const auto& body : batches()) requests.push_back(post(body));
    for (auto _ : state) {
        state.PauseTiming();
        core.fillWithSamples(0);
        state.ResumeTiming();
        for (const auto& request : requests)
            benchmark::DoNotOptimize(core.handle(request, "127.0.0.1"));
    }
    state.SetItemsProcessed(state.iterations() * kBatches * kBatchSize);
}
BENCHMARK(BM_CoreWrite150Batches)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
