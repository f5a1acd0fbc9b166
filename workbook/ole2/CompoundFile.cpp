// Reads OLE2 compound files, the container of legacy .xls workbooks: directory, sectors, streams.
#include "workbook/ole2/CompoundFile.h"

#include <algorithm>

#include "workbook/LittleEndian.h"
#include "workbook/WorkbookError.h"

namespace korslenta {

namespace {

constexpr std::uint32_t kLastRegularSector = 0xFFFFFFFA;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFree = 0xFFFFFFFF;
constexpr std::size_t kEntrySize = 128;
constexpr std::size_t kNameField = 64;
constexpr std::size_t kMiniSector = 64;
constexpr int kStreamEntry = 2;
constexpr int kRootEntry = 5;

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

std::size_t CompoundFile::sectorStart(std::uint32_t sector) const {
    if (sector > kLastRegularSector) broken("цепочка секторов ведёт в никуда");
    const std::uint64_t at = (std::uint64_t(sector) + 1) * sectorSize_;
    if (at + sectorSize_ > file_.size()) broken("сектор за концом файла");
    return std::size_t(at);
}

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
        if (s >= table.size() || sectors.size() >= table.size())
            broken("цепочка секторов выходит за таблицу или зацикливается");
        sectors.push_back(s);
        s = table[s];
    }
    return sectors;
}

CompoundFile::CompoundFile(std::string_view file) : file_(file) {
    if (file_.size() < 512) broken("составной файл короче заголовка");
    const unsigned shift = unsigned(littleEndian(file_, 30, 2));
    if (shift != 9 && shift != 12) broken("неизвестный размер сектора");
    sectorSize_ = std::size_t(1) << shift;
    const std::size_t perSector = sectorSize_ / 4;
    const std::size_t maxSectors = file_.size() / sectorSize_ + 1;

    // The allocation table's own sectors: 109 in the header, more in a chain of lists.
    std::vector<std::uint32_t> tableSectors;
    const std::uint32_t count = u32(file_, 44);
    if (count > maxSectors) broken("таблица размещения больше файла");
    for (std::size_t i = 0; i < 109 && tableSectors.size() < count; ++i)
        tableSectors.push_back(u32(file_, 76 + 4 * i));
    for (std::uint32_t next = u32(file_, 68);
         next != kEndOfChain && next != kFree && tableSectors.size() < count;) {
        const std::size_t at = sectorStart(next);
        for (std::size_t i = 0; i + 1 < perSector && tableSectors.size() < count; ++i)
            tableSectors.push_back(u32(file_, at + 4 * i));
        next = u32(file_, at + 4 * (perSector - 1));
    }
    for (const std::uint32_t sector : tableSectors) {
        const std::size_t at = sectorStart(sector);
        for (std::size_t i = 0; i < perSector; ++i) fat_.push_back(u32(file_, at + 4 * i));
    }

    for (const std::uint32_t sector : chain(fat_, u32(file_, 48))) {
        const std::size_t at = sectorStart(sector);
        for (std::size_t e = at; e < at + sectorSize_; e += kEntrySize) {
            const std::size_t nameBytes = std::size_t(littleEndian(file_, e + kNameField, 2));
            if (nameBytes > kNameField || nameBytes % 2 != 0)
                broken("элемент каталога с именем длиннее своего поля");
            Entry entry;
            for (std::size_t i = 0; i + 2 < nameBytes; i += 2)
                entry.name.push_back(char16_t(littleEndian(file_, e + i, 2)));
            entry.type = int(static_cast<unsigned char>(file_[e + 66]));
            entry.start = u32(file_, e + 116);
            entry.size = littleEndian(file_, e + 120, 8);
            // Version 3 files keep only 32 bits of the size; the upper half may hold noise.
            if (sectorSize_ == 512) entry.size &= 0xFFFFFFFF;
            entries_.push_back(std::move(entry));
        }
    }
    if (entries_.empty() || entries_.front().type != kRootEntry) broken("нет корневого элемента");
    miniCutoff_ = u32(file_, 56);

    // Small streams live in 64-byte sectors inside the root entry's stream.
    const std::vector<std::uint32_t> miniTableSectors =
        u32(file_, 60) == kEndOfChain ? std::vector<std::uint32_t>() : chain(fat_, u32(file_, 60));
    for (const std::uint32_t sector : miniTableSectors) {
        const std::size_t at = sectorStart(sector);
        for (std::size_t i = 0; i < perSector; ++i) miniFat_.push_back(u32(file_, at + 4 * i));
    }
    const Entry& root = entries_.front();
    if (!miniFat_.empty() && root.start != kEndOfChain) {
        for (const std::uint32_t sector : chain(fat_, root.start)) {
            if (miniStream_.size() >= root.size) break;
            miniStream_.append(sectorData(
                sector,
                std::size_t(std::min<std::uint64_t>(sectorSize_, root.size - miniStream_.size()))));
        }
        if (miniStream_.size() > root.size) miniStream_.resize(std::size_t(root.size));
    }
}

const CompoundFile::Entry* CompoundFile::find(std::u16string_view name) const {
    for (const Entry& entry : entries_) {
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
    if (entry->size == 0) return content;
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
    if (content.size() < entry->size) broken("поток короче, чем заявлено");
    content.resize(std::size_t(entry->size));
    return content;
}

}  // namespace korslenta
