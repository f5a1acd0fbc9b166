#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace korslenta {

// The rules of one kind of delimited text: the clipboard's tab-separated cells, the command-line
// tool's TSV and CSV, the CSV files spreadsheet programs write.
struct DelimitedTextRules {
    QChar separator = u'\t';
    // Writing: what ends every line, the last one too.
    QStringView lineEnd = u"\n";
    // Reading: a line ends at LF, at CR LF and at a CR that ends the text. With crEndsLine a CR
    // anywhere ends a line too (the clipboard: programs that end lines with CR alone); without
    // it a CR inside a line is part of its field.
    bool crEndsLine = false;
    // RFC 4180 quotes. Writing: a field holding the separator, a quote, CR or LF goes out between
    // quotes, its quotes doubled. Reading: a quote at a field's start opens a quoted field in
    // which separators and line ends are text and "" stands for one quote (CR LF there is read as
    // LF, the line break of a cell); blanks may follow the closing quote; a quote never closed
    // takes the rest of the text. Without quotes every character but separator and line end is
    // text, quotes too.
    bool quotes = false;
};

// Text after a field's closing quote (other than blanks before the separator or the line end).
class DelimitedTextError : public std::invalid_argument {
public:
    DelimitedTextError() : std::invalid_argument("текст после закрывающей кавычки поля") {}
};

// Builds delimited text line by line.
class DelimitedTextWriter {
public:
    explicit DelimitedTextWriter(DelimitedTextRules rules, qsizetype reserve = 0);

    void field(QStringView text);
    void endLine();
    QString take() { return std::move(out_); }
    qsizetype size() const { return out_.size(); }

private:
    DelimitedTextRules rules_;
    QString out_;
    bool lineStart_ = true;
};

// Builds the same lines as DelimitedTextWriter, as UTF-8 (a lone surrogate as "?", as
// QString::toUtf8 writes it), encoded straight from the fields: no text of the whole in between.
class DelimitedUtf8Writer {
public:
    explicit DelimitedUtf8Writer(DelimitedTextRules rules, qsizetype reserve = 0);

    void field(QStringView text) {
        // Room for the longest form: three bytes a unit (a doubled quote takes two), the quotes
        // and the separator before the field.
        char* const begin = room(separator_.size() + 3 * text.size() + 2);
        char* put = begin;
        if (!lineStart_) put = putSeparator(put);
        lineStart_ = false;
        // Digits and Latin letters, most of any table, go as their bytes; a field with anything
        // else goes the careful way.
        const char16_t* const units = text.utf16();
        const qsizetype n = text.size();
        qsizetype i = 0;
        for (; i < n; ++i) {
            const char16_t u = units[i];
            if (u <= u'"' || u >= 0x80 || u == plainSeparator_) break;
            put[i] = static_cast<char>(u);
        }
        put = i == n ? put + n : encodeField(text, put);
        used_ += put - begin;
    }
    void endLine();
    QByteArray take();
    qsizetype size() const { return used_; }

private:
    char* putSeparator(char* put) const {
        if (asciiSeparator_) {
            *put = static_cast<char>(rules_.separator.unicode());
            return put + 1;
        }
        return std::copy(separator_.cbegin(), separator_.cend(), put);
    }
    // Writes the field at `put`, between quotes when it needs them; gives the end.
    char* encodeField(QStringView text, char* put) const;
    // Writes the field's UTF-8 at `put`, its quotes doubled when `quoted`; gives the end, or
    // nullptr when the field is not quoted and holds what needs quotes.
    char* encode(QStringView text, char* put, bool quoted) const;
    // Where `bytes` more may be written.
    char* room(qsizetype bytes) {
        if (out_.size() - used_ < bytes) grow(bytes);
        return out_.data() + used_;
    }
    void grow(qsizetype bytes);

    DelimitedTextRules rules_;
    QByteArray separator_;
    bool asciiSeparator_ = false;  // separator_ is one byte, also rules_.separator
    // The separator where a unit above the quote may be it (an ASCII one), else 0.
    char16_t plainSeparator_ = 0;
    QByteArray lineEnd_;
    QByteArray out_;  // written up to used_; room beyond it
    qsizetype used_ = 0;
    bool lineStart_ = true;
};

