// Writes zip packages: the container of the .xlsx the export makes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct libdeflate_compressor;

namespace korslenta {

// A zip package built in memory, entry by entry, for a workbook written in one piece.
//
// Invariants: entries are deflated (or stored, when deflating does not make them smaller) as
// they are added, so bytes() always holds complete local entries; the package and each entry
// stay below 4 GiB and 65535 entries, so no ZIP64 record is ever written (older spreadsheet
// programs refuse them) -- add() throws std::length_error before going past that.
class ZipPackage {
public:
    ZipPackage();
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    void add(std::string_view name, std::string_view content);
    // The central directory and its end record close the package; the whole file is returned.
    std::string finish();

private:
    struct Entry {
        std::string name;
        std::uint32_t crc = 0;
        std::uint32_t packedSize = 0;
        std::uint32_t size = 0;
        std::uint32_t offset = 0;
        std::uint16_t method = 0;
    };

    void putSharedFields(const Entry& e);

    std::string bytes_;
    std::vector<Entry> entries_;
    libdeflate_compressor* compressor_;
};

}  // namespace korslenta
