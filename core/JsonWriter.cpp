/*
 * Builds JSON text by appending straight to one byte buffer. Values, keys and opening brackets
 * first go through beforeValue, which decides on the comma from a stack holding one flag per open
 * array or object. The caller keeps the order: each opened level is closed once, and each key
 * inside an object is followed by one value.
 */
#include "core/JsonWriter.h"

#include <utility>

namespace korslenta {

namespace {

bool needsEscape(char16_t c) {
    return c < 0x20 || c == u'"' || c == u'\\';
}

void appendEscaped(QByteArray& out, char16_t c) {
    switch (c) {
        case u'"':
            out.append("\\\"");
            return;
        case u'\\':
            out.append("\\\\");
            return;
        case u'\n':
            out.append("\\n");
            return;
        case u'\r':
            out.append("\\r");
            return;
        case u'\t':
            out.append("\\t");
            return;
        case u'\b':
            out.append("\\b");
            return;
        case u'\f':
            out.append("\\f");
            return;
    }
    static const char hex[] = "0123456789abcdef";
    const char escaped[] = {'\\', 'u', '0', '0', hex[(c >> 4) & 0xF], hex[c & 0xF]};
    out.append(escaped, sizeof escaped);
}

// Appends the text as a JSON string: runs of plain ASCII byte by byte, other runs through the
// UTF-8 encoder, escapes where JSON needs them.
void appendString(QByteArray& out, QStringView text) {
    out.append('"');
    const char16_t* const begin = text.utf16();
    const char16_t* const end = begin + text.size();
    const char16_t* runStart = begin;
    bool runAscii = true;
    const auto appendRun = [&](const char16_t* runEnd) {
        if (runAscii)
            for (const char16_t* p = runStart; p < runEnd; ++p) out.append(char(*p));
        else
            out.append(QStringView(runStart, runEnd).toUtf8());
    };
    for (const char16_t* p = begin; p < end; ++p) {
        const char16_t c = *p;
        if (!needsEscape(c)) {
            // One character from 0x80 up sends its whole run to the encoder. Surrogates never need
            // escaping, so a pair is not split between runs.
            runAscii = runAscii && c < 0x80;
            continue;
        }
        appendRun(p);
        appendEscaped(out, c);
        runStart = p + 1;
        runAscii = true;
    }
    appendRun(end);
    out.append('"');
}

}  // namespace

void JsonWriter::beforeValue() {
    // In {"a":1,"b":2} the 1 uses up the mark left by its key, and the second key, finding the
    // level's flag cleared, writes the comma.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (firstAtLevel_.empty()) return;
    if (!firstAtLevel_.back()) out_.append(',');
    firstAtLevel_.back() = false;
}

void JsonWriter::open(char bracket) {
    // The bracket is itself an element of the enclosing level, so its comma is settled before the
    // new level is pushed.
    beforeValue();
    out_.append(bracket);
    firstAtLevel_.push_back(true);
}

void JsonWriter::close(char bracket) {
    out_.append(bracket);
    firstAtLevel_.pop_back();
}

void JsonWriter::key(std::string_view name) {
    beforeValue();
    out_.append('"');
    out_.append(name.data(), qsizetype(name.size()));
    out_.append("\":");
    afterKey_ = true;
}

void JsonWriter::string(QStringView text) {
    beforeValue();
    appendString(out_, text);
}

void JsonWriter::number(QStringView token) {
    beforeValue();
    for (const QChar c : token) out_.append(char(c.unicode()));
}

QByteArray JsonWriter::take() {
    firstAtLevel_.clear();
    afterKey_ = false;
    return std::exchange(out_, QByteArray());
}

}  // namespace korslenta