// Calls visit(row, col, field) for every field of the text in order, rows and columns from 0. A
// line holds at least one field (an empty line one empty field); text after the last line end is
// a last line of its own, and a text that ends with a line end has no empty line after it. The
// view of a quoted field lives only for the call. Throws DelimitedTextError.
template <class Visit>
void forEachDelimitedField(QStringView text, const DelimitedTextRules& rules, Visit&& visit);
// The same over UTF-8 (or any text whose separators, quotes and line ends are those ASCII
// bytes, which no byte of a longer character is), each field as its bytes; the rules' separator
// must be ASCII.
template <class Visit>
void forEachDelimitedField(std::string_view text, const DelimitedTextRules& rules, Visit&& visit);

// ---------------------------------------------------------------------------------------------

namespace delimited_detail {

// The length of the line end at text[i], 0 when none starts there.
template <class Text>
qsizetype lineEndAt(Text text, qsizetype i, bool crEndsLine) {
    const auto n = static_cast<qsizetype>(text.size());
    if (i >= n) return 0;
    if (text[i] == '\n') return 1;
    if (text[i] != '\r') return 0;
    if (i + 1 < n && text[i + 1] == '\n') return 2;
    return crEndsLine || i + 1 == n ? 1 : 0;
}

// Reads the quoted field opening at text[i] into unquoted; returns the index after the closing
// quote and the blanks behind it.
qsizetype readQuoted(QStringView text, qsizetype i, const DelimitedTextRules& rules,
                     QString& unquoted);
qsizetype readQuoted(std::string_view text, qsizetype i, const DelimitedTextRules& rules,
                     std::string& unquoted);

inline QStringView slice(QStringView text, qsizetype from, qsizetype size) {
    return text.mid(from, size);
}
inline std::string_view slice(std::string_view text, qsizetype from, qsizetype size) {
    return text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(size));
}

// The units that may end an unquoted field: the separator, LF and CR, marked among the ASCII
// ones (a separator beyond ASCII is looked for apart).
struct FieldEnds {
    bool ascii[0x80] = {};
    char16_t other = 0;

    explicit FieldEnds(QChar separator) {
        ascii[u'\n'] = ascii[u'\r'] = true;
        if (separator.unicode() < 0x80)
            ascii[separator.unicode()] = true;
        else
            other = separator.unicode();
    }
    bool at(char unit) const {
        return static_cast<unsigned char>(unit) < 0x80 && ascii[static_cast<unsigned char>(unit)];
    }
    bool at(QChar unit) const {
        return unit.unicode() < 0x80 ? ascii[unit.unicode()] : unit.unicode() == other;
    }
};

template <class Text, class Unquoted, class Visit>
void walk(Text text, const DelimitedTextRules& rules, Visit&& visit) {
    using Unit = std::remove_cvref_t<decltype(text[0])>;
    const auto separator = static_cast<Unit>(rules.separator.unicode());
    const FieldEnds ends(rules.separator);
    Unquoted unquoted;
    const auto n = static_cast<qsizetype>(text.size());
    qsizetype i = 0;
    for (qsizetype row = 0; i < n; ++row) {
        for (qsizetype col = 0;; ++col) {
            if (rules.quotes && i < n && text[i] == '"') {
                i = readQuoted(text, i, rules, unquoted);
                if (i < n && text[i] != separator && lineEndAt(text, i, rules.crEndsLine) == 0)
                    throw DelimitedTextError();
                visit(row, col, Text(unquoted));
            } else {
                qsizetype end = i;
                // A CR ends the field only where it ends the line.
                for (;; ++end) {
                    while (end < n && !ends.at(text[end])) ++end;
                    if (end == n || text[end] != '\r' || lineEndAt(text, end, rules.crEndsLine))
                        break;
                }
                visit(row, col, slice(text, i, end - i));
                i = end;
            }
            if (i < n && text[i] == separator) {
                ++i;
                continue;
            }
            break;
        }
        i += lineEndAt(text, i, rules.crEndsLine);
    }
}

}  // namespace delimited_detail

template <class Visit>
void forEachDelimitedField(QStringView text, const DelimitedTextRules& rules, Visit&& visit) {
    delimited_detail::walk<QStringView, QString>(text, rules, visit);
}

template <class Visit>
void forEachDelimitedField(std::string_view text, const DelimitedTextRules& rules, Visit&& visit) {
    delimited_detail::walk<std::string_view, std::string>(text, rules, visit);
}

}  // namespace korslenta
