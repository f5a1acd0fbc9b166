// Inflating a compressed answer body over any bytes: gzip (several members too), zlib-wrapped
// and raw deflate. A body either decodes within the bound or fails as an HttpError.
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "http/ContentCoding.h"
#include "http/HttpClient.h"

using namespace korslenta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static const std::optional<std::string> codings[] = {"gzip", "deflate", "x-gzip, identity",
                                                         "deflate, gzip", std::nullopt};
    const auto& coding = codings[data[0] % std::size(codings)];
    const QByteArray body =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    constexpr std::uint64_t kBound = 1 << 20;
    try {
        const QByteArray decoded = decodeContentCoding(coding, body, kBound);
        if (std::uint64_t(decoded.size()) > kBound) __builtin_trap();
    } catch (const HttpError&) {
    }
    return 0;
}
