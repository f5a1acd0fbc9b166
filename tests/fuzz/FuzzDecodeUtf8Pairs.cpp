// decodeUtf8Pairs over any text of 16-bit units.
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "http/Utf8Pairs.h"

using namespace korslenta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QString units(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(units.data(), data, size / 2 * 2);
    const QString joined = decodeUtf8Pairs(units);
    // Joining never makes a text longer, and text without a unit above 0x7F passes unchanged.
    if (joined.size() > units.size()) __builtin_trap();

    const QString bytes = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString decoded = decodeUtf8Pairs(bytes);
    if (decoded.size() > bytes.size()) __builtin_trap();
    bool ascii = true;
    for (QChar ch : bytes) ascii = ascii && ch.unicode() < 0x80;
    if (ascii && decoded != bytes) __builtin_trap();
    return 0;
}
