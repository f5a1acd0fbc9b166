// The whole-JSON check of a table answer over any bytes, as text (the way a register's answer
// reaches it) and as bytes; the two must agree on text that is valid UTF-8.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

#include "register/JsonShape.h"

using namespace korslenta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const bool asBytes = isWholeJson(bytes);
    const QString text = QString::fromUtf8(bytes);
    const bool asText = isWholeJson(text);
    if (text.toUtf8() == bytes && asBytes != asText) __builtin_trap();
    return 0;
}
