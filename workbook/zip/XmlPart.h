// Reads one XML part of a zip package as a stream of parse events.
#pragma once

#include <QByteArray>
#include <QStringView>
#include <QXmlStreamReader>

#include <string>
#include <string_view>

#include "workbook/zip/ZipArchive.h"

namespace korslenta {

// One XML part of a zip package, parsed as it inflates: the part is never held whole, so a
// worksheet of a hundred megabytes costs the reader a buffer, not its size.
//
// next() gives the next token and throws WorkbookError (Damaged) on malformed XML, a document
// type declaration (no part of a workbook has one; refusing it keeps entity expansion out) or
// a part that ends early.
class XmlPart {
public:
    XmlPart(const ZipArchive& archive, const ZipArchive::Entry& entry);

    QXmlStreamReader::TokenType next();
    // After a start element: reads on to its end element, skipping what lies inside.
    void skipElement();
    const QXmlStreamReader& xml() const { return xml_; }

    bool isStart() const { return xml_.tokenType() == QXmlStreamReader::StartElement; }
    bool isEnd() const { return xml_.tokenType() == QXmlStreamReader::EndElement; }
    // The current element, matched by its namespace and local name; the prefix a writer chose
    // plays no part.
    bool is(QStringView ns, QStringView localName) const {
        return xml_.name() == localName && xml_.namespaceUri() == ns;
    }
    // An attribute without namespace, or with the given one.
    QStringView attribute(QStringView localName, QStringView ns = {}) const;

private:
    void feed();

    std::string name_;
    std::uint64_t size_;
    ZipArchive::Reader reader_;
    QXmlStreamReader xml_;
    QByteArray buffer_;
    bool exhausted_ = false;
};

}  // namespace korslenta
