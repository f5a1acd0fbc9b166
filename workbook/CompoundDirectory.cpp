/*
 * Walks the directory of a compound file and throws on the first entry whose stated name length
 * exceeds its field. Sectors checks the header and bounds every read, allocationTable gathers the
 * links from each sector to its successor, and checkCompoundDirectory follows those links from the
 * directory's first sector. The chains come from the file, so both walks are limited in length and
 * end on a loop.
 */
#include "workbook/CompoundDirectory.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace korslenta {

namespace {

constexpr std::uint32_t kLastRegularSector = 0xFFFFFFFA;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::size_t kEntrySize = 128;
constexpr std::size_t kNameField = 64;

[[noreturn]] void refuse(const char* why) {
    throw std::runtime_error(std::string("compound file: ") + why);
}

class Sectors {
public:
    explicit Sectors(std::string_view file) : file_(file) {
        // The fixed header fields read below end at byte 512 (76 + 4 * 109), so this covers them
        // all.
        if (file_.size() < 512) refuse("too short");
        const unsigned shift = u16(30);
        if (shift != 9 && shift != 12) refuse("an unknown sector size");
        size_ = std::size_t(1) << shift;
    }

    std::size_t size() const { return size_; }
    std::uint16_t u16(std::size_t at) const { return std::uint16_t(get(at, 2)); }
    std::uint32_t u32(std::size_t at) const { return std::uint32_t(get(at, 4)); }
    // Where sector n starts in the file (the header takes the first sector's room).
    std::size_t start(std::uint32_t sector) const {
        // Numbers above the limit are markers, not sectors; a chain's end must be recognised
        // before calling this.
        if (sector > kLastRegularSector) refuse("a chain leads nowhere");
        // Widened to 64 bits before the multiplication. With 512-byte sectors, sector 0 starts at
        // 512 and sector 3 at 2048.
        const std::uint64_t at = (std::uint64_t(sector) + 1) * size_;
        if (at + size_ > file_.size()) refuse("a sector past the end");
        return std::size_t(at);
    }

private:
    std::uint64_t get(std::size_t at, int width) const {
        if (at + std::size_t(width) > file_.size()) refuse("a field past the end");
        std::uint64_t value = 0;
        // Little-endian: starting at the highest byte, the bytes 09 00 give 9.
        for (int i = width - 1; i >= 0; --i)
            value = value << 8 | static_cast<unsigned char>(file_[at + i]);
        return value;
    }

    std::string_view file_;
    std::size_t size_ = 512;
};

std::vector<std::uint32_t> allocationTable(const Sectors& sectors, std::size_t fileSize) {
    const std::size_t perSector = sectors.size() / 4;
    // A file cannot hold more sectors than this, so a longer list must repeat some. It also keeps
    // the count stated in the file from driving the list's growth.
    const std::size_t maxSectors = fileSize / sectors.size() + 1;
    std::vector<std::uint32_t> tableSectors;
    const std::uint32_t count = sectors.u32(44);
    for (std::size_t i = 0; i < 109 && tableSectors.size() < count; ++i)
        tableSectors.push_back(sectors.u32(76 + 4 * i));
    // More table sectors are listed in a chain of their own, each ending with the next one's
    // number.
    for (std::uint32_t next = sectors.u32(68);
         next != kEndOfChain && tableSectors.size() < count;) {
        if (tableSectors.size() > maxSectors) refuse("a looping sector list");
        const std::size_t at = sectors.start(next);
        // The last number of the sector is left out because it links to the next list sector: 127
        // of 128 are used in a 512-byte sector.
        for (std::size_t i = 0; i + 1 < perSector && tableSectors.size() < count; ++i)
            tableSectors.push_back(sectors.u32(at + 4 * i));
        next = sectors.u32(at + 4 * (perSector - 1));
    }
    std::vector<std::uint32_t> table;
    for (const std::uint32_t sector : tableSectors) {
        const std::size_t at = sectors.start(sector);
        // Sectors are appended in list order, which makes table[n] the sector that follows n.
        for (std::size_t i = 0; i < perSector; ++i) table.push_back(sectors.u32(at + 4 * i));
    }
    return table;
}

}  // namespace

void checkCompoundDirectory(std::string_view file) {
    const Sectors sectors(file);
    const std::vector<std::uint32_t> table = allocationTable(sectors, file.size());
    std::size_t walked = 0;
    for (std::uint32_t sector = sectors.u32(48); sector != kEndOfChain;) {
        // A chain without repeats visits each table entry at most once, so more steps than entries
        // mean a loop.
        if (++walked > table.size()) refuse("a looping directory");
        const std::size_t at = sectors.start(sector);
        // Both accepted sector sizes are multiples of 128, so no entry straddles two sectors: 512
        // bytes hold 4, 4096 hold 32.
        for (std::size_t entry = at; entry < at + sectors.size(); entry += kEntrySize)
            if (sectors.u16(entry + kNameField) > kNameField)
                refuse("a directory entry with an overlong name");
        if (sector >= table.size()) refuse("a directory sector outside the allocation table");
        sector = table[sector];
    }
}

}  // namespace korslenta
