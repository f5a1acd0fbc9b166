#include "workbook/ZipClaims.h"

#include <algorithm>
#include <stdexcept>

namespace korslenta {

namespace {

constexpr std::uint32_t kEndOfDirectory = 0x06054b50;
constexpr std::uint32_t kZip64Locator = 0x07064b50;
constexpr std::uint32_t kZip64End = 0x06064b50;
constexpr std::uint32_t kDirectoryEntry = 0x02014b50;
constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kStoredIn64 = 0xFFFFFFFF;

[[noreturn]] void refuse(const char* why) {
    throw std::runtime_error(std::string("zip package: ") + why);
}

class Bytes {
public:
    explicit Bytes(std::string_view data) : data_(data) {}
    std::uint64_t size() const { return data_.size(); }

    std::uint64_t get(std::uint64_t at, int width) const {
        if (at > data_.size() || std::uint64_t(width) > data_.size() - at)
            refuse("a record runs past the end");
        std::uint64_t value = 0;
        for (int i = width - 1; i >= 0; --i)
            value = value << 8 | static_cast<unsigned char>(data_[at + i]);
        return value;
    }
    std::uint32_t u32(std::uint64_t at) const { return std::uint32_t(get(at, 4)); }
    std::uint16_t u16(std::uint64_t at) const { return std::uint16_t(get(at, 2)); }
    std::uint64_t u64(std::uint64_t at) const { return get(at, 8); }

private:
    std::string_view data_;
};

// The unpacked size an entry claims: the 32-bit field, or its ZIP64 extra field when the 32-bit
// one says so. `extra`/`extraLength` locate the record's extra fields.
std::uint64_t claimedSize(const Bytes& bytes, std::uint32_t size32, std::uint64_t extra,
                          std::uint16_t extraLength) {
    if (size32 != kStoredIn64) return size32;
    for (std::uint64_t at = extra; at + 4 <= extra + extraLength;) {
        const std::uint16_t id = bytes.u16(at);
        const std::uint16_t length = bytes.u16(at + 2);
        // The ZIP64 field holds the unpacked size first.
        if (id == 0x0001 && length >= 8) return bytes.u64(at + 4);
        at += 4u + length;
    }
    return size32;
}

std::uint64_t directoryStart(const Bytes& bytes, std::uint64_t& entries) {
    if (bytes.size() < 22) refuse("too short");
    // The end record sits at the end, behind a comment of at most 65535 bytes.
    const std::uint64_t lowest = bytes.size() >= 22 + 65535 ? bytes.size() - 22 - 65535 : 0;
    for (std::uint64_t at = bytes.size() - 22;; --at) {
        if (bytes.u32(at) == kEndOfDirectory) {
            // Readers differ in which count they follow (this disk's or the total), so the
            // larger one is checked; a directory shorter than it is refused below.
            entries = std::max(bytes.u16(at + 8), bytes.u16(at + 10));
            std::uint64_t start = bytes.u32(at + 16);
            if (at >= 20 && bytes.u32(at - 20) == kZip64Locator) {
                const std::uint64_t end64 = bytes.u64(at - 20 + 8);
                if (bytes.u32(end64) != kZip64End) refuse("a broken ZIP64 end record");
                entries = bytes.u64(end64 + 32);
                start = bytes.u64(end64 + 48);
            }
            return start;
        }
        if (at == lowest) refuse("no end of central directory");
    }
}

}  // namespace

void checkZipClaims(std::string_view package) {
    const Bytes bytes(package);
    std::uint64_t entries = 0;
    std::uint64_t at = directoryStart(bytes, entries);
    std::uint64_t total = 0;
    for (std::uint64_t i = 0; i < entries; ++i) {
        if (bytes.u32(at) != kDirectoryEntry) refuse("a broken central directory");
        const std::uint16_t nameLength = bytes.u16(at + 28);
        const std::uint16_t extraLength = bytes.u16(at + 30);
        const std::uint16_t commentLength = bytes.u16(at + 32);
        std::uint64_t claim =
            claimedSize(bytes, bytes.u32(at + 24), at + 46 + nameLength, extraLength);
        // The readers also make room for the packed data as the package states its size.
        std::uint64_t packed = bytes.u32(at + 20);
        // An offset kept in the ZIP64 field (packages over 4 GiB) is not followed: the size
        // the directory claims is then the one checked.
        if (const std::uint64_t local = bytes.u32(at + 42); local != kStoredIn64) {
            if (bytes.u32(local) != kLocalHeader) refuse("an entry without its local header");
            const std::uint16_t localName = bytes.u16(local + 26);
            const std::uint16_t localExtra = bytes.u16(local + 28);
            claim = std::max(claim, claimedSize(bytes, bytes.u32(local + 22),
                                                local + 30 + localName, localExtra));
            packed = std::max<std::uint64_t>(packed, bytes.u32(local + 18));
        }
        if (packed != kStoredIn64 && packed > bytes.size())
            refuse("an entry claims more packed bytes than the package holds");
        if (claim > kMaxZipEntrySize) refuse("an entry claims more than a worksheet can be");
        total += claim;
        if (total > kMaxZipTotalSize) refuse("the entries claim more than a workbook can be");
        at += 46u + nameLength + extraLength + commentLength;
    }
}

}  // namespace korslenta
