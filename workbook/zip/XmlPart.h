// Reads one XML part of a zip package as a stream of parse events (libxml2's SAX2 push parser).
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/zip/ZipArchive.h"

namespace korslenta {

// One XML part of a zip package, parsed as it inflates: the part is never held whole, so a
// worksheet of a hundred megabytes costs the reader a few buffers of a chunk, not its size.
// Names, attribute values and text are UTF-8 and valid until the next call of next().
//
// next() gives the next event and throws WorkbookError (Damaged) on malformed XML, a document
// type declaration (no part of a workbook has one; refusing it keeps entity expansion out) or
// a part that ends early; a fault of the package (a zip bomb, a wrong checksum) is thrown as
// ZipArchive::Reader throws it. Events and failures reach the reader in the part's order.
class XmlPart {
public:
    enum class Event { Start, End, Text, EndOfPart };
    struct Attribute {
        std::string_view ns;
        std::string_view name;
        std::string_view value;
    };

    XmlPart(const ZipArchive& archive, const ZipArchive::Entry& entry);
    ~XmlPart();
    XmlPart(const XmlPart&) = delete;
    XmlPart& operator=(const XmlPart&) = delete;

    Event next();
    // After a start element: reads on to its end element, skipping what lies inside.
    void skipElement();

    bool isStart() const { return event_ == Event::Start; }
    bool isEnd() const { return event_ == Event::End; }
    // The current element's namespace URI and local name; the prefix a writer chose plays no part.
    std::string_view ns() const;
    std::string_view name() const;
    bool is(std::string_view ns, std::string_view localName) const {
        return name() == localName && this->ns() == ns;
    }
    // The character data of a Text event: all of it between two tags, or a piece of at most the
    // chunk the parser was fed.
    std::string_view text() const;
    // The attributes of a start element.
    const std::vector<Attribute>& attributes() const { return attributes_; }
    // An attribute without namespace, or with the given one; empty when it is not there.
    std::string_view attribute(std::string_view localName, std::string_view ns = {}) const;

    struct Parser;

private:
    // An event of a chunk. Names and namespaces point into the parser's dictionary, which lives
    // as long as the parser; texts and attribute values are copied into the batch's values.
    struct Queued {
        Event event;
        std::string_view ns;
        std::string_view name;
        std::size_t text = 0;  // into values, for Text
        std::size_t length = 0;
        std::size_t firstAttribute = 0;  // into attributes
        std::size_t attributeCount = 0;
    };
    struct QueuedAttribute {
        std::string_view ns;
        std::string_view name;
        std::size_t value = 0;  // into values
        std::size_t length = 0;
    };
    // One chunk of the part as inflated, or the failure that ended it there.
    struct Piece {
        std::vector<char> bytes;
        std::size_t size = 0;
        bool last = false;
        std::exception_ptr failure;
    };
    // The events of one chunk, or the failure that ended the part there.
    struct Batch {
        std::vector<Queued> queue;
        std::string values;
        std::vector<QueuedAttribute> attributes;
        bool last = false;
        std::exception_ptr failure;
    };
    friend struct Parser;

    void inflate(Piece& piece);
    void parse(Batch& batch, const Piece& piece);
    void take();
    [[noreturn]] void fail() const;

    std::string partName_;
    std::uint64_t size_;
    ZipArchive::Reader reader_;
    std::unique_ptr<Parser> parser_;
    bool refused_ = false;
    int errorLine_ = 0;
    Batch* filling_ = nullptr;  // the parser's callbacks append here

    // The part is inflated and parsed a chunk at a time as its reader asks, on the reader's
    // thread: a chunk's events are still in the cache when they are taken, where threads that
    // hand chunks to each other cost more time than they save.
    Piece piece_;
    Batch batch_;
    Batch* current_ = nullptr;  // the events being taken
    std::size_t taken_ = 0;

    Event event_ = Event::EndOfPart;
    std::string_view ns_;
    std::string_view name_;
    std::string_view textView_;
    std::vector<Attribute> attributes_;
};

}  // namespace korslenta
