// Reads OLE2 compound files, the container of legacy .xls workbooks: directory, sectors, streams.
#include "workbook/ole2/CompoundFile.h"

#include <algorithm>

#include "workbook/LittleEndian.h"
#include "workbook/WorkbookError.h"

namespace korslenta {

namespace {

// Takes apart an OLE2 container held in memory and hands out its named streams as byte strings.
// The constructor's steps build on each other: the sector size is needed to load the allocation
// table into fat_, fat_ to follow the directory's chain, and the first directory entry to gather
// the mini stream. After that nothing changes: stream() looks a name up in entries_ and follows
// its chain through miniFat_ or fat_, depending on its size. file_ is only a view, so the caller's
// bytes must outlive the object. Damage is reported through broken(), which does not return.
constexpr std::uint32_t kLastRegularSector = 0xFFFFFFFA;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFree = 0xFFFFFFFF;

// The header: the file's first 512 bytes, its fields at these offsets.
constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kSectorShiftAt = 30;       // 2 bytes: 9 (512-byte sectors) or 12
constexpr std::size_t kTableSectorCountAt = 44;  // sectors of the allocation table
constexpr std::size_t kFirstDirectorySectorAt = 48;
constexpr std::size_t kMiniCutoffAt = 56;  // streams below this size live in mini sectors
constexpr std::size_t kFirstMiniTableSectorAt = 60;
constexpr std::size_t kFirstTableListSectorAt = 68;  // lists of further table sectors
constexpr std::size_t kHeaderTableListAt = 76;       // the first table sectors
constexpr std::size_t kHeaderTableListSize = 109;

// A directory entry: 128 bytes, its fields at these offsets.
constexpr std::size_t kEntrySize = 128;
constexpr std::size_t kNameField = 64;     // the name in UTF-16, its closing zero counted
constexpr std::size_t kNameLengthAt = 64;  // 2 bytes: the name's length in bytes
constexpr std::size_t kTypeAt = 66;
constexpr std::size_t kStartSectorAt = 116;
constexpr std::size_t kStreamSizeAt = 120;

constexpr std::size_t kMiniSector = 64;
constexpr int kStreamEntry = 2;
constexpr int kRootEntry = 5;

// Turns a read past the end into an error, so callers can pass offsets taken from the file without
// a bounds check of their own.
std::uint64_t littleEndian(std::string_view bytes, std::size_t at, int width) {
    const std::optional<std::uint64_t> value = littleEndianAt(bytes, at, width);
    if (!value) broken("поле составного файла за его концом");
    return *value;
}
std::uint32_t u32(std::string_view bytes, std::size_t at) {
    return std::uint32_t(littleEndian(bytes, at, 4));
}

char16_t lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

}  // namespace

// The header fills the place of one sector, hence the + 1: with 512-byte sectors, sector 0 starts
// at 512 and sector 3 at 2048. The sum is made in 64 bits, where a 32-bit sector number cannot
// overflow it. The whole sector must lie in the file, since callers read it to its end.
std::size_t CompoundFile::sectorStart(std::uint32_t sector) const {
    if (sector > kLastRegularSector) broken("цепочка секторов ведёт в никуда");
    const std::uint64_t at = (std::uint64_t(sector) + 1) * sectorSize_;
    if (at + sectorSize_ > file_.size()) broken("сектор за концом файла");
    return std::size_t(at);
}

// `needed` must not exceed sectorSize_. substr cuts the view at the end of the file, so it may be
// shorter than a sector but holds at least `needed` bytes: in a file of 2100 bytes, 512-byte
// sector 3 gives 52.
std::string_view CompoundFile::sectorData(std::uint32_t sector, std::size_t needed) const {
    if (sector > kLastRegularSector) broken("цепочка секторов ведёт в никуда");
    const std::uint64_t at = (std::uint64_t(sector) + 1) * sectorSize_;
    if (at + needed > file_.size()) broken("сектор за концом файла");
    return file_.substr(std::size_t(at), sectorSize_);
}

std::vector<std::uint32_t> CompoundFile::chain(const std::vector<std::uint32_t>& table,
                                               std::uint32_t start) const {
    std::vector<std::uint32_t> sectors;
    for (std::uint32_t s = start; s != kEndOfChain;) {
        // The first test also stops the special markers, which are far above a real table's size.
        // The second catches loops: a chain without repeats visits an entry at most once, so one
        // that already has table.size() sectors and still goes on must be circling.
        if (s >= table.size() || sectors.size() >= table.size())
            broken("цепочка секторов выходит за таблицу или зацикливается");
        sectors.push_back(s);
        s = table[s];
    }
    return sectors;
}

CompoundFile::CompoundFile(std::string_view file) : file_(file) {
    readSectorSize();
    readAllocationTable();
    readDirectory();
    readMiniStream();
}

void CompoundFile::readSectorSize() {
    if (file_.size() < kHeaderSize) broken("составной файл короче заголовка");
    const unsigned shift = unsigned(littleEndian(file_, kSectorShiftAt, 2));
    // 9 gives 512 and 12 gives 4096. Both are multiples of the 128-byte directory entry and of the
    // 4-byte table entry, which the loops over a sector rely on.
    if (shift != 9 && shift != 12) broken("неизвестный размер сектора");
    sectorSize_ = std::size_t(1) << shift;
}

std::vector<std::uint32_t> CompoundFile::sectorEntries(std::uint32_t sector) const {
    const std::size_t at = sectorStart(sector);
    std::vector<std::uint32_t> entries;
    entries.reserve(sectorSize_ / 4);
    for (std::size_t i = 0; i < sectorSize_ / 4; ++i) entries.push_back(u32(file_, at + 4 * i));
    return entries;
}

void CompoundFile::readAllocationTable() {
    // The table's own sectors: the first ones listed in the header, more in a chain of lists
    // whose last entry names the next list.
    const std::size_t maxSectors = file_.size() / sectorSize_ + 1;
    const std::uint32_t count = u32(file_, kTableSectorCountAt);
    // The count comes from the file, so it is held to the number of sectors the file has room for
    // before it drives the loops below.
    if (count > maxSectors) broken("таблица размещения больше файла");
    std::vector<std::uint32_t> tableSectors;
    // The 109 slots of 4 bytes from offset 76 end exactly at 512, the end of the header.
    for (std::size_t i = 0; i < kHeaderTableListSize && tableSectors.size() < count; ++i)
        tableSectors.push_back(u32(file_, kHeaderTableListAt + 4 * i));
    // Each list adds at least one sector while the count is not reached, so even lists that point
    // back at each other come to an end.
    for (std::uint32_t next = u32(file_, kFirstTableListSectorAt);
         next != kEndOfChain && next != kFree && tableSectors.size() < count;) {
        const std::vector<std::uint32_t> list = sectorEntries(next);
        // The last entry is left out because it is the link to the next list, not a table sector.
        for (std::size_t i = 0; i + 1 < list.size() && tableSectors.size() < count; ++i)
            tableSectors.push_back(list[i]);
        next = list.back();
    }
    // The order matters: an entry's index in fat_ is the number of the sector it describes. With
    // 512-byte sectors the first table sector covers sectors 0 to 127, the second 128 to 255.
    for (const std::uint32_t sector : tableSectors) {
        const std::vector<std::uint32_t> entries = sectorEntries(sector);
        fat_.insert(fat_.end(), entries.begin(), entries.end());
    }
}

void CompoundFile::readDirectory() {
    for (const std::uint32_t sector : chain(fat_, u32(file_, kFirstDirectorySectorAt))) {
        const std::size_t at = sectorStart(sector);
        // sectorStart() has checked that the whole sector is in the file, so readEntry() may index
        // its bytes directly.
        for (std::size_t e = at; e < at + sectorSize_; e += kEntrySize)
            entries_.push_back(readEntry(e));
    }
    // readMiniStream() takes entries_.front() as the root without checking again.
    if (entries_.empty() || entries_.front().type != kRootEntry) broken("нет корневого элемента");
}

CompoundFile::Entry CompoundFile::readEntry(std::size_t at) const {
    const std::size_t nameBytes = std::size_t(littleEndian(file_, at + kNameLengthAt, 2));
    if (nameBytes > kNameField || nameBytes % 2 != 0)
        broken("элемент каталога с именем длиннее своего поля");
    Entry entry;
    // Stops before the last unit, the closing zero: a length of 10 bytes gives 4 characters, and
    // lengths of 2 and 0 give an empty name.
    for (std::size_t i = 0; i + 2 < nameBytes; i += 2)
        entry.name.push_back(char16_t(littleEndian(file_, at + i, 2)));
    entry.type = int(static_cast<unsigned char>(file_[at + kTypeAt]));
    entry.start = u32(file_, at + kStartSectorAt);
    entry.size = littleEndian(file_, at + kStreamSizeAt, 8);
    // Version 3 files keep only 32 bits of the size; the upper half may hold noise.
    if (sectorSize_ == 512) entry.size &= 0xFFFFFFFF;
    return entry;
}

void CompoundFile::readMiniStream() {
    // Small streams live in 64-byte sectors inside the root entry's stream.
    miniCutoff_ = u32(file_, kMiniCutoffAt);
    const std::uint32_t firstMiniTableSector = u32(file_, kFirstMiniTableSectorAt);
    // Without a mini table miniFat_ stays empty, and a non-empty stream below the cutoff then
    // fails in stream().
    if (firstMiniTableSector != kEndOfChain) {
        for (const std::uint32_t sector : chain(fat_, firstMiniTableSector)) {
            const std::vector<std::uint32_t> entries = sectorEntries(sector);
            miniFat_.insert(miniFat_.end(), entries.begin(), entries.end());
        }
    }
    const Entry& root = entries_.front();
    if (!miniFat_.empty() && root.start != kEndOfChain) {
        for (const std::uint32_t sector : chain(fat_, root.start)) {
            // The chain may be longer than the root's size. Stopping here also keeps the unsigned
            // subtraction below from wrapping.
            if (miniStream_.size() >= root.size) break;
            miniStream_.append(sectorData(
                sector,
                std::size_t(std::min<std::uint64_t>(sectorSize_, root.size - miniStream_.size()))));
        }
        // Whole sectors were appended, so the tail goes: a root size of 1000 takes two 512-byte
        // sectors, 1024 bytes, cut to 1000.
        if (miniStream_.size() > root.size) miniStream_.resize(std::size_t(root.size));
    }
}

// Goes through the entries in directory order and returns the first stream that matches; storages
// and the root are passed over. The pointer leads into entries_, which stays unchanged after
// construction.
const CompoundFile::Entry* CompoundFile::find(std::u16string_view name) const {
    for (const Entry& entry : entries_) {
        // The lengths are compared first because std::equal below gets no end for the entry's
        // name.
        if (entry.type != kStreamEntry || entry.name.size() != name.size()) continue;
        if (std::equal(name.begin(), name.end(), entry.name.begin(),
                       [](char16_t a, char16_t b) { return lower(a) == lower(b); }))
            return &entry;
    }
    return nullptr;
}

bool CompoundFile::contains(std::u16string_view name) const {
    return find(name) != nullptr;
}

std::string CompoundFile::stream(std::u16string_view name) const {
    const Entry* entry = find(name);
    if (!entry) broken("нет нужного потока");
    std::string content;
    // An empty stream has no sectors to follow, so its start field is not looked at.
    if (entry->size == 0) return content;
    // The size alone decides which table entry->start belongs to: the same number means a 64-byte
    // piece of miniStream_ here and a full sector of the file in the other branch.
    if (entry->size < miniCutoff_) {
        for (const std::uint32_t sector : chain(miniFat_, entry->start)) {
            const std::uint64_t at = std::uint64_t(sector) * kMiniSector;
            if (at + kMiniSector > miniStream_.size()) broken("малый сектор за концом потока");
            content.append(miniStream_, std::size_t(at), kMiniSector);
            if (content.size() >= entry->size) break;
        }
    } else {
        for (const std::uint32_t sector : chain(fat_, entry->start)) {
            content.append(sectorData(sector, std::size_t(std::min<std::uint64_t>(
                                                  sectorSize_, entry->size - content.size()))));
            if (content.size() >= entry->size) break;
        }
    }
    // The chain ended before the declared size was reached; without this check resize() would fill
    // the gap with zero bytes.
    if (content.size() < entry->size) broken("поток короче, чем заявлено");
    // Drops the unused end of the last sector: a stream of 100 bytes comes from two mini sectors,
    // 128 bytes, and is cut to 100.
    content.resize(std::size_t(entry->size));
    return content;
}

}  // namespace korslenta
