// Reads one XML part of a zip package through libxml2's SAX2 parser.
//
// libxml2 parsed faster than libexpat with namespace processing when both were measured on the
// parts that matter (worksheets, an OpenDocument content.xml), and it resolves namespaces
// itself, giving each name as namespace URI and local name from its dictionary. Its pull parser
// reads through a callback that inflates the part a few kilobytes at a time: it does less work
// per byte than its push parser, which checks every chunk for complete tags, and the handler
// runs inside its callbacks, so nothing needs to be queued for a reader that asks for events.
// It is run with nothing beyond plain XML: no network, no DTD loading, no entity substitution,
// no XInclude; a document type declaration stops the parse where it starts.
#include "workbook/zip/XmlPart.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <QString>

#include <algorithm>

#include "workbook/WorkbookError.h"

namespace korslenta {

namespace {

// Once per process and before any parser, as the library asks.
void initializeLibrary() {
    static const bool initialized = (xmlInitParser(), true);
    (void)initialized;
}

}  // namespace

std::string_view XmlElement::attributeValue(int i) const {
    const unsigned char* const* a = attributes_ + 5 * i;
    const std::string_view value(reinterpret_cast<const char*>(a[3]), std::size_t(a[4] - a[3]));
    // Most values are a few characters: a loop beats a call of memchr.
    for (const char ch : value)
        if (ch == '&') return part_->decoded(value);
    return value;
}

std::string_view XmlElement::attribute(XmlName localName, XmlName attributeNs) const {
    for (int i = 0; i < count_; ++i)
        if (attributes_[5 * i] == localName && attributes_[5 * i + 2] == attributeNs)
            return attributeValue(i);
    return {};
}

// The parser and its callbacks, which hand the events to the part's handler.
struct XmlPart::Parser {
    xmlParserCtxtPtr handle = nullptr;

    explicit Parser(XmlPart& part) {
        initializeLibrary();
        xmlSAXHandler sax{};
        sax.initialized = XML_SAX2_MAGIC;
        sax.startElementNs = &Parser::start;
        sax.endElementNs = &Parser::end;
        // Blanks and CDATA sections are text like any other.
        sax.characters = &Parser::characters;
        sax.ignorableWhitespace = &Parser::characters;
        sax.cdataBlock = &Parser::characters;
        sax.internalSubset = &Parser::doctype;
        sax.entityDecl = &Parser::entity;
        sax.serror = &Parser::error;
        // The handler is copied into the context; the part is the user data of every callback
        // and the context of every read.
        handle = xmlCreateIOParserCtxt(&sax, &part, &Parser::input, nullptr, &part,
                                       XML_CHAR_ENCODING_NONE);
        if (!handle) throw std::bad_alloc();
        // Parts are UTF-8 (or carry a byte order mark); a declared encoding is not followed.
        xmlCtxtUseOptions(handle, XML_PARSE_NONET | XML_PARSE_IGNORE_ENC);
    }
    ~Parser() { xmlFreeParserCtxt(handle); }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    static XmlPart& partOf(void* data) { return *static_cast<XmlPart*>(data); }

    // Nothing may be thrown through the parser, which is C: the first failure stops it and is
    // thrown once it has returned.
    template <class Handle>
    static void guarded(XmlPart& part, Handle handle) {
        if (part.failure_ || part.stopped_) return;
        try {
            handle();
        } catch (...) {
            part.failure_ = std::current_exception();
            xmlStopParser(part.parser_->handle);
        }
    }

    // The parser goes on after an error without calling the handler; told that the part has
    // no more bytes, it stops within a few kilobytes of where the error is.
    static int input(void* context, char* buffer, int length) {
        XmlPart& part = partOf(context);
        const xmlParserCtxt& state = *part.parser_->handle;
        if (part.failure_ || !state.wellFormed || !state.nsWellFormed) return -1;
        try {
            return int(part.reader_.read(buffer, std::size_t(std::max(length, 0))));
        } catch (...) {
            part.failure_ = std::current_exception();
            part.packageFailed_ = true;
            return -1;
        }
    }

