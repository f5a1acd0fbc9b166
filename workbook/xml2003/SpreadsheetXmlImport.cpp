// Reads the XML spreadsheet of Excel 2002 and 2003 with libxml2's SAX2 parser.
#include "workbook/xml2003/SpreadsheetXmlImport.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include "workbook/CellReference.h"
#include "workbook/GridBuilder.h"
#include "workbook/QuietLibxmlErrors.h"
#include "workbook/WorkbookError.h"

namespace korslenta {

namespace {

constexpr std::string_view kSpreadsheet = "urn:schemas-microsoft-com:office:spreadsheet";
// Fed to the parser a piece at a time, as its chunk length is an int.
constexpr std::size_t kChunk = 1 << 20;

// libxml2 passes null for an absent prefix or namespace; as an empty view it can be compared like
// any other text.
std::string_view view(const xmlChar* text) {
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

QString utf16(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

std::string_view trimmed(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// An attribute of the spreadsheet's namespace (ss:Index), or one without a namespace, which some
// writers use for the same names.
std::string_view attributeOf(const xmlChar** attributes, int count, std::string_view localName) {
    // Five pointers each: local name, prefix, namespace URI, value, end of value.
    for (int i = 0; i < count; ++i, attributes += 5) {
        // The namespace is tested as well as the name, so an attribute such as x:Index from
        // another vocabulary is not mistaken for ss:Index. The value is not null-terminated and
        // ends at the fifth pointer.
        const std::string_view ns = view(attributes[2]);
        if (view(attributes[0]) == localName && (ns.empty() || ns == kSpreadsheet))
            return {reinterpret_cast<const char*>(attributes[3]),
                    std::size_t(attributes[4] - attributes[3])};
    }
    return {};
}

// A positive whole number of an attribute, or `otherwise` when the attribute is absent.
std::int64_t countOf(std::string_view text, std::int64_t otherwise, const char* what) {
    text = trimmed(text);
    if (text.empty()) return otherwise;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0)
        broken(QStringLiteral("%1 «%2»").arg(QString::fromUtf8(what), utf16(text)));
    return value;
}

// The document's events, handled as they come. The first failure inside a callback stops the
// parser and is thrown once the parser has returned, never through it.
class Sax {
public:
    // The format is kept by reference and must outlive this object. With rootOnly the parse ends
    // at the root element, which is all that recognising the format takes.
    Sax(const ValueTextFormat& format, bool rootOnly) : format_(format), rootOnly_(rootOnly) {}

    void parse(std::string_view content) {
        // A function-local static runs the library's set-up once, even when several threads arrive
        // here together.
        static const bool initialized = (xmlInitParser(), true);
        (void)initialized;
        const QuietLibxmlErrors keepStandardErrorClean;
        // Callbacks left null are not called, so libxml2 builds no document tree and memory goes
        // to the grid and the open cell only.
        xmlSAXHandler sax{};
        // Without this mark libxml2 would not use the namespace-aware element callbacks set below.
        sax.initialized = XML_SAX2_MAGIC;
        sax.startElementNs = &Sax::start;
        sax.endElementNs = &Sax::end;
        sax.characters = &Sax::characters;
        sax.cdataBlock = &Sax::characters;
        // Nothing of a spreadsheet needs a document type; refusing it keeps entity expansion out.
        sax.internalSubset = &Sax::doctype;
        sax.entityDecl = &Sax::entity;
        sax.serror = &Sax::error;
        parser_ = xmlCreatePushParserCtxt(&sax, this, nullptr, 0, nullptr);
        if (!parser_) throw std::bad_alloc();
        // Frees the context on every way out, including the throws in the loop. parser_ is
        // therefore valid only while parse() runs.
        const std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> owner(parser_,
                                                                               &xmlFreeParserCtxt);
        // Forbids the parser to fetch anything over the network.
        xmlCtxtUseOptions(parser_, XML_PARSE_NONET);
        for (std::size_t at = 0; !stopped_;) {
            // 2.5 MiB of content goes in as pieces of 1, 1 and 0.5 MiB, the final one marked last.
            // Empty content still makes one call, with size 0, so the parser gets to judge it.
            const std::size_t size = std::min(kChunk, content.size() - at);
            const bool last = at + size == content.size();
            const int status = xmlParseChunk(parser_, content.data() + at, int(size), last);
            at += size;
            // The order of these tests matters. Stopping the parser also leaves an error status,
            // so a callback's exception, an intended stop and a refused document type have to be
            // told apart before the status is read as malformed XML.
            if (failure_) std::rethrow_exception(failure_);
            if (stopped_) break;
            if (refused_) broken(QStringLiteral("документ XML содержит объявление DTD"));
            // Namespace errors, such as an undeclared prefix, have a flag of their own,
            // nsWellFormed.
            if (status != 0 || !parser_->wellFormed || !parser_->nsWellFormed) {
                const int line = errorLine_ > 0 ? errorLine_ : 0;
                broken(QStringLiteral("документ XML не разбирается (строка %1)").arg(line));
            }
            if (last) break;
        }
    }

    bool rootIsWorkbook() const { return rootIsWorkbook_; }
    // To be called after parse(). A workbook with no Worksheet element is refused, while an empty
    // worksheet is a valid result.
    WorkbookGrid finish() {
        if (!sawWorksheet_) throw WorkbookError::notAWorkbook(QStringLiteral("в книге нет листа"));
        return grid_.finish();
    }

private:
    struct Cell {
        std::int64_t row = 0;
        std::int64_t col = 0;
        std::int64_t mergedAcross = 0;
        bool formula = false;
        bool hasData = false;
        std::string type;
        std::string text;
    };

    static Sax& of(void* data) { return *static_cast<Sax*>(data); }

    template <class Handle>
    void guarded(Handle handle) {
        if (failure_ || stopped_) return;
        try {
            handle();
        } catch (...) {
            failure_ = std::current_exception();
            xmlStopParser(parser_);
        }
    }

    void stop() {
        stopped_ = true;
        xmlStopParser(parser_);
    }

    static void start(void* data, const xmlChar* localName, const xmlChar*, const xmlChar* uri, int,
                      const xmlChar**, int attributeCount, int, const xmlChar** attributes) {
        Sax& sax = of(data);
        sax.guarded([&] { sax.onStart(view(localName), view(uri), attributes, attributeCount); });
    }

    static void end(void* data, const xmlChar* localName, const xmlChar*, const xmlChar* uri) {
        Sax& sax = of(data);
        sax.guarded([&] { sax.onEnd(view(localName), view(uri)); });
    }

    static void characters(void* data, const xmlChar* text, int length) {
        Sax& sax = of(data);
        // Text may come in several calls, and text inside rich-text elements within Data arrives
        // here too, so all of it is joined into one value.
        if (sax.inData_) sax.cell_.text.append(reinterpret_cast<const char*>(text), size_t(length));
    }

    static void doctype(void* data, const xmlChar*, const xmlChar*, const xmlChar*) {
        Sax& sax = of(data);
        sax.refused_ = true;
        xmlStopParser(sax.parser_);
    }

    static void entity(void* data, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
        doctype(data, nullptr, nullptr, nullptr);
    }

    static void error(void* data, xmlErrorPtr error) {
        Sax& sax = of(data);
        // Keeps the line of the first real error and ignores warnings. The line is at least 1
        // because 0 means that no error has been seen.
        if (error && error->level >= XML_ERR_ERROR && sax.errorLine_ == 0)
            sax.errorLine_ = std::max(error->line, 1);
    }

    void onStart(std::string_view name, std::string_view ns, const xmlChar** attributes,
                 int count) {
        // Counted before any early return, as onEnd lowers the depth for each element, foreign
        // ones included; otherwise the two would drift apart.
        ++depth_;
        if (depth_ == 1) {
            rootIsWorkbook_ = ns == kSpreadsheet && name == "Workbook";
            if (rootOnly_ || !rootIsWorkbook_) stop();
            return;
        }
        if (ns != kSpreadsheet) return;  // rich-text runs inside Data, Excel's own options
        if (depth_ == 2 && name == "Worksheet") {
            sawWorksheet_ = true;
            inSheet_ = true;
        } else if (!inSheet_) {
            return;
        } else if (name == "Row") {
            const std::int64_t index =
                countOf(attributeOf(attributes, count, "Index"), 0, "строка с номером");
            // Uses the previous row's Span, so it has to come before rowSpan_ is replaced. After
            // row 3 with Span 2, which also covers rows 4 and 5, a row without Index is 3 + 1 + 2
            // = 6.
            row_ = index > 0 ? index - 1 : row_ + 1 + rowSpan_;
            rowSpan_ = countOf(attributeOf(attributes, count, "Span"), 0, "строки числом");
            // Capped so that an absurd Span moves the next row by no more than a sheet's height.
            rowSpan_ = std::min<std::int64_t>(rowSpan_, kWorksheetRows);
            col_ = 0;
        } else if (name == "Cell" && row_ >= 0) {
            const std::int64_t index =
                countOf(attributeOf(attributes, count, "Index"), 0, "ячейка с номером столбца");
            cell_.row = row_;
            cell_.col = index > 0 ? index - 1 : col_;
            cell_.mergedAcross = std::min<std::int64_t>(
                countOf(attributeOf(attributes, count, "MergeAcross"), 0, "объединение на"),
                kWorksheetCols);
            cell_.formula = !attributeOf(attributes, count, "Formula").empty();
            cell_.hasData = false;
            cell_.type.clear();
            cell_.text.clear();
            grid_.checkRoom(cell_.row, cell_.col);
            cellDepth_ = depth_;
        } else if (name == "Data" && cellDepth_ > 0 && depth_ == cellDepth_ + 1) {
            // A comment's Data lies deeper and is no value.
            cell_.hasData = true;
            cell_.type = attributeOf(attributes, count, "Type");
            inData_ = true;
        }
    }

    void onEnd(std::string_view name, std::string_view ns) {
        --depth_;
        if (ns != kSpreadsheet || !inSheet_) return;
        if (name == "Data" && inData_) {
            inData_ = false;
        } else if (name == "Cell" && cellDepth_ > 0) {
            cellDepth_ = 0;
            grid_.put(cell_.row, cell_.col, textOf(cell_));
            // A merged cell takes up the columns to its right: column 1 with MergeAcross 2 covers
            // 1 to 3, so the next cell without Index is at 1 + 1 + 2 = 4.
            col_ = cell_.col + 1 + cell_.mergedAcross;
        } else if (name == "Worksheet") {
            stop();  // the first worksheet is the one read
        }
    }

    QString textOf(const Cell& cell) const;

    const ValueTextFormat& format_;
    const bool rootOnly_;
    xmlParserCtxtPtr parser_ = nullptr;
    std::exception_ptr failure_;
    bool stopped_ = false;
    bool refused_ = false;
    int errorLine_ = 0;

    bool rootIsWorkbook_ = false;
    bool sawWorksheet_ = false;
    bool inSheet_ = false;
    bool inData_ = false;
    int depth_ = 0;
    int cellDepth_ = 0;  // the depth of the open Cell element, 0 outside one
    // Before the first Row; a Cell met while this is negative is ignored.
    std::int64_t row_ = -1;
    std::int64_t rowSpan_ = 0;
    std::int64_t col_ = 0;
    Cell cell_;
    GridBuilder grid_;
};

// Converts a finished cell by the Type of its Data. A cell without Data is empty, unless it has a
// formula, whose missing result is an error. Text keeps its spaces, and the other types are
// trimmed first.
QString Sax::textOf(const Cell& cell) const {
    const auto name = [&] { return cellName(int(cell.row) + 1, int(cell.col) + 1); };
    if (!cell.hasData) {
        if (cell.formula) throw WorkbookError::noCachedValue(int(cell.row), int(cell.col));
        return {};
    }
    const std::string_view type = trimmed(cell.type);
    // Data without a Type is taken as text.
    if (type.empty() || type == "String") return utf16(cell.text);
    const std::string_view value = trimmed(cell.text);
    if (type == "Number") {
        if (value.empty()) return {};
        double number = 0;
        const auto [end, error] =
            std::from_chars(value.data(), value.data() + value.size(), number);
        // from_chars accepts "inf" and "nan" too, so the number is also tested for being finite.
        if (error != std::errc() || end != value.data() + value.size() || !std::isfinite(number))
            broken(QStringLiteral("в ячейке %1 не число").arg(name()));
        return numberText(number, format_);
    }
    if (type == "DateTime") {
        if (value.empty()) return {};
        try {
            return isoDateTimeText(utf16(value), format_);
        } catch (const std::domain_error&) {
            broken(QStringLiteral("в ячейке %1 не дата").arg(name()));
        }
    }
    if (type == "Boolean") {
        if (value == "1" || value == "true") return booleanText(true);
        if (value == "0" || value == "false") return booleanText(false);
        broken(QStringLiteral("в ячейке %1 не логическое значение").arg(name()));
    }
    if (type == "Error")
        throw WorkbookError::errorValue(int(cell.row), int(cell.col), utf16(value));
    broken(QStringLiteral("ячейка %1 неизвестного типа «%2»").arg(name(), utf16(type)));
}

}  // namespace

// Reads no further than the root element, so true says nothing about the rest of the document,
// which may still fail in readSpreadsheetXml. Malformed XML or a document type ahead of the root
// gives false; other exceptions, such as std::bad_alloc, pass through.
bool isSpreadsheetXml(std::string_view content) {
    const ValueTextFormat format;
    Sax sax(format, true);
    try {
        sax.parse(content);
    } catch (const WorkbookError&) {
        return false;
    }
    return sax.rootIsWorkbook();
}

WorkbookGrid readSpreadsheetXml(std::string_view content, const ValueTextFormat& format) {
    Sax sax(format, false);
    sax.parse(content);
    // A foreign root stops the parse without an exception, so it is checked here, before finish()
    // would complain of a missing sheet instead.
    if (!sax.rootIsWorkbook())
        throw WorkbookError::notAWorkbook(QStringLiteral("это документ XML/HTML"));
    return sax.finish();
}

}  // namespace korslenta
