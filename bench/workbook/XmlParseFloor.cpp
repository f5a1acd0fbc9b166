// The floor of any streaming reader of workbooks built on libxml2, beside which scripts/bench puts
// the import: the worksheet part of an .xlsx (xl/worksheets/sheet1.xml) or the content.xml of an
// .ods, inflated with zlib a piece at a time and each piece fed to libxml2's SAX2 push parser,
// which has no handlers at all. Nothing else: no checksum, no cells, no grid, no output.
//   xml_parse_floor BOOK     prints the part's name and its size in bytes
#include <libxml/parser.h>
#include <zlib.h>

#include <QFile>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "workbook/zip/ZipArchive.h"

namespace {

using korslenta::ZipArchive;

constexpr std::size_t kPiece = 256 * 1024;

int fail(const char* what) {
    std::fprintf(stderr, "xml_parse_floor: %s\n", what);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return fail("usage: xml_parse_floor BOOK");
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) return fail("the book does not open");
    const QByteArray book = file.readAll();
    const ZipArchive zip(std::string_view(book.constData(), std::size_t(book.size())));
    const ZipArchive::Entry* part = zip.find("xl/worksheets/sheet1.xml");
    if (!part) part = zip.find("content.xml");
    if (!part || part->method != Z_DEFLATED) return fail("no deflated sheet part");

    xmlInitParser();
    xmlSAXHandler none{};
    none.initialized = XML_SAX2_MAGIC;
    const std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> parser(
        xmlCreatePushParserCtxt(&none, nullptr, nullptr, 0, nullptr), &xmlFreeParserCtxt);
    // The options the readers parse their parts with.
    xmlCtxtUseOptions(parser.get(), XML_PARSE_NONET | XML_PARSE_IGNORE_ENC);

    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return fail("zlib does not start");
    const std::string_view packed = zip.package().substr(part->dataOffset, part->packedSize);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = uInt(packed.size());
    std::string piece(kPiece, '\0');
    std::size_t total = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(piece.data());
        stream.avail_out = uInt(piece.size());
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) return fail("the part does not inflate");
        const std::size_t size = piece.size() - stream.avail_out;
        total += size;
        xmlParseChunk(parser.get(), piece.data(), int(size), status == Z_STREAM_END);
    }
    inflateEnd(&stream);
    if (!parser->wellFormed) return fail("the part is not well-formed XML");
    std::printf("%s %zu\n", part->name.c_str(), total);
    return 0;
}