    static void start(void* data, const xmlChar* localName, const xmlChar*, const xmlChar* uri, int,
                      const xmlChar**, int attributeCount, int, const xmlChar** attributes) {
        XmlPart& part = partOf(data);
        if (part.skipDepth_ > 0) {
            ++part.skipDepth_;
            return;
        }
        guarded(part, [&] {
            XmlElement element;
            element.ns = uri;
            element.name = localName;
            element.attributes_ = attributes;
            element.count_ = attributeCount;
            element.part_ = &part;
            if (!part.decodedValues_.empty()) part.decodedValues_.clear();
            part.handler_->start(element);
        });
    }

    static void end(void* data, const xmlChar* localName, const xmlChar*, const xmlChar* uri) {
        XmlPart& part = partOf(data);
        if (part.skipDepth_ > 0) {
            --part.skipDepth_;
            return;
        }
        guarded(part, [&] { part.handler_->end(uri, localName); });
    }

    static void characters(void* data, const xmlChar* text, int length) {
        XmlPart& part = partOf(data);
        if (part.skipDepth_ > 0) return;
        guarded(part, [&] {
            part.handler_->text(
                std::string_view(reinterpret_cast<const char*>(text), std::size_t(length)));
        });
    }

    static void doctype(void* data, const xmlChar*, const xmlChar*, const xmlChar*) {
        XmlPart& part = partOf(data);
        part.refused_ = true;
        xmlStopParser(part.parser_->handle);
    }

    static void entity(void* data, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
        doctype(data, nullptr, nullptr, nullptr);
    }

    // Errors are told by the parser's state once it returns; the first one's line is kept for
    // the message, and nothing is printed.
    static void error(void* data, xmlErrorPtr error) {
        XmlPart& part = partOf(data);
        if (error && error->level >= XML_ERR_ERROR && part.errorLine_ == 0)
            part.errorLine_ = std::max(error->line, 1);
    }
};

XmlPart::XmlPart(const ZipArchive& archive, const ZipArchive::Entry& entry)
    : partName_(entry.name),
      reader_(archive.package(), entry),
      parser_(std::make_unique<Parser>(*this)) {}

XmlPart::~XmlPart() = default;

XmlName XmlPart::name(std::string_view text) const {
    const xmlChar* name = xmlDictLookup(
        parser_->handle->dict, reinterpret_cast<const xmlChar*>(text.data()), int(text.size()));
    if (!name) throw std::bad_alloc();
    return name;
}

void XmlPart::stop() {
    stopped_ = true;
    xmlStopParser(parser_->handle);
}

void XmlPart::read(XmlHandler& handler) {
    handler_ = &handler;
    xmlParseDocument(parser_->handle);
    handler_ = nullptr;
    // A namespace error (a prefix never declared, an attribute twice under one namespace) does
    // not stop the parser by itself; it is malformed all the same. An error before the handler
    // stopped the parser counts too; after it, nothing is parsed.
    const xmlParserCtxt& state = *parser_->handle;
    const bool malformed = refused_ || !state.wellFormed || !state.nsWellFormed;
    if (!failure_ && !malformed) return;
    // Bytes that do not match the part's checksum break its XML or its cells anywhere: the
    // package's fault is the cause to tell, so the rest of the part is inflated to find it.
    if (!packageFailed_) {
        char rest[16384];
        while (reader_.read(rest, sizeof rest) > 0) {
        }
    }
    if (failure_) std::rethrow_exception(failure_);
    fail();
}

// Without entity substitution the parser hands an ampersand in an attribute value on as the
// reference "&#38;" (for a tree builder to resolve); nothing else in a value can start with one,
// as no entity can be declared.
std::string_view XmlPart::decoded(std::string_view value) {
    constexpr std::string_view kAmpersand = "&#38;";
    std::string& out = decodedValues_.emplace_back();
    for (std::size_t at; (at = value.find(kAmpersand)) != std::string_view::npos;) {
        out.append(value.substr(0, at)).push_back('&');
        value.remove_prefix(at + kAmpersand.size());
    }
    out.append(value);
    return out;
}

void XmlPart::fail() const {
    const QString name = QString::fromStdString(partName_);
    if (refused_)
        throw WorkbookError::damaged(QStringLiteral("часть %1 содержит объявление DTD").arg(name));
    const xmlParserInputPtr input = parser_->handle->input;
    const int line = errorLine_ > 0 ? errorLine_ : input ? input->line : 0;
    throw WorkbookError::damaged(
        QStringLiteral("часть %1 не разбирается как XML (строка %2)").arg(name).arg(line));
}

}  // namespace korslenta
