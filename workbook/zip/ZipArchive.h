// Reads zip packages (.xlsx, .xlsm, .ods): the central directory and each entry, inflated as a
// stream.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korslenta {

// A zip package held in memory, read through its central directory. Every offset and size the
// package states is checked against the bytes it really has before it is used; entries are
// inflated as a stream (zlib), so an entry never needs room for the size it claims.
//
// Throws WorkbookError: Damaged for a directory that cannot be walked or an entry whose
// content does not match its directory record (size, CRC), NotAWorkbook for an encrypted
// entry, TooLarge for an entry that, beyond its first kInflationAllowance bytes, has inflated
// more than kMaxInflation times the packed bytes it consumed: no worksheet is that repetitive
// (a sheet's XML packs 10 to 50 times), a zip bomb is (about 1000 times), and it stops after a
// few megabytes. The sizes an entry claims bound nothing but the final check.
class ZipArchive {
public:
    static constexpr std::uint64_t kMaxInflation = 200;
    static constexpr std::uint64_t kInflationAllowance = 4u << 20;

    struct Entry {
        std::string name;
        std::uint64_t packedSize = 0;
        std::uint64_t size = 0;
        std::uint64_t dataOffset = 0;
        std::uint32_t crc = 0;
        std::uint16_t method = 0;
    };

    // Streams one entry's content.
    class Reader {
    public:
        Reader(std::string_view package, const Entry& entry);
        ~Reader();
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;

        // Fills up to capacity bytes; returns how many, 0 at the end of the entry.
        std::size_t read(char* out, std::size_t capacity);

    private:
        struct Inflater;
        const Entry& entry_;
        std::string_view packed_;
        std::unique_ptr<Inflater> inflater_;
        std::uint64_t produced_ = 0;
        std::uint32_t crc_ = 0;
        bool done_ = false;
    };

    explicit ZipArchive(std::string_view package);

    // Part names compare without regard to ASCII case, as package part names do.
    const Entry* find(std::string_view name) const;
    // The whole content of a small part (a relationship list, the mimetype).
    std::string read(const Entry& entry) const;
    std::string_view package() const { return package_; }

private:
    std::string_view package_;
    std::vector<Entry> entries_;
};

// Whether bytes open like a zip package (a local entry header).
bool looksLikeZip(std::string_view bytes);

}  // namespace korslenta
