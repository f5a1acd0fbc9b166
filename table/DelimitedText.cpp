#include "table/DelimitedText.h"

#include <algorithm>

namespace korslenta {

DelimitedTextWriter::DelimitedTextWriter(DelimitedTextRules rules, qsizetype reserve)
    : rules_(rules) {
    out_.reserve(reserve);
}

void DelimitedTextWriter::field(QStringView text) {
    const bool separated = !lineStart_;
    lineStart_ = false;
    // One pass over the field: a search per character that needs quotes would walk it four times.
    const QChar separator = rules_.separator;
    const bool quote =
        rules_.quotes && std::any_of(text.begin(), text.end(), [separator](QChar ch) {
            return ch == separator || ch == u'"' || ch == u'\n' || ch == u'\r';
        });
    if (!quote) {
        // Most fields: the separator and the text in one step, where appending each would check
        // the room and the sharing twice.
        const qsizetype at = out_.size();
        out_.resize(at + qsizetype(separated) + text.size());
        QChar* out = out_.data() + at;
        if (separated) *out++ = separator;
        std::copy(text.begin(), text.end(), out);
        return;
    }
    if (separated) out_ += separator;
    out_ += u'"';
    for (QChar ch : text) {
        if (ch == u'"') out_ += u'"';
        out_ += ch;
    }
    out_ += u'"';
}

void DelimitedTextWriter::endLine() {
    out_ += rules_.lineEnd;
    lineStart_ = true;
}

DelimitedUtf8Writer::DelimitedUtf8Writer(DelimitedTextRules rules, qsizetype reserve)
    : rules_(rules),
      separator_(QStringView(&rules_.separator, 1).toUtf8()),
      asciiSeparator_(rules_.separator.unicode() < 0x80),
      lineEnd_(rules_.lineEnd.toUtf8()) {
    out_.resize(reserve);
}

QByteArray DelimitedUtf8Writer::take() {
    out_.truncate(used_);
    used_ = 0;
    return std::move(out_);
}

void DelimitedUtf8Writer::grow(qsizetype bytes) {
    out_.resize(std::max(2 * out_.size(), used_ + bytes));
}

char* DelimitedUtf8Writer::encode(QStringView text, char* put, bool quoted) const {
    const char16_t separator = rules_.separator.unicode();
    const char16_t* const units = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = units[i];
        // Digits and letters, most of any table, need nothing but their byte.
        if (u > u'"' && u < 0x80 && u != separator) {
            *put++ = static_cast<char>(u);
            continue;
        }
        if (u < 0x80) {
            // What may need quotes is the quote, the separator and the line ends, all at or
            // below the quote but for other separators.
            if ((u <= u'"' || u == separator) &&
                (u == u'"' || u == separator || u == u'\n' || u == u'\r')) {
                if (!quoted) {
                    if (rules_.quotes) return nullptr;
                } else if (u == u'"') {
                    *put++ = '"';
                }
            }
            *put++ = static_cast<char>(u);
        } else if (u < 0x800) {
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
    }
    return put;
}

void DelimitedUtf8Writer::field(QStringView text) {
    // Room for the longest form: three bytes a unit (a doubled quote takes two), the quotes and
    // the separator before the field.
    char* const begin = room(separator_.size() + 3 * text.size() + 2);
    char* put = begin;
    if (asciiSeparator_ && !lineStart_)
        *put++ = static_cast<char>(rules_.separator.unicode());
    else if (!lineStart_)
        put = std::copy(separator_.cbegin(), separator_.cend(), put);
    lineStart_ = false;
    // A separator outside ASCII is looked for apart: the encoding looks at ASCII units only.
    const bool otherSeparator =
        !asciiSeparator_ && rules_.quotes && text.contains(rules_.separator);
    char* end = otherSeparator ? nullptr : encode(text, put, false);
    if (!end) {
        *put++ = '"';
        end = encode(text, put, true);
        *end++ = '"';
    }
    used_ += end - begin;
}

void DelimitedUtf8Writer::endLine() {
    char* const put = room(lineEnd_.size());
    std::copy(lineEnd_.cbegin(), lineEnd_.cend(), put);
    used_ += lineEnd_.size();
    lineStart_ = true;
}

namespace delimited_detail {

qsizetype readQuoted(QStringView text, qsizetype i, const DelimitedTextRules& rules,
                     QString& unquoted) {
    unquoted.truncate(0);
    const qsizetype n = text.size();
    ++i;  // the opening quote
    for (;;) {
        const qsizetype quote = text.indexOf(u'"', i);
        const QStringView piece = text.mid(i, (quote < 0 ? n : quote) - i);
        // A cell's line break is LF, however the file ends its lines.
        for (qsizetype from = 0;;) {
            const qsizetype crlf = piece.indexOf(u"\r\n", from);
            unquoted += piece.mid(from, (crlf < 0 ? piece.size() : crlf) - from);
            if (crlf < 0) break;
            unquoted += u'\n';
            from = crlf + 2;
        }
        if (quote < 0) return n;
        i = quote + 1;
        if (i < n && text[i] == u'"') {
            unquoted += u'"';
            ++i;
            continue;
        }
        while (i < n && text[i] == u' ' && rules.separator != u' ') ++i;
        return i;
    }
}

}  // namespace delimited_detail

}  // namespace korslenta
