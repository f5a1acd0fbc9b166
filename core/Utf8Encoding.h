#pragma once

#include <QChar>
#include <QtGlobal>

namespace korslenta {

// Writes the UTF-16 unit units[i], at or above 0x80, as UTF-8 at `put` and gives the end: a
// surrogate pair as one four-byte character (i then stands on its low half), a lone surrogate
// as "?", as QString::toUtf8 writes it. Room for three bytes a unit is enough.
inline char* putUtf8Beyond7Bit(const char16_t* units, qsizetype& i, qsizetype n, char* put) {
    const char16_t u = units[i];
    if (u < 0x800) {
        *put++ = static_cast<char>(0xC0 | (u >> 6));
        *put++ = static_cast<char>(0x80 | (u & 0x3F));
    } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(units[i + 1])) {
        const char32_t cp = QChar::surrogateToUcs4(u, units[++i]);
        *put++ = static_cast<char>(0xF0 | (cp >> 18));
        *put++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *put++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *put++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (QChar::isSurrogate(u)) {
        *put++ = '?';
    } else {
        *put++ = static_cast<char>(0xE0 | (u >> 12));
        *put++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        *put++ = static_cast<char>(0x80 | (u & 0x3F));
    }
    return put;
}

}  // namespace korslenta
