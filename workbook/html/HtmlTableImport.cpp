// Reads the first table of a web page with libxml2's HTML parser, as a worksheet of texts.
#include "workbook/html/HtmlTableImport.h"

#include <libxml/HTMLparser.h>
#include <libxml/encoding.h>
#include <libxml/parser.h>

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "workbook/CellReference.h"
#include "workbook/GridBuilder.h"
#include "workbook/QuietLibxmlErrors.h"
#include "workbook/WorkbookError.h"

namespace korslenta {

namespace {

constexpr std::size_t kChunk = 1 << 20;
// The most columns and rows one cell may span, as browsers bound them.
constexpr std::int64_t kMostColumnsSpanned = 1000;
constexpr std::int64_t kMostRowsSpanned = 65534;

std::string_view view(const xmlChar* text) {
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

// A span attribute as browsers read it: the leading digits; 1 when there are none or they say 0.
std::int64_t spanOf(std::string_view text, std::int64_t most) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = std::min(value * 10 + (c - '0'), most);
    }
    return std::max<std::int64_t>(value, 1);
}

// The text a browser shows for what a cell's characters were: blanks run together as one space,
// none at the start or end of a line; a line break (kept as '\n') only where the page asks for one.
QString shownText(const std::string& raw) {
    QString text = QString::fromUtf8(raw.data(), qsizetype(raw.size()));
    QString out;
    out.reserve(text.size());
    bool space = false;
    for (QChar c : text) {
        if (c == u' ') {
            space = !out.isEmpty() && !out.endsWith(u'\n');
            continue;
        }
        if (c == u'\n') {
            while (out.endsWith(u' ')) out.chop(1);
            space = false;
        } else if (space) {
            out += u' ';
            space = false;
        }
        out += c;
    }
    // An empty cell is often written as a line break or a no-break space alone.
    const auto blank = [](QChar c) { return c == u'\n' || c == u' ' || c == QChar(0x00A0); };
    qsizetype from = 0, to = out.size();
    while (from < to && blank(out[from])) ++from;
    while (to > from && blank(out[to - 1])) --to;
    return out.mid(from, to - from);
}

// Whether a page may declare its charset: only a meta element's "charset" attribute or the
// "charset=" in its content does, so a page without those letters in any case declares none,
// unless a character reference spells them inside the content.
bool mayNameCharset(std::string_view content) {
    constexpr std::string_view kCharset = "charset";
    const auto sameLetter = [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b;
    };
    return std::search(content.begin(), content.end(), kCharset.begin(), kCharset.end(),
                       sameLetter) != content.end() ||
           content.find("&#") != std::string_view::npos;
}

class Sax {
public:
    // Parses the whole page in the given encoding (none: the parser's own choice, which follows
    // a charset the page declares). Returns false when that choice found nothing declared.
    bool parse(std::string_view content, xmlCharEncoding encoding) {
        static const bool initialized = (xmlInitParser(), true);
        (void)initialized;
        const QuietLibxmlErrors keepStandardErrorClean;
        htmlSAXHandler sax{};
        sax.startElement = &Sax::start;
        sax.endElement = &Sax::end;
        sax.characters = &Sax::characters;
        sax.ignorableWhitespace = &Sax::characters;
        sax.cdataBlock = &Sax::characters;
        sax.serror = &Sax::quiet;
        sax.initialized = XML_SAX2_MAGIC;
        parser_ = htmlCreatePushParserCtxt(&sax, this, nullptr, 0, nullptr, encoding);
        if (!parser_) throw std::bad_alloc();
        const std::unique_ptr<htmlParserCtxt, void (*)(htmlParserCtxtPtr)> owner(
            parser_, &htmlFreeParserCtxt);
        htmlCtxtUseOptions(parser_, HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
        for (std::size_t at = 0; !done_;) {
            const std::size_t size = std::min(kChunk, content.size() - at);
            const bool last = at + size == content.size();
            htmlParseChunk(parser_, content.data() + at, int(size), last);
            at += size;
            if (failure_) std::rethrow_exception(failure_);
            if (last) break;
        }
        return parser_->input && parser_->input->encoding;
    }

    WorkbookGrid finish() {
        if (!found_) throw WorkbookError::notAWorkbook(QStringLiteral("это документ XML/HTML"));
        return grid_.finish();
    }

private:
    static Sax& of(void* data) { return *static_cast<Sax*>(data); }
    static void quiet(void*, xmlErrorPtr) {}

    static std::string_view attributeOf(const xmlChar** attributes, std::string_view name) {
        for (; attributes && attributes[0]; attributes += 2)
            if (view(attributes[0]) == name) return view(attributes[1]);
        return {};
    }

    template <class Handle>
    void guarded(Handle handle) {
        if (failure_ || done_) return;
        try {
            handle();
        } catch (...) {
            failure_ = std::current_exception();
            xmlStopParser(parser_);
        }
    }

    static void start(void* data, const xmlChar* name, const xmlChar** attributes) {
        Sax& sax = of(data);
        sax.guarded([&] { sax.onStart(view(name), attributes); });
    }

    static void end(void* data, const xmlChar* name) {
        Sax& sax = of(data);
        sax.guarded([&] { sax.onEnd(view(name)); });
    }

    static void characters(void* data, const xmlChar* text, int length) {
        Sax& sax = of(data);
        if (!sax.inCell_ || sax.hidden_ > 0 || sax.done_) return;
        for (int i = 0; i < length; ++i) {
            const char c = char(text[i]);
            const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
            sax.text_ += blank ? ' ' : c;
        }
    }

    // Tables stack up as they nest; the one read is the first to hold a cell, and tables inside
    // its cells give their text to the cell.
    void onStart(std::string_view name, const xmlChar** attributes) {
        if (name == "script" || name == "style" || name == "template") {
            ++hidden_;
        } else if (name == "table") {
            ++tables_;
        } else if (inCell_ && (name == "br" || name == "p" || name == "div" || name == "li")) {
            text_ += '\n';
        } else if (tables_ == 1 && name == "tr") {
            if (inCell_) closeCell();
            ++row_;
            col_ = 0;
        } else if (tables_ == 1 && (name == "td" || name == "th")) {
            if (inCell_) closeCell();  // a cell left open before the next one
            if (row_ < 0) row_ = 0;    // a cell before any row starts one
            while (col_ < std::int64_t(busyUntil_.size()) && busyUntil_[size_t(col_)] >= row_)
                ++col_;
            grid_.checkRoom(row_, col_);
            inCell_ = true;
            found_ = true;
            colSpan_ = spanOf(attributeOf(attributes, "colspan"), kMostColumnsSpanned);
            rowSpan_ = spanOf(attributeOf(attributes, "rowspan"), kMostRowsSpanned);
            text_.clear();
        }
    }

    void onEnd(std::string_view name) {
        if (name == "script" || name == "style" || name == "template") {
            hidden_ = std::max(hidden_ - 1, 0);
        } else if (name == "table") {
            if (tables_ == 1) {
                if (inCell_) closeCell();
                // A table without cells (a page's frame) is passed over.
                if (found_) {
                    done_ = true;
                    xmlStopParser(parser_);
                }
                row_ = -1;
                busyUntil_.clear();
            }
            tables_ = std::max(tables_ - 1, 0);
        } else if (inCell_ && (name == "p" || name == "div" || name == "li")) {
            text_ += '\n';
        } else if (tables_ == 1 && inCell_ && (name == "td" || name == "th" || name == "tr")) {
            closeCell();
        }
    }

    void closeCell() {
        inCell_ = false;
        grid_.put(row_, col_, shownText(text_));
        if (rowSpan_ > 1) {
            const auto end = size_t(std::min<std::int64_t>(col_ + colSpan_, kWorksheetCols));
            if (busyUntil_.size() < end) busyUntil_.resize(end, -1);
            for (size_t c = size_t(col_); c < end; ++c) busyUntil_[c] = row_ + rowSpan_ - 1;
        }
        col_ += colSpan_;
    }

    htmlParserCtxtPtr parser_ = nullptr;
    std::exception_ptr failure_;
    bool done_ = false;
    bool found_ = false;
    int tables_ = 0;
    int hidden_ = 0;
    bool inCell_ = false;
    std::int64_t row_ = -1;
    std::int64_t col_ = 0;
    std::int64_t colSpan_ = 1;
    std::int64_t rowSpan_ = 1;
    std::vector<std::int64_t> busyUntil_;  // by column: the last row a cell above spans into
    std::string text_;
    GridBuilder grid_;
};

}  // namespace

WorkbookGrid readHtmlTable(std::string_view content) {
    const QByteArrayView bytes(content.data(), qsizetype(content.size()));
    const auto read = [&](std::string_view from, xmlCharEncoding encoding) {
        Sax sax;
        sax.parse(from, encoding);
        return sax.finish();
    };
    if (bytes.startsWith("\xEF\xBB\xBF")) return read(content.substr(3), XML_CHAR_ENCODING_UTF8);
    if (bytes.startsWith("\xFF\xFE")) return read(content.substr(2), XML_CHAR_ENCODING_UTF16LE);
    if (bytes.startsWith("\xFE\xFF")) return read(content.substr(2), XML_CHAR_ENCODING_UTF16BE);
    if (bytes.isValidUtf8()) return read(content, XML_CHAR_ENCODING_UTF8);
    // Not UTF-8: the page's charset, else what Russian Windows programs write. A page read
    // through once for a charset it never names would be read twice.
    if (mayNameCharset(content)) {
        Sax sax;
        if (sax.parse(content, XML_CHAR_ENCODING_NONE)) return sax.finish();
    }
    // Decoded as Windows decodes it, and as the delimited-text reader does: the one byte the
    // code page leaves unassigned (0x98) stays a character of its own rather than ending the
    // page there.
    QStringDecoder windows1251("windows-1251");
    if (!windows1251.isValid())
        throw WorkbookError::notAWorkbook(QStringLiteral(
            "страница не в кодировке UTF-8, а кодировки windows-1251 в этой сборке нет"));
    const QByteArray utf8 = QString(windows1251(bytes)).toUtf8();
    return read(std::string_view(utf8.constData(), std::size_t(utf8.size())),
                XML_CHAR_ENCODING_UTF8);
}

}  // namespace korslenta
