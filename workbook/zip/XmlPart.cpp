// Reads one XML part of a zip package as a stream of parse events (libexpat).
#include "workbook/zip/XmlPart.h"

#include <expat.h>

#include <QString>

#include <algorithm>
#include <cstring>

#include "workbook/WorkbookError.h"

namespace korslenta {

namespace {

constexpr std::size_t kChunk = 64 * 1024;
constexpr char kSeparator = '\x1F';  // between namespace URI and local name, as expat gives them

std::pair<std::string_view, std::string_view> split(std::string_view qualified) {
    const std::size_t at = qualified.find(kSeparator);
    if (at == std::string_view::npos) return {{}, qualified};
    return {qualified.substr(0, at), qualified.substr(at + 1)};
}

}  // namespace

// The expat parser and its callbacks, which queue the events of one chunk.
struct XmlPart::Parser {
    XML_Parser handle;

    explicit Parser(XmlPart& part) : handle(XML_ParserCreateNS("UTF-8", kSeparator)) {
        if (!handle) throw std::bad_alloc();
        XML_SetUserData(handle, &part);
        XML_SetElementHandler(handle, &Parser::start, &Parser::end);
        XML_SetCharacterDataHandler(handle, &Parser::characters);
        XML_SetStartDoctypeDeclHandler(handle, &Parser::doctype);
        XML_SetEntityDeclHandler(handle, &Parser::entity);
    }
    ~Parser() { XML_ParserFree(handle); }

    static void start(void* data, const XML_Char* name, const XML_Char** attributes) {
        auto& part = *static_cast<XmlPart*>(data);
        Queued queued{Event::Start, part.names_.size(), std::strlen(name),
                      part.attributeOffsets_.size(), 0};
        part.names_.append(name, queued.length).push_back('\0');
        for (const XML_Char** a = attributes; *a; a += 2, ++queued.attributeCount)
            for (const XML_Char* text : {a[0], a[1]}) {
                part.attributeOffsets_.push_back(part.names_.size());
                part.names_.append(text).push_back('\0');
            }
        part.queue_.push_back(queued);
    }

    static void end(void* data, const XML_Char* name) {
        auto& part = *static_cast<XmlPart*>(data);
        Queued queued{Event::End, part.names_.size(), std::strlen(name), 0, 0};
        part.names_.append(name, queued.length).push_back('\0');
        part.queue_.push_back(queued);
    }

    static void characters(void* data, const XML_Char* text, int length) {
        auto& part = *static_cast<XmlPart*>(data);
        // Expat hands text over in pieces (a line, an entity); one event takes them together.
        if (part.queue_.empty() || part.queue_.back().event != Event::Text)
            part.queue_.push_back({Event::Text, part.text_.size(), 0, 0, 0});
        part.text_.append(text, std::size_t(length));
        part.queue_.back().length += std::size_t(length);
    }

    static void doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        auto& part = *static_cast<XmlPart*>(data);
        part.refused_ = true;
        XML_StopParser(part.parser_->handle, XML_FALSE);
    }

    static void entity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                       const XML_Char*, const XML_Char*, const XML_Char*) {
        doctype(data, nullptr, nullptr, nullptr, 0);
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
    throw WorkbookError::damaged(QStringLiteral("часть %1 не разбирается как XML (строка %2)")
                                     .arg(name)
                                     .arg(XML_GetCurrentLineNumber(parser_->handle)));
}

void XmlPart::feed() {
    queue_.clear();
    taken_ = 0;
    names_.clear();
    text_.clear();
    attributeOffsets_.clear();
    // Small parts (relationships, the workbook, styles) get a buffer of their size; the size an
    // entry claims only bounds the buffer, never the data.
    const std::size_t chunk = std::size_t(std::clamp<std::uint64_t>(size_ + 1, 4096, kChunk));
    buffer_.resize(chunk);
    const std::size_t n = reader_.read(buffer_.data(), chunk);
    finished_ = n == 0;
    if (XML_Parse(parser_->handle, buffer_.data(), int(n), finished_) != XML_STATUS_OK) fail();
}

XmlPart::Event XmlPart::next() {
    while (taken_ == queue_.size()) {
        if (finished_) {
            event_ = Event::EndOfPart;
            return event_;
        }
        feed();
    }
    const Queued& q = queue_[taken_++];
    event_ = q.event;
    attributes_.clear();
    if (q.event == Event::Text) {
        textView_ = std::string_view(text_).substr(q.name, q.length);
        return event_;
    }
    std::tie(ns_, name_) = split(std::string_view(names_).substr(q.name, q.length));
    for (std::size_t i = 0; i < q.attributeCount; ++i) {
        const char* qualified = names_.data() + attributeOffsets_[q.firstAttribute + 2 * i];
        const char* value = names_.data() + attributeOffsets_[q.firstAttribute + 2 * i + 1];
        const auto [ns, name] = split(qualified);
        attributes_.push_back({ns, name, value});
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
