// Writes zip packages: the container of the .xlsx the export makes.
#include "workbook/zip/ZipPackage.h"

#include <libdeflate.h>

#include <limits>
#include <memory>
#include <stdexcept>

namespace korslenta {

namespace {

constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
constexpr std::uint16_t kVersionNeeded = 20;  // 2.0: deflate
// Every entry is dated 1 January 1980, 00:00, the first day the format can name: a workbook's
// dates live in its document properties.
constexpr std::uint16_t kDosTime = 0;
constexpr std::uint16_t kDosDate = (1 << 5) | 1;
// libdeflate's fastest level still packs a worksheet tighter than zlib's fastest, and faster.
constexpr int kLevel = 1;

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

}  // namespace

ZipPackage::ZipPackage() : compressor_(libdeflate_alloc_compressor(kLevel)) {
    if (!compressor_) throw std::bad_alloc();
}

ZipPackage::~ZipPackage() {
    libdeflate_free_compressor(compressor_);
}

void ZipPackage::add(std::string_view name, std::string_view content) {
    if (entries_.size() >= 0xFFFF) throw std::length_error("слишком много частей для пакета zip");
    Entry entry;
    entry.name = std::string(name);
    entry.size = checked32(content.size());
    entry.offset = checked32(bytes_.size());
    entry.crc = static_cast<std::uint32_t>(libdeflate_crc32(0, content.data(), content.size()));

    // Left uninitialised: only the part the compressor writes is ever touched.
    const std::size_t bound = libdeflate_deflate_compress_bound(compressor_, content.size());
    const std::unique_ptr<char[]> packed(new char[bound]);
    // 0 means "did not fit", which the bound rules out, or an empty input: both are stored.
    const std::size_t packedSize = libdeflate_deflate_compress(compressor_, content.data(),
                                                               content.size(), packed.get(), bound);
    const bool deflated = packedSize > 0 && packedSize < content.size();
    const std::string_view data = deflated ? std::string_view(packed.get(), packedSize) : content;
    entry.method = deflated ? kDeflated : kStored;
    entry.packedSize = checked32(data.size());
    checked32(bytes_.size() + 30 + name.size() + data.size());

    put32(bytes_, 0x04034b50);
    putSharedFields(entry);
    bytes_.append(name);
    bytes_.append(data);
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
