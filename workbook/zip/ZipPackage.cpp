// Writes zip packages: the container of the .xlsx the export makes.
#include "workbook/zip/ZipPackage.h"

#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
#include <zlib.h>

#include <limits>
#include <stdexcept>

#include "core/SideBySide.h"

namespace korslenta {

namespace {

constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
constexpr std::uint16_t kVersionNeeded = 20;  // 2.0: deflate
// Every entry is dated 1 January 1980, 00:00, the first day the format can name: a workbook's
// dates live in its document properties.
constexpr std::uint16_t kDosTime = 0;
constexpr std::uint16_t kDosDate = (1 << 5) | 1;

void put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void put32(std::string& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

constexpr std::size_t kLimit = std::numeric_limits<std::uint32_t>::max();

std::uint32_t checked32(std::size_t n) {
    if (n >= kLimit) throw std::length_error("книга больше, чем вмещает пакет zip");
    return static_cast<std::uint32_t>(n);
}

// Room for the deflated form of `size` bytes: ISA-L's stateless deflate never writes more than
// the input in stored blocks with their headers.
std::size_t packedRoom(std::size_t size) {
    return size + size / 1024 + 1024;
}

}  // namespace

void ZipPackage::pack(Piece& piece, bool last) {
    const std::string& content = piece.content;
    piece.crc = static_cast<std::uint32_t>(libdeflate_crc32(0, content.data(), content.size()));
    if (piece.room < packedRoom(content.size())) {
        piece.room = packedRoom(content.size());
        piece.packed.reset(new char[piece.room]);
    }
    // Level 1 of ISA-L's deflate (which needs no buffer of its own): packs a worksheet as tight
    // as libdeflate's fastest level does, at twice its speed. A piece that is not the last ends
    // byte-aligned with the history reset, so the pieces joined are one stream.
    isal_zstream stream;
    isal_deflate_stateless_init(&stream);
    stream.level = 1;
    stream.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(content.data()));
    stream.avail_in = checked32(content.size());
    stream.next_out = reinterpret_cast<std::uint8_t*>(piece.packed.get());
    stream.avail_out = checked32(piece.room);
    stream.end_of_stream = last ? 1 : 0;
    stream.flush = last ? NO_FLUSH : FULL_FLUSH;
    const bool packed = isal_deflate_stateless(&stream) == COMP_OK;
    piece.packedSize = packed ? stream.total_out : 0;
}

void ZipPackage::add(std::string_view name, std::string_view content) {
    std::vector<Piece> pieces(1);
    pieces[0].content = std::string(content);
    pack(pieces[0], true);
    addEntry(name, pieces);
}

void ZipPackage::addInPieces(std::string_view name, int pieces, std::size_t pieceSize,
                             const MakePiece& make) {
    pieces = std::max(pieces, 1);
    std::vector<Piece> parts(static_cast<std::size_t>(pieces));
    for (Piece& part : parts) {
        part.content.reserve(pieceSize + pieceSize / 8);
        part.room = packedRoom(pieceSize + pieceSize / 8);
        part.packed.reset(new char[part.room]);
    }
    runSideBySide(pieces, [&](int n) {
        make(n, parts[std::size_t(n)].content);
        pack(parts[std::size_t(n)], n == pieces - 1);
    });
    addEntry(name, parts);
}

void ZipPackage::addEntry(std::string_view name, const std::vector<Piece>& pieces) {
    if (entries_.size() >= 0xFFFF) throw std::length_error("слишком много частей для пакета zip");
    Entry entry;
    entry.name = std::string(name);
    entry.offset = checked32(bytes_.size());
    std::size_t size = 0;
    std::size_t packedSize = 0;
    bool packed = true;
    for (const Piece& piece : pieces) {
        entry.crc = static_cast<std::uint32_t>(
            crc32_combine(entry.crc, piece.crc, static_cast<z_off_t>(piece.content.size())));
        size += piece.content.size();
        packedSize += piece.packedSize;
        packed = packed && piece.packedSize > 0;
    }
    entry.size = checked32(size);
    // An empty content, a piece that did not fit its room, or no gain: stored.
    const bool deflated = packed && size > 0 && packedSize < size;
    entry.method = deflated ? kDeflated : kStored;
    entry.packedSize = checked32(deflated ? packedSize : size);
    checked32(bytes_.size() + 30 + name.size() + entry.packedSize);

    put32(bytes_, 0x04034b50);
    putSharedFields(entry);
    bytes_.append(name);
    for (const Piece& piece : pieces)
        if (deflated)
            bytes_.append(piece.packed.get(), piece.packedSize);
        else
            bytes_.append(piece.content);
    entries_.push_back(std::move(entry));
}

// The fields a local header and its directory record share, from "version needed" to the
// extra field's length.
void ZipPackage::putSharedFields(const Entry& e) {
    put16(bytes_, kVersionNeeded);
    put16(bytes_, 0);  // flags: sizes are in the header, names are ASCII
    put16(bytes_, e.method);
    put16(bytes_, kDosTime);
    put16(bytes_, kDosDate);
    put32(bytes_, e.crc);
    put32(bytes_, e.packedSize);
    put32(bytes_, e.size);
    put16(bytes_, static_cast<std::uint16_t>(e.name.size()));
    put16(bytes_, 0);  // no extra field
}

std::string ZipPackage::finish() {
    const std::uint32_t directoryOffset = checked32(bytes_.size());
    for (const Entry& e : entries_) {
        put32(bytes_, 0x02014b50);
        put16(bytes_, kVersionNeeded);  // made by: MS-DOS attributes, version 2.0
        putSharedFields(e);
        put16(bytes_, 0);  // comment
        put16(bytes_, 0);  // disk
        put16(bytes_, 0);  // internal attributes
        put32(bytes_, 0);  // external attributes
        put32(bytes_, e.offset);
        bytes_.append(e.name);
    }
    const std::uint32_t directorySize = checked32(bytes_.size() - directoryOffset);
    put32(bytes_, 0x06054b50);
    put16(bytes_, 0);
    put16(bytes_, 0);
    put16(bytes_, static_cast<std::uint16_t>(entries_.size()));
    put16(bytes_, static_cast<std::uint16_t>(entries_.size()));
    put32(bytes_, directorySize);
    put32(bytes_, directoryOffset);
    put16(bytes_, 0);  // no comment
    checked32(bytes_.size());
    entries_.clear();
    return std::move(bytes_);
}

}  // namespace korslenta
