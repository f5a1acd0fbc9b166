#include "table/Utf8Decoding.h"

#include <QChar>

#include <algorithm>
#include <cstddef>

#include "table/ShortTexts.h"

namespace korslenta {

namespace {

bool isContinuation(unsigned char byte, unsigned char lowest = 0x80, unsigned char highest = 0xBF) {
    return byte >= lowest && byte <= highest;
}

// Decodes the bytes into `put` (room for one unit a byte, two for a four-byte lead); gives the
// end, or nullptr when `check` finds them no UTF-8 (nothing of the bad sequence written).
template <bool check>
char16_t* decode(std::string_view utf8, char16_t* put) {
    const auto* const bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t size = utf8.size();
    for (std::size_t i = 0; i < size;) {
        const unsigned lead = bytes[i];
        if (lead < 0x80) {
            *put++ = char16_t(lead);
            ++i;
            continue;
        }
        if constexpr (check) {
            // The second byte's range narrows after E0, ED, F0 and F4: no overlong form, no
            // surrogate, nothing above U+10FFFF.
            const std::size_t left = size - i;
            if (lead < 0xC2 || lead > 0xF4) return nullptr;
            if (lead < 0xE0) {
                if (left < 2 || !isContinuation(bytes[i + 1])) return nullptr;
            } else if (lead < 0xF0) {
                const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
                const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
                if (left < 3 || !isContinuation(bytes[i + 1], low, high) ||
                    !isContinuation(bytes[i + 2]))
                    return nullptr;
            } else {
                const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
                const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
                if (left < 4 || !isContinuation(bytes[i + 1], low, high) ||
                    !isContinuation(bytes[i + 2]) || !isContinuation(bytes[i + 3]))
                    return nullptr;
            }
        }
        if (lead < 0xE0) {
            *put++ = char16_t(((lead & 0x1F) << 6) | (bytes[i + 1] & 0x3F));
            i += 2;
        } else if (lead < 0xF0) {
            *put++ = char16_t(((lead & 0x0F) << 12) | ((bytes[i + 1] & 0x3F) << 6) |
                              (bytes[i + 2] & 0x3F));
            i += 3;
        } else {
            const char32_t cp = ((lead & 0x07) << 18) | ((bytes[i + 1] & 0x3F) << 12) |
                                ((bytes[i + 2] & 0x3F) << 6) | (bytes[i + 3] & 0x3F);
            *put++ = QChar::highSurrogate(cp);
            *put++ = QChar::lowSurrogate(cp);
            i += 4;
        }
    }
    return put;
}

// A short text is decoded on the stack and made once; a long one is decoded into a text made
// for its units, counted first.
template <bool check>
bool decodeInto(std::string_view utf8, QString& text) {
    // ASCII, such as every number, is taken as it is.
    if (std::all_of(utf8.begin(), utf8.end(), [](char byte) { return (byte & 0x80) == 0; })) {
        text = ShortTexts::make(utf8.data(), qsizetype(utf8.size()));
        return true;
    }
    constexpr std::size_t kShort = 256;
    if (utf8.size() <= kShort) {
        char16_t local[kShort];
        const char16_t* const end = decode<check>(utf8, local);
        if (!end) return false;
        const qsizetype units = end - local;
        text = units <= 2 ? ShortTexts::make(QStringView(local, units))
                          : QString(reinterpret_cast<const QChar*>(local), units);
        return true;
    }
    std::size_t units = 0;
    for (const char byte : utf8)
        units += std::size_t((static_cast<unsigned char>(byte) & 0xC0) != 0x80) +
                 std::size_t(static_cast<unsigned char>(byte) >= 0xF0);
    QString made(qsizetype(units), Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(made.data());
    const char16_t* const end = decode<check>(utf8, begin);
    if (!end) return false;
    made.truncate(end - begin);  // bytes that are no UTF-8 may have been counted otherwise
    text = std::move(made);
    return true;
}

}  // namespace

bool textOfUtf8(std::string_view utf8, QString& text) {
    return decodeInto<true>(utf8, text);
}

QString textOfCheckedUtf8(std::string_view utf8) {
    QString text;
    decodeInto<false>(utf8, text);
    return text;
}

}  // namespace korslenta
