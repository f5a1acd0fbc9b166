// Reads one XML part of a zip package as a stream of parse events.
//
// The parser is libxml2's SAX2 push parser: on the parts that matter (worksheets, an
// OpenDocument content.xml) it parsed faster than libexpat with namespace processing when both
// were measured, and it resolves namespaces itself,
// giving each name as namespace URI and local name from its dictionary (interned for the
// parser's life, so events carry no copies of names). It is run with nothing beyond plain XML:
// no network, no DTD loading, no entity substitution, no XInclude; a document type declaration
// stops the parse where it starts.
#include "workbook/zip/XmlPart.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "workbook/WorkbookError.h"

namespace korslenta {

namespace {

constexpr std::size_t kChunk = 64 * 1024;

// The parser hands names over as C strings from its dictionary, where each name has one address
// for the parser's life; a sheet uses a few dozen names over and over, so their lengths are kept
// by address instead of being counted at every element.
class NameLengths {
public:
    std::string_view operator()(const xmlChar* name) {
        if (!name) return {};
        Entry& entry = entries_[(reinterpret_cast<std::uintptr_t>(name) >> 3) % entries_.size()];
        if (entry.name != name) entry = {name, std::strlen(reinterpret_cast<const char*>(name))};
        return {reinterpret_cast<const char*>(name), entry.length};
    }

private:
    struct Entry {
        const xmlChar* name = nullptr;
        std::size_t length = 0;
    };
    std::array<Entry, 256> entries_{};
};

// Once per process and before any parser, as the library asks.
void initializeLibrary() {
    static const bool initialized = (xmlInitParser(), true);
    (void)initialized;
}

}  // namespace

// The parser and its callbacks, which queue the events of one chunk.
struct XmlPart::Parser {
    xmlParserCtxtPtr handle = nullptr;
    NameLengths names;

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
        // The handler is copied into the context; the part is the user data of every callback.
        handle = xmlCreatePushParserCtxt(&sax, &part, nullptr, 0, nullptr);
        if (!handle) throw std::bad_alloc();
        // Parts are UTF-8 (or carry a byte order mark); a declared encoding is not followed.
        xmlCtxtUseOptions(handle, XML_PARSE_NONET | XML_PARSE_IGNORE_ENC);
    }
    ~Parser() { xmlFreeParserCtxt(handle); }

    static XmlPart& partOf(void* data) { return *static_cast<XmlPart*>(data); }

    static void start(void* data, const xmlChar* localName, const xmlChar*, const xmlChar* uri, int,
                      const xmlChar**, int attributeCount, int, const xmlChar** attributes) {
        XmlPart& part = partOf(data);
        NameLengths& names = part.parser_->names;
        Batch& batch = *part.filling_;
        batch.queue.push_back({Event::Start, names(uri), names(localName), 0, 0,
                               batch.attributes.size(), std::size_t(attributeCount)});
        // Five pointers each: local name, prefix, namespace URI, value, end of value.
        for (int i = 0; i < attributeCount; ++i, attributes += 5) {
            const std::size_t at = batch.values.size();
            appendValue(batch.values, std::string_view(reinterpret_cast<const char*>(attributes[3]),
                                                       std::size_t(attributes[4] - attributes[3])));
            batch.attributes.push_back(
                {names(attributes[2]), names(attributes[0]), at, batch.values.size() - at});
        }
    }

    // Without entity substitution the parser hands an ampersand in an attribute value on as the
    // reference "&#38;" (for a tree builder to resolve); nothing else in a value can start with
    // one, as no entity can be declared.
    static void appendValue(std::string& values, std::string_view value) {
        constexpr std::string_view kAmpersand = "&#38;";
        for (std::size_t at; (at = value.find(kAmpersand)) != std::string_view::npos;) {
            values.append(value.substr(0, at)).push_back('&');
            value.remove_prefix(at + kAmpersand.size());
        }
        values.append(value);
    }

    static void end(void* data, const xmlChar* localName, const xmlChar*, const xmlChar* uri) {
        XmlPart& part = partOf(data);
        NameLengths& names = part.parser_->names;
        part.filling_->queue.push_back({Event::End, names(uri), names(localName), 0, 0, 0, 0});
    }

    static void characters(void* data, const xmlChar* text, int length) {
        XmlPart& part = partOf(data);
        // The parser hands text over in pieces (a run of characters, a reference); one event
        // takes them together.
        if (part.filling_->queue.empty() || part.filling_->queue.back().event != Event::Text)
            part.filling_->queue.push_back(
                {Event::Text, {}, {}, part.filling_->values.size(), 0, 0, 0});
        part.filling_->values.append(reinterpret_cast<const char*>(text), std::size_t(length));
        part.filling_->queue.back().length += std::size_t(length);
    }

