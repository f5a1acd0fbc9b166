// The whole-JSON check of a table answer over any bytes. Small inputs also go the way a
// register's answer does, as text: the two must agree on text that is valid UTF-8. The reading
// in two halves must say what the parser says of the whole, at any size.
#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>

#include "register/JsonShape.h"

using namespace korslenta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const bool asBytes = isWholeJson(bytes);
    if (isWholeJsonInHalves(bytes) != nlohmann::json::accept(bytes.cbegin(), bytes.cend()))
        __builtin_trap();
    if (size > 4096) return 0;
    const QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() == bytes && isWholeJson(text) != asBytes) __builtin_trap();
    return 0;
}
