// Reads one XML part of a zip package through libxml2's SAX2 parser, handing each element and
// text to a handler as the parser meets it.
#pragma once

#include <deque>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "workbook/zip/ZipArchive.h"

namespace korslenta {

// A name as the parser of one part holds it, in its dictionary: each name has one address for
// the parser's life, so two names are equal exactly when their addresses are. Namespace URIs are
// names too; nullptr stands for no namespace. A name is UTF-8 ending in a zero byte.
using XmlName = const unsigned char*;

class XmlPart;

// A start tag: the element's namespace URI and local name (the prefix a writer chose plays no
// part) and its attributes. Values are UTF-8 and valid while the handler's start() runs.
class XmlElement {
public:
    XmlName ns = nullptr;
    XmlName name = nullptr;

    bool is(XmlName elementNs, XmlName localName) const {
        return name == localName && ns == elementNs;
    }
    int attributeCount() const { return count_; }
    XmlName attributeNs(int i) const { return attributes_[5 * i + 2]; }
    XmlName attributeName(int i) const { return attributes_[5 * i]; }
    std::string_view attributeValue(int i) const;
    // The value of an attribute with the given namespace (none by default); empty when the
    // element has no such attribute.
    std::string_view attribute(XmlName localName, XmlName attributeNs = nullptr) const;

private:
    friend class XmlPart;
    // Five pointers each, as libxml2 gives them: local name, prefix, URI, value, end of value.
    const unsigned char* const* attributes_ = nullptr;
    int count_ = 0;
    XmlPart* part_ = nullptr;
};

// What a reader does with a part's elements and texts, in the part's order.
class XmlHandler {
public:
    virtual void start(const XmlElement& element) = 0;
    virtual void end(XmlName, XmlName) {}
    // Character data in the order it comes: the text between two tags may come in several
    // pieces (a run of characters, a reference, a part's chunk).
    virtual void text(std::string_view) {}

protected:
    ~XmlHandler() = default;
};

// One XML part of a zip package, parsed as it inflates: the part is never held whole, so a
// worksheet of a hundred megabytes costs the reader a few buffers of a few kilobytes, not its
// size. The parser pulls the inflated bytes as it needs them and calls the handler straight
// from its own callbacks: no event is queued or copied on the way.
//
// read() throws WorkbookError (Damaged) on malformed XML, a document type declaration (no part
// of a workbook has one; refusing it keeps entity expansion out) or a part that ends early; a
// fault of the package (a zip bomb, a wrong checksum) is thrown as ZipArchive::Reader throws it,
// and an exception of the handler as it was thrown, once the parser has returned.
class XmlPart {
public:
    XmlPart(const ZipArchive& archive, const ZipArchive::Entry& entry);
    ~XmlPart();
    XmlPart(const XmlPart&) = delete;
    XmlPart& operator=(const XmlPart&) = delete;

    // The address under which this part's elements and attributes carry the name.
    XmlName name(std::string_view text) const;

    // Parses the part to its end, or until the handler calls stop(); once.
    void read(XmlHandler& handler);
    // From a handler's start(): what lies inside this element and its end are not handed over.
    void skipElement() { skipDepth_ = 1; }
    // From a handler: nothing after this is parsed, and read() returns.
    void stop();

    struct Parser;

private:
    friend struct Parser;
    friend class XmlElement;

    std::string_view decoded(std::string_view value);
    [[noreturn]] void fail() const;

    std::string partName_;
    ZipArchive::Reader reader_;
    std::unique_ptr<Parser> parser_;
    XmlHandler* handler_ = nullptr;
    int skipDepth_ = 0;
    bool stopped_ = false;
    bool refused_ = false;
    int errorLine_ = 0;
    std::exception_ptr failure_;  // of the package or the handler, thrown once the parser returns
    bool packageFailed_ = false;  // the failure is the package's
    // Attribute values with an ampersand, for the element being handed over; a deque, so that
    // one value given out stays where it is while another one is added.
    std::deque<std::string> decodedValues_;
};

}  // namespace korslenta