    static void doctype(void* data, const xmlChar*, const xmlChar*, const xmlChar*) {
        XmlPart& part = partOf(data);
        part.refused_ = true;
        xmlStopParser(part.parser_->handle);
    }

    static void entity(void* data, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
        doctype(data, nullptr, nullptr, nullptr);
    }

    // Errors are reported through the return of each chunk; the first one's line is kept for
    // the message, and nothing is printed.
    static void error(void* data, xmlErrorPtr error) {
        XmlPart& part = partOf(data);
        if (error && error->level >= XML_ERR_ERROR && part.errorLine_ == 0)
            part.errorLine_ = std::max(error->line, 1);
    }
};

XmlPart::XmlPart(const ZipArchive& archive, const ZipArchive::Entry& entry)
    : partName_(entry.name),
      size_(entry.size),
      reader_(archive.package(), entry),
      parser_(std::make_unique<Parser>(*this)) {}

XmlPart::~XmlPart() = default;

void XmlPart::fail() const {
    const QString name = QString::fromStdString(partName_);
    if (refused_)
        throw WorkbookError::damaged(QStringLiteral("часть %1 содержит объявление DTD").arg(name));
    const xmlParserInputPtr input = parser_->handle->input;
    const int line = errorLine_ > 0 ? errorLine_ : input ? input->line : 0;
    throw WorkbookError::damaged(
        QStringLiteral("часть %1 не разбирается как XML (строка %2)").arg(name).arg(line));
}

void XmlPart::inflate(Piece& piece) {
    // Small parts (relationships, the workbook, styles) get a buffer of their size; the size an
    // entry claims only bounds the buffer, never the data.
    const std::size_t chunk = std::size_t(std::clamp<std::uint64_t>(size_ + 1, 4096, kChunk));
    piece.bytes.resize(chunk);
    piece.failure = nullptr;
    try {
        piece.size = reader_.read(piece.bytes.data(), chunk);
        piece.last = piece.size == 0;
    } catch (...) {
        piece.failure = std::current_exception();
        piece.last = true;
    }
}

void XmlPart::parse(Batch& batch, const Piece& piece) {
    batch.queue.clear();
    batch.values.clear();
    batch.attributes.clear();
    batch.last = piece.last;
    batch.failure = piece.failure;
    if (batch.failure) return;
    filling_ = &batch;
    try {
        const int status =
            xmlParseChunk(parser_->handle, piece.bytes.data(), int(piece.size), piece.last);
        // A namespace error (a prefix never declared, an attribute twice under one namespace)
        // does not stop the parser by itself; it is malformed all the same.
        const xmlParserCtxt& state = *parser_->handle;
        if (status != 0 || refused_ || !state.wellFormed || !state.nsWellFormed) fail();
    } catch (...) {
        batch.failure = std::current_exception();
        batch.last = true;
    }
}

void XmlPart::take() {
    inflate(piece_);
    parse(batch_, piece_);
    current_ = &batch_;
    taken_ = 0;
    if (current_->failure) std::rethrow_exception(current_->failure);
}

XmlPart::Event XmlPart::next() {
    while (!current_ || taken_ == current_->queue.size()) {
        if (current_ && current_->last) {
            event_ = Event::EndOfPart;
            return event_;
        }
        take();
    }
    const Batch& batch = *current_;
    const Queued& q = batch.queue[taken_++];
    event_ = q.event;
    attributes_.clear();
    if (q.event == Event::Text) {
        textView_ = std::string_view(batch.values).substr(q.text, q.length);
        return event_;
    }
    ns_ = q.ns;
    name_ = q.name;
    for (std::size_t i = 0; i < q.attributeCount; ++i) {
        const QueuedAttribute& a = batch.attributes[q.firstAttribute + i];
        attributes_.push_back(
            {a.ns, a.name, std::string_view(batch.values).substr(a.value, a.length)});
    }
    return event_;
}

void XmlPart::skipElement() {
    for (int depth = 1; depth > 0;) {
        const Event event = next();
        if (event == Event::Start) ++depth;
        if (event == Event::End) --depth;
        if (event == Event::EndOfPart) return;
    }
}

std::string_view XmlPart::ns() const {
    return event_ == Event::Start || event_ == Event::End ? ns_ : std::string_view();
}

std::string_view XmlPart::name() const {
    return event_ == Event::Start || event_ == Event::End ? name_ : std::string_view();
}

std::string_view XmlPart::text() const {
    return event_ == Event::Text ? textView_ : std::string_view();
}

std::string_view XmlPart::attribute(std::string_view localName, std::string_view ns) const {
    for (const Attribute& a : attributes_)
        if (a.name == localName && a.ns == ns) return a.value;
    return {};
}

}  // namespace korslenta
