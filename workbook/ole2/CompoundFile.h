// Reads OLE2 compound files, the container of legacy .xls workbooks: directory, sectors, streams.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korslenta {

// An OLE2 compound file (the container of a legacy .xls) held in memory: its directory and the
// streams in it, big and small sectors alike. Every sector number, chain and size is checked
// against the file before it is followed (a stream's last sector need hold only the bytes the
// stream uses); a chain that loops or leaves the file, and a
// directory entry whose name length goes beyond its 64-byte field, throw WorkbookError
// (Damaged).
class CompoundFile {
public:
    explicit CompoundFile(std::string_view file);

    bool contains(std::u16string_view name) const;
    // The stream's content; throws WorkbookError when there is no such stream. Names compare
    // without regard to ASCII case.
    std::string stream(std::u16string_view name) const;

private:
    struct Entry {
        std::u16string name;
        int type = 0;
        std::uint32_t start = 0;
        std::uint64_t size = 0;
    };

    // The constructor's steps, in order.
    void readSectorSize();
    void readAllocationTable();
    void readDirectory();
    void readMiniStream();

    Entry readEntry(std::size_t at) const;
    // The 32-bit entries of a whole sector (of the allocation table, its lists, the mini table).
    std::vector<std::uint32_t> sectorEntries(std::uint32_t sector) const;
    std::size_t sectorStart(std::uint32_t sector) const;
    // A stream's sector, of which only the first `needed` bytes must lie in the file: writers
    // leave off the unused end of a file's last sector, and readers take such files.
    std::string_view sectorData(std::uint32_t sector, std::size_t needed) const;
    std::vector<std::uint32_t> chain(const std::vector<std::uint32_t>& table,
                                     std::uint32_t start) const;
    const Entry* find(std::u16string_view name) const;

    std::string_view file_;
    std::size_t sectorSize_ = 512;
    std::uint32_t miniCutoff_ = 4096;
    std::vector<std::uint32_t> fat_;
    std::vector<std::uint32_t> miniFat_;
    std::vector<Entry> entries_;
    std::string miniStream_;
};

}  // namespace korslenta
