// Reads one XML part of a zip package as a stream of parse events (libxml2's SAX2 push parser).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/zip/ZipArchive.h"

namespace korslenta {

// One XML part of a zip package, parsed as it inflates: the part is never held whole, so a
// worksheet of a hundred megabytes costs the reader a buffer, not its size. Names, attribute
// values and text are UTF-8 and valid until the next call of next().
//
// next() gives the next event and throws WorkbookError (Damaged) on malformed XML, a document
// type declaration (no part of a workbook has one; refusing it keeps entity expansion out) or
// a part that ends early.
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
    // An event of the last chunk. Names and namespaces point into the parser's dictionary, which
    // lives as long as the parser; texts and attribute values are copied into values_.
    struct Queued {
        Event event;
        std::string_view ns;
        std::string_view name;
        std::size_t text = 0;  // into values_, for Text
        std::size_t length = 0;
        std::size_t firstAttribute = 0;  // into queuedAttributes_
        std::size_t attributeCount = 0;
    };
    struct QueuedAttribute {
        std::string_view ns;
        std::string_view name;
        std::size_t value = 0;  // into values_
        std::size_t length = 0;
    };
    friend struct Parser;

    void feed();
    [[noreturn]] void fail() const;

    std::string partName_;
    std::uint64_t size_;
    ZipArchive::Reader reader_;
    std::unique_ptr<Parser> parser_;
    std::vector<char> buffer_;
    bool finished_ = false;

    // Events of the last chunk, taken one by one.
    std::vector<Queued> queue_;
    std::size_t taken_ = 0;
    std::string values_;
    std::vector<QueuedAttribute> queuedAttributes_;
    bool refused_ = false;
    int errorLine_ = 0;

    Event event_ = Event::EndOfPart;
    std::string_view ns_;
    std::string_view name_;
    std::string_view textView_;
    std::vector<Attribute> attributes_;
};

}  // namespace korslenta
