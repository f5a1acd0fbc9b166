// The cost of the register link on a large answer (a full PLU table is about 2 MB):
// decodeUtf8Pairs over it, and one GET of it as the commands make it (pairs joined) compared with
// reading the same bytes from a plain socket on the same kind of connection. Goal: the client
// within 1.5x of the plain read.
#include <benchmark/benchmark.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <string>

#include "http/HttpClient.h"
#include "http/Utf8Pairs.h"
#include "tests/support/RecordingPeer.h"

namespace {

constexpr std::size_t kAnswerSize = 2 * 1024 * 1024;

// PLU records with Cyrillic names, as UTF-8 bytes.
std::string pluTableBytes() {
    const std::string record =
        "{\"Code\":12345,\"Name\":\"\xD0\xA5\xD0\xBB\xD0\xB5\xD0\xB1 "
        "\xD0\xB1\xD0\xB5\xD0\xBB\xD1\x8B\xD0\xB9 "
        "\xE2\x84\x96"
        "5\",\"Price\":12.50,\"Dep\":1,\"Grp\":1,\"Tax\":1,\"Qty\":0,\"Flg\":0},";
    std::string bytes = "[";
    while (bytes.size() + record.size() < kAnswerSize) bytes += record;
    bytes.resize(kAnswerSize - 1, ' ');
    return bytes + "]";
}

void BM_decodeUtf8Pairs(benchmark::State& state) {
    const QString answer = QString::fromLatin1(QByteArray::fromStdString(pluTableBytes()));
    for (auto _ : state) benchmark::DoNotOptimize(korslenta::decodeUtf8Pairs(answer));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kAnswerSize));
}
BENCHMARK(BM_decodeUtf8Pairs)->Unit(benchmark::kMillisecond);

std::string answerBytes() {
    const std::string body = pluTableBytes();
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

korslenta::testing::RecordingPeer& peer() {
    static korslenta::testing::RecordingPeer instance;
    static const bool ready = (instance.setRepeatingAnswer({answerBytes()}), true);
    (void)ready;
    return instance;
}

void BM_ClientGet(benchmark::State& state) {
    auto& register_ = peer();
    korslenta::HttpClient client(std::chrono::seconds(5), std::chrono::seconds(5));
    const QString url = QString::fromStdString("http://" + register_.address() + "/cgi/tbl/PLU");
    for (auto _ : state) benchmark::DoNotOptimize(client.getJoiningUtf8Pairs(url));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kAnswerSize));
}
BENCHMARK(BM_ClientGet)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the same request bytes written and the same answer bytes read, nothing parsed.
void BM_PlainSocketRead(benchmark::State& state) {
    namespace asio = boost::asio;
    auto& register_ = peer();
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    socket.connect({asio::ip::make_address("127.0.0.1"), register_.port()});
    const std::string request =
        "GET /cgi/tbl/PLU HTTP/1.1\r\nHost: " + register_.address() + "\r\n\r\n";
    std::string answer(answerBytes().size(), '\0');
    for (auto _ : state) {
        asio::write(socket, asio::buffer(request));
        asio::read(socket, asio::buffer(answer));
        benchmark::DoNotOptimize(answer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kAnswerSize));
}
BENCHMARK(BM_PlainSocketRead)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
