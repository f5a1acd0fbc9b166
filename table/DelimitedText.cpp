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
