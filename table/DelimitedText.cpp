#include "table/DelimitedText.h"

#include <algorithm>

#include "core/Utf8Encoding.h"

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
      plainSeparator_(rules_.separator.unicode() < 0x80 ? rules_.separator.unicode() : 0),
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
        } else {
            put = putUtf8Beyond7Bit(units, i, n, put);
        }
    }
    return put;
}

char* DelimitedUtf8Writer::encodeField(QStringView text, char* put) const {
    // A separator outside ASCII is looked for apart: the encoding looks at ASCII units only.
    const bool otherSeparator =
        !asciiSeparator_ && rules_.quotes && text.contains(rules_.separator);
    if (char* end = otherSeparator ? nullptr : encode(text, put, false)) return end;
    *put++ = '"';
    char* end = encode(text, put, true);
    *end++ = '"';
    return end;
}

void DelimitedUtf8Writer::endLine() {
    char* const put = room(lineEnd_.size());
    std::copy(lineEnd_.cbegin(), lineEnd_.cend(), put);
    used_ += lineEnd_.size();
    lineStart_ = true;
}

namespace delimited_detail {

namespace {

qsizetype find(QStringView text, QStringView what, qsizetype from) {
    return text.indexOf(what, from);
}
qsizetype find(std::string_view text, std::string_view what, qsizetype from) {
    const std::size_t at = text.find(what, static_cast<std::size_t>(from));
    return at == std::string_view::npos ? -1 : static_cast<qsizetype>(at);
}

// Emptied, keeping its room for the next field.
void empty(QString& text) {
    text.truncate(0);
}
void empty(std::string& text) {
    text.clear();
}

template <class Text, class Unquoted>
qsizetype readQuotedAs(Text text, qsizetype i, const DelimitedTextRules& rules, Unquoted& unquoted,
                       Text quote, Text crlf) {
    empty(unquoted);
    const auto n = static_cast<qsizetype>(text.size());
    ++i;  // the opening quote
    for (;;) {
        const qsizetype at = find(text, quote, i);
        const Text piece = slice(text, i, (at < 0 ? n : at) - i);
        // A cell's line break is LF, however the file ends its lines.
        for (qsizetype from = 0;;) {
            const qsizetype lineEnd = find(piece, crlf, from);
            unquoted += slice(
                piece, from, (lineEnd < 0 ? static_cast<qsizetype>(piece.size()) : lineEnd) - from);
            if (lineEnd < 0) break;
            unquoted += '\n';
            from = lineEnd + 2;
        }
        if (at < 0) return n;
        i = at + 1;
        if (i < n && text[i] == '"') {
            unquoted += '"';
            ++i;
            continue;
        }
        while (i < n && text[i] == ' ' && rules.separator != u' ') ++i;
        return i;
    }
}

}  // namespace

qsizetype readQuoted(QStringView text, qsizetype i, const DelimitedTextRules& rules,
                     QString& unquoted) {
    return readQuotedAs(text, i, rules, unquoted, QStringView(u"\""), QStringView(u"\r\n"));
}

qsizetype readQuoted(std::string_view text, qsizetype i, const DelimitedTextRules& rules,
                     std::string& unquoted) {
    return readQuotedAs(text, i, rules, unquoted, std::string_view("\""), std::string_view("\r\n"));
}

}  // namespace delimited_detail

}  // namespace korslenta
