#include "core/JsonWriter.h"

#include <algorithm>
#include <utility>

#include "core/Utf8Encoding.h"

namespace korslenta {

namespace {

bool needsEscape(char16_t c) {
    return c < 0x20 || c == u'"' || c == u'\\';
}

char* putEscaped(char* put, char16_t c) {
    const auto two = [&put](char second) {
        *put++ = '\\';
        *put++ = second;
        return put;
    };
    switch (c) {
        case u'"':
            return two('"');
        case u'\\':
            return two('\\');
        case u'\n':
            return two('n');
        case u'\r':
            return two('r');
        case u'\t':
            return two('t');
        case u'\b':
            return two('b');
        case u'\f':
            return two('f');
    }
    static const char hex[] = "0123456789abcdef";
    for (const char byte : {'\\', 'u', '0', '0', hex[(c >> 4) & 0xF], hex[c & 0xF]}) *put++ = byte;
    return put;
}

// Writes the text as a JSON string in UTF-8 (a lone surrogate as "?", as QString::toUtf8 writes
// it), escapes where JSON needs them; `put` has room for six bytes a unit and the quotes.
char* putString(char* put, QStringView text) {
    *put++ = '"';
    const char16_t* const units = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = units[i];
        if (c < 0x80) {
            if (needsEscape(c))
                put = putEscaped(put, c);
            else
                *put++ = char(c);
        } else {
            put = putUtf8Beyond7Bit(units, i, n, put);
        }
    }
    *put++ = '"';
    return put;
}

}  // namespace

char* JsonWriter::room(qsizetype bytes) {
    if (out_.size() - used_ < bytes) out_.resize(std::max(2 * out_.size(), used_ + bytes + 256));
    return out_.data() + used_;
}

void JsonWriter::beforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (firstAtLevel_.empty()) return;
    if (!firstAtLevel_.back()) {
        *room(1) = ',';
        ++used_;
    }
    firstAtLevel_.back() = false;
}

void JsonWriter::open(char bracket) {
    beforeValue();
    *room(1) = bracket;
    ++used_;
    firstAtLevel_.push_back(true);
}

void JsonWriter::close(char bracket) {
    *room(1) = bracket;
    ++used_;
    firstAtLevel_.pop_back();
}

void JsonWriter::key(std::string_view name) {
    beforeValue();
    char* put = room(qsizetype(name.size()) + 3);
    *put++ = '"';
    put = std::copy(name.begin(), name.end(), put);
    *put++ = '"';
    *put++ = ':';
    written(put);
    afterKey_ = true;
}

void JsonWriter::string(QStringView text) {
    beforeValue();
    written(putString(room(6 * text.size() + 2), text));
}

void JsonWriter::number(QStringView token) {
    beforeValue();
    char* put = room(token.size());
    for (const QChar c : token) *put++ = char(c.unicode());
    written(put);
}

QByteArray JsonWriter::take() {
    firstAtLevel_.clear();
    afterKey_ = false;
    out_.truncate(used_);
    used_ = 0;
    return std::exchange(out_, QByteArray());
}

}  // namespace korslenta
