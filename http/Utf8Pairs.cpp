#include "http/Utf8Pairs.h"

namespace korslenta {

namespace {

bool isContinuation(char16_t c) {
    return c >= 0x80 && c <= 0xBF;
}

// The code point of a well-formed three- or four-byte sequence starting at s[i], or 0 when the
// characters there are not one (wrong lead, short, a byte outside 0x80..0xBF, overlong, a
// surrogate, beyond U+10FFFF). *length receives the number of characters it spans.
char32_t wellFormedLongSequence(const QString& s, qsizetype i, qsizetype* length) {
    const char16_t lead = s[i].unicode();
    qsizetype n = 0;
    char32_t cp = 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        cp = lead & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (qsizetype k = 1; k < n; ++k) {
        const char16_t c = s[i + k].unicode();
        if (!isContinuation(c)) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    const bool wellFormed =
        n == 3 ? (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) : (cp >= 0x10000 && cp <= 0x10FFFF);
    if (!wellFormed) return 0;
    *length = n;
    return cp;
}

}  // namespace

QString decodeUtf8Pairs(const QString& s) {
    // The output is never longer than the input (a surrogate pair replaces four characters).
    QString out(s.size(), Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(out.data());
    char16_t* put = begin;
    const qsizetype size = s.size();
    qsizetype i = 0;
    while (i < size) {
        const char16_t c = s[i].unicode();
        if (!(c & 0x80) || c > 0xFF || i + 1 == size) {
            *put++ = c;
            ++i;
            continue;
        }
        qsizetype length = 0;
        if (const char32_t cp = wellFormedLongSequence(s, i, &length)) {
            if (cp > 0xFFFF) {
                *put++ = QChar::highSurrogate(cp);
                *put++ = QChar::lowSurrogate(cp);
            } else {
                *put++ = static_cast<char16_t>(cp);
            }
            i += length;
            continue;
        }
        const char16_t next = s[i + 1].unicode();
        if (next > 0xFF) {
            // An already decoded character is not a byte: leave both as they are.
            *put++ = c;
            ++i;
            continue;
        }
        if (isContinuation(next)) {
            *put++ = static_cast<char16_t>(((c & 0x3F) << 6) | (next & 0x3F));
        } else {
            // The byte after a failed lead is not looked at again as a lead.
            *put++ = c;
            *put++ = next;
        }
        i += 2;
    }
    out.truncate(put - begin);
    return out;
}

}  // namespace korslenta
