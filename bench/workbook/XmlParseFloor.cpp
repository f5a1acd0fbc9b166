// The floor of any streaming reader of workbooks built on libxml2, beside which scripts/bench puts
// the import: the worksheet part of an .xlsx (xl/worksheets/sheet1.xml) or the content.xml of an
// .ods, inflated with zlib a piece at a time and each piece fed to libxml2's SAX2 push parser,
// which has no handlers at all. Nothing else: no checksum, no cells, no grid, no output.
//   xml_parse_floor [--pull] [--shared-strings] BOOK
// prints the parts' names and their size in bytes. --pull has libxml2's pull parser read the
// part through a callback that inflates it, as the readers do; --shared-strings parses an
// .xlsx's shared strings (xl/sharedStrings.xml) too, which a reader of its texts cannot pass by.
#include <libxml/parser.h>
#include <zlib.h>

#include <QFile>

#include <cstdio>
#include <cstring>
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

using Parser = std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)>;

struct Inflater {
    z_stream stream{};
    int status = Z_OK;
    std::size_t total = 0;

    Inflater(const ZipArchive& zip, const ZipArchive::Entry& part) {
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) status = Z_STREAM_ERROR;
        const std::string_view packed = zip.package().substr(part.dataOffset, part.packedSize);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
        stream.avail_in = uInt(packed.size());
    }
    ~Inflater() { inflateEnd(&stream); }

    // Up to capacity bytes, -1 when the part does not inflate.
    int read(char* out, std::size_t capacity) {
        if (status == Z_STREAM_END) return 0;
        stream.next_out = reinterpret_cast<Bytef*>(out);
        stream.avail_out = uInt(capacity);
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) return -1;
        const std::size_t size = capacity - stream.avail_out;
        total += size;
        return int(size);
    }
    static int pull(void* context, char* buffer, int length) {
        return static_cast<Inflater*>(context)->read(buffer, std::size_t(length));
    }
};

// The options the readers parse their parts with.
constexpr int kOptions = XML_PARSE_NONET | XML_PARSE_IGNORE_ENC;

bool parsePushed(Inflater& in) {
    xmlSAXHandler none{};
    none.initialized = XML_SAX2_MAGIC;
    const Parser parser(xmlCreatePushParserCtxt(&none, nullptr, nullptr, 0, nullptr),
                        &xmlFreeParserCtxt);
    xmlCtxtUseOptions(parser.get(), kOptions);
    std::string piece(kPiece, '\0');
    for (bool last = false; !last;) {
        const int size = in.read(piece.data(), piece.size());
        if (size < 0) return false;
        last = in.status == Z_STREAM_END;
        xmlParseChunk(parser.get(), piece.data(), size, last);
    }
    return parser->wellFormed;
}

bool parsePulled(Inflater& in) {
    xmlSAXHandler none{};
    none.initialized = XML_SAX2_MAGIC;
    const Parser parser(xmlCreateIOParserCtxt(&none, nullptr, &Inflater::pull, nullptr, &in,
                                              XML_CHAR_ENCODING_NONE),
                        &xmlFreeParserCtxt);
    xmlCtxtUseOptions(parser.get(), kOptions);
    xmlParseDocument(parser.get());
    return parser->wellFormed && in.status == Z_STREAM_END;
}

}  // namespace

int main(int argc, char** argv) {
    bool pull = false, sharedStrings = false;
    int arg = 1;
    for (; arg < argc - 1; ++arg) {
        if (std::strcmp(argv[arg], "--pull") == 0) {
            pull = true;
        } else if (std::strcmp(argv[arg], "--shared-strings") == 0) {
            sharedStrings = true;
        } else {
            break;
        }
    }
    if (arg != argc - 1) return fail("usage: xml_parse_floor [--pull] [--shared-strings] BOOK");
    QFile file(QString::fromLocal8Bit(argv[arg]));
    if (!file.open(QIODevice::ReadOnly)) return fail("the book does not open");
    const QByteArray book = file.readAll();
    const ZipArchive zip(std::string_view(book.constData(), std::size_t(book.size())));
    const ZipArchive::Entry* part = zip.find("xl/worksheets/sheet1.xml");
    if (!part) part = zip.find("content.xml");
    if (!part || part->method != Z_DEFLATED) return fail("no deflated sheet part");
    const ZipArchive::Entry* strings = zip.find("xl/sharedStrings.xml");

    xmlInitParser();
    for (const ZipArchive::Entry* entry : {strings, part}) {
        if (!entry || (entry == strings && !sharedStrings)) continue;
        if (entry->method != Z_DEFLATED) return fail("a part is not deflated");
        Inflater in(zip, *entry);
        if (!(pull ? parsePulled(in) : parsePushed(in)))
            return fail("a part does not inflate or is not well-formed XML");
        std::printf("%s %zu\n", entry->name.c_str(), in.total);
    }
    return 0;
}
