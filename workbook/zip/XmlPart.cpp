// Reads one XML part of a zip package as a stream of parse events.
#include "workbook/zip/XmlPart.h"

#include <algorithm>

#include "workbook/WorkbookError.h"

namespace korslenta {

namespace {
constexpr qsizetype kChunk = 256 * 1024;
}

XmlPart::XmlPart(const ZipArchive& archive, const ZipArchive::Entry& entry)
    : name_(entry.name), size_(entry.size), reader_(archive.package(), entry) {
    xml_.setNamespaceProcessing(true);
}

void XmlPart::feed() {
    // Small parts (relationships, the workbook, styles) get a buffer of their size; the size an
    // entry claims only bounds the buffer, never the data.
    const qsizetype chunk = qsizetype(std::clamp<std::uint64_t>(size_ + 1, 4096, kChunk));
    buffer_.resize(chunk);
    const std::size_t n = reader_.read(buffer_.data(), size_t(chunk));
    if (n == 0) {
        exhausted_ = true;
        return;
    }
    buffer_.truncate(qsizetype(n));
    xml_.addData(buffer_);
}

QXmlStreamReader::TokenType XmlPart::next() {
    for (;;) {
        const QXmlStreamReader::TokenType token = xml_.readNext();
        if (token == QXmlStreamReader::DTD)
            throw WorkbookError::damaged(QStringLiteral("часть %1 содержит объявление DTD")
                                             .arg(QString::fromStdString(name_)));
        if (token != QXmlStreamReader::Invalid) return token;
        if (xml_.error() == QXmlStreamReader::PrematureEndOfDocumentError && !exhausted_) {
            feed();
            continue;
        }
        throw WorkbookError::damaged(QStringLiteral("часть %1 не разбирается как XML (строка %2)")
                                         .arg(QString::fromStdString(name_))
                                         .arg(xml_.lineNumber()));
    }
}

void XmlPart::skipElement() {
    for (int depth = 1; depth > 0;) {
        const auto token = next();
        if (token == QXmlStreamReader::StartElement) ++depth;
        if (token == QXmlStreamReader::EndElement) --depth;
        if (token == QXmlStreamReader::EndDocument) return;
    }
}

QStringView XmlPart::attribute(QStringView localName, QStringView ns) const {
    for (const QXmlStreamAttribute& a : xml_.attributes())
        if (a.name() == localName && a.namespaceUri() == ns) return a.value();
    return {};
}

}  // namespace korslenta
