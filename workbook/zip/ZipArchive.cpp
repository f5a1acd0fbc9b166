// Reads zip packages (.xlsx, .xlsm, .ods): the central directory and each entry, inflated as a
// stream.
#include "workbook/zip/ZipArchive.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <limits>

#include "workbook/LittleEndian.h"
#include "workbook/WorkbookError.h"

namespace korslenta {

namespace {

// Opening a package finds the end record by searching backwards from the tail, takes the
// directory's place from it and walks the records once, settling where each entry's packed bytes
// lie. Every stated offset and length is compared with the bytes present before it is followed, so
// later code can slice without asking again. Content is inflated only when a Reader is made for an
// entry, and its size and checksum are settled only once that Reader reaches the end. The archive
// and its Readers hold views of the package, not copies, so its bytes must outlive them.
constexpr std::uint32_t kEndOfDirectory = 0x06054b50;
constexpr std::uint32_t kZip64EndLocator = 0x07064b50;
constexpr std::uint32_t kZip64End = 0x06064b50;
constexpr std::uint32_t kDirectoryRecord = 0x02014b50;
// Fields are read little-endian, so 0x04034b50 stands in the package as the bytes 50 4B 03 04, the
// same four looksLikeZip() compares.
constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;

// Little-endian fields at checked offsets of the package.
class Bytes {
public:
    explicit Bytes(std::string_view data) : data_(data) {}
    std::uint64_t get(std::uint64_t at, int width) const {
        const std::optional<std::uint64_t> value = littleEndianAt(data_, at, width);
        if (!value) broken("запись архива выходит за конец файла");
        return *value;
    }
    std::uint16_t u16(std::uint64_t at) const { return std::uint16_t(get(at, 2)); }
    std::uint32_t u32(std::uint64_t at) const { return std::uint32_t(get(at, 4)); }
    std::uint64_t u64(std::uint64_t at) const { return get(at, 8); }
    std::string_view slice(std::uint64_t at, std::uint64_t size) const {
        // The order matters: once at is known to lie within the data, the subtraction cannot wrap,
        // whereas at + size could overflow with 64-bit values.
        if (at > data_.size() || data_.size() - at < size)
            broken("запись архива выходит за конец файла");
        return data_.substr(size_t(at), size_t(size));
    }
    std::uint64_t size() const { return data_.size(); }

private:
    std::string_view data_;
};

// Only A to Z are folded and other bytes must match exactly, so the result depends on no locale
// and UTF-8 names are left alone. The sizes are compared first because std::equal takes its length
// from a alone.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

struct Directory {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t count = 0;
};

Directory findDirectory(const Bytes& bytes) {
    // The end record sits at the very end, followed only by a comment of up to 65535 bytes.
    const std::uint64_t size = bytes.size();
    if (size < 22) broken("нет оглавления архива");
    // The earliest place the record can start, given the longest comment. For 100000 bytes that is
    // 100000 - 22 - 65535 = 34443; a package of 65557 bytes or fewer is searched from its start.
    const std::uint64_t lowest = size > 22 + 0xFFFF ? size - 22 - 0xFFFF : 0;
    for (std::uint64_t at = size - 22;; --at) {
        // The signature may also turn up by chance inside a comment, so a match counts only if the
        // comment length it states fits in what remains.
        if (bytes.u32(at) == kEndOfDirectory && at + 22 + bytes.u16(at + 20) <= size) {
            Directory d{bytes.u32(at + 16), bytes.u32(at + 12), bytes.u16(at + 10)};
            // A field filled with ones says that the real value is in the ZIP64 record. With no
            // locator in the 20 bytes before the end record, the values are taken as they stand.
            const bool zip64 = d.offset == 0xFFFFFFFF || d.size == 0xFFFFFFFF || d.count == 0xFFFF;
            if (zip64 && at >= 20 && bytes.u32(at - 20) == kZip64EndLocator) {
                const std::uint64_t record = bytes.u64(at - 20 + 8);
                if (bytes.u32(record) != kZip64End) broken("нет оглавления архива ZIP64");
                d = Directory{bytes.u64(record + 48), bytes.u64(record + 40),
                              bytes.u64(record + 32)};
            }
            return d;
        }
        // Tested before the decrement: at is unsigned and would wrap round below zero when lowest
        // is 0.
        if (at == lowest) break;
    }
    broken("нет оглавления архива");
}

// Sizes and offset that do not fit 32 bits are in the record's ZIP64 extra field, in this order,
// each only when its 32-bit field reads 0xFFFFFFFF.
void applyZip64(const Bytes& bytes, std::uint64_t extra, std::uint64_t extraEnd,
                std::uint64_t& size, std::uint64_t& packedSize, std::uint64_t& offset) {
    // Each extra field is a 2-byte id and a 2-byte length, then its data. Unknown ids are stepped
    // over by their length.
    while (extra + 4 <= extraEnd) {
        const std::uint16_t id = bytes.u16(extra);
        const std::uint16_t length = bytes.u16(extra + 2);
        std::uint64_t at = extra + 4;
        const std::uint64_t end = at + length;
        if (end > extraEnd) broken("испорчено поле записи архива");
        if (id == 0x0001) {
            for (std::uint64_t* field : {&size, &packedSize, &offset}) {
                // A value that fitted 32 bits takes no room here. With size and offset at
                // 0xFFFFFFFF but packedSize 1200, size is read from the first 8 bytes and offset
                // from the next 8.
                if (*field != 0xFFFFFFFF) continue;
                if (at + 8 > end) broken("испорчено поле ZIP64 записи архива");
                *field = bytes.u64(at);
                at += 8;
            }
        }
        extra = end;
    }
}

}  // namespace

bool looksLikeZip(std::string_view bytes) {
    return bytes.size() >= 4 && bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4);
}

ZipArchive::ZipArchive(std::string_view package) : package_(package) {
    const Bytes bytes(package);
    const Directory directory = findDirectory(bytes);
    if (directory.offset > bytes.size() || directory.size > bytes.size() - directory.offset)
        broken("оглавление архива выходит за конец файла");
    // A directory record takes at least 46 bytes: the count cannot claim more than fit.
    if (directory.count > directory.size / 46) broken("оглавление архива короче, чем заявлено");
    // The check above keeps this reservation in proportion to the package: a directory of 4600
    // bytes can announce at most 100 entries.
    entries_.reserve(size_t(directory.count));
    std::uint64_t at = directory.offset;
    const std::uint64_t end = directory.offset + directory.size;
    for (std::uint64_t i = 0; i < directory.count; ++i) {
        if (at + 46 > end || bytes.u32(at) != kDirectoryRecord)
            broken("испорчено оглавление архива");
        const std::uint16_t flags = bytes.u16(at + 8);
        Entry entry;
        entry.method = bytes.u16(at + 10);
        entry.crc = bytes.u32(at + 16);
        entry.packedSize = bytes.u32(at + 20);
        entry.size = bytes.u32(at + 24);
        const std::uint16_t nameLength = bytes.u16(at + 28);
        const std::uint16_t extraLength = bytes.u16(at + 30);
        const std::uint16_t commentLength = bytes.u16(at + 32);
        // Held in 64 bits, so that applyZip64() can replace it with an offset beyond 4 GB.
        std::uint64_t header = bytes.u32(at + 42);
        const std::uint64_t recordEnd = at + 46 + nameLength + extraLength + commentLength;
        if (recordEnd > end) broken("испорчено оглавление архива");
        entry.name = std::string(bytes.slice(at + 46, nameLength));
        applyZip64(bytes, at + 46 + nameLength, at + 46 + nameLength + extraLength, entry.size,
                   entry.packedSize, header);
        at = recordEnd;
        if (flags & 0x0001) throw WorkbookError::notAWorkbook(QStringLiteral("архив зашифрован"));
        if (bytes.u32(header) != kLocalHeader) broken("запись архива не на своём месте");
        // The name and extra lengths come from the local header, as its extra field may differ in
        // length from the directory's. A header at 1000 with a 24-byte name and no extra field
        // puts the data at 1054.
        entry.dataOffset = header + 30 + bytes.u16(header + 26) + bytes.u16(header + 28);
        if (entry.dataOffset > bytes.size() || entry.packedSize > bytes.size() - entry.dataOffset)
            broken("сжатые данные части выходят за конец файла");
        entries_.push_back(std::move(entry));
    }
    // Readers differ on which of two parts of one name they take (the first, the last): such a
    // package has no one meaning.
    std::vector<std::pair<std::string, const Entry*>> names;
    names.reserve(entries_.size());
    for (const Entry& entry : entries_) {
        std::string name = entry.name;
        for (char& c : name)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        names.emplace_back(std::move(name), &entry);
    }
    // Folded names bring "A.xml" and "a.xml" side by side. Equal names are then ordered by
    // address, which is directory order, so the later of the two is reported. The pointers hold
    // because entries_ no longer grows.
    std::sort(names.begin(), names.end());
    const auto twice =
        std::adjacent_find(names.begin(), names.end(),
                           [](const auto& a, const auto& b) { return a.first == b.first; });
    if (twice != names.end()) {
        const std::string& name = (twice + 1)->second->name;
        throw WorkbookError::damaged(
            QStringLiteral("часть %1 повторяется")
                .arg(QString::fromUtf8(name.data(), qsizetype(name.size()))));
    }
}

// The pointer leads into entries_ and lives as long as this archive; null means there is no such
// part. At most one entry can match, since the constructor refuses names equal under the same
// folding.
const ZipArchive::Entry* ZipArchive::find(std::string_view name) const {
    for (const Entry& entry : entries_)
        if (sameName(entry.name, name)) return &entry;
    return nullptr;
}

std::string ZipArchive::read(const Entry& entry) const {
    Reader reader(package_, entry);
    std::string content;
    char buffer[16384];
    while (const std::size_t n = reader.read(buffer, sizeof buffer)) content.append(buffer, n);
    return content;
}

struct ZipArchive::Reader::Inflater {
    z_stream stream{};
    Inflater() {
        // Negative window bits select raw deflate, without the zlib header and trailer, which is
        // how zip stores it.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
    }
    ~Inflater() { inflateEnd(&stream); }
};

// The entry is kept by reference and must outlive the Reader.
ZipArchive::Reader::Reader(std::string_view package, const Entry& entry)
    : entry_(entry), packed_(package.substr(size_t(entry.dataOffset), size_t(entry.packedSize))) {
    if (entry.method == kDeflated) {
        inflater_ = std::make_unique<Inflater>();
    } else if (entry.method != kStored) {
        broken("часть архива сжата неизвестным способом");
    }
}

ZipArchive::Reader::~Reader() = default;

std::size_t ZipArchive::Reader::read(char* out, std::size_t capacity) {
    if (done_ || capacity == 0) return 0;
    std::size_t n = 0;
    if (!inflater_) {
        // For a stored entry, produced_ is also the position in the packed bytes.
        n = std::min<std::size_t>(capacity, packed_.size() - size_t(produced_));
        std::copy_n(packed_.data() + produced_, n, out);
        done_ = produced_ + n == packed_.size();
    } else {
        z_stream& z = inflater_->stream;
        z.next_out = reinterpret_cast<Bytef*>(out);
        z.avail_out = uInt(std::min<std::size_t>(capacity, std::numeric_limits<uInt>::max()));
        while (z.avail_out > 0 && !done_) {
            if (z.avail_in == 0) {
                // Input is renewed only when used up, so total_in is exactly the offset of the
                // next byte to feed. Feeding at most 1 GB at a time keeps the count within zlib's
                // 32-bit avail_in.
                const std::size_t fed = size_t(z.total_in);
                const std::size_t rest = packed_.size() - fed;
                z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed_.data() + fed));
                z.avail_in = uInt(std::min<std::size_t>(rest, 1u << 30));
            }
            const uInt before = z.avail_out;
            const int rc = inflate(&z, Z_NO_FLUSH);
            if (rc == Z_STREAM_END) {
                done_ = true;
            } else if (rc == Z_BUF_ERROR && z.avail_in == 0 && z.avail_out == before) {
                // No input is left and the call wrote nothing, yet the stream's end was not seen.
                // A buffer error after progress only sends the loop round again.
                broken("сжатые данные части обрываются");
            } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
                broken("сжатые данные части испорчены");
            }
        }
        n = capacity - z.avail_out;
    }
    produced_ += n;
    // libdeflate's CRC-32 uses the processor's carry-less multiply: several times zlib's speed.
    crc_ = libdeflate_crc32(crc_, out, n);
    // Measured against the packed bytes consumed so far, a bomb shows itself within its first
    // megabytes, long before its end.
    const std::uint64_t consumed = inflater_ ? inflater_->stream.total_in : produced_;
    // With 5000000 bytes produced the allowance is passed, and 5000000 / 200 = 25000: the entry is
    // refused if fewer packed bytes were consumed. Stored entries consume what they produce and
    // never trip this.
    if (produced_ > kInflationAllowance && produced_ / kMaxInflation > consumed)
        throw WorkbookError::tooLarge(
            QStringLiteral("часть %1 распаковывается более чем в %2 раз (похоже на zip-бомбу)")
                .arg(QString::fromStdString(entry_.name))
                .arg(kMaxInflation));
    if (produced_ > entry_.size) broken("часть архива длиннее, чем заявлено");
#ifndef KORSLENTA_FUZZ_IGNORES_CHECKSUMS
    // Runs only in the call that reaches the end. If the last inflated byte just fills the buffer,
    // that may be the following call, which returns 0, so a caller must read until 0 before
    // relying on the content.
    if (done_ && (produced_ != entry_.size || crc_ != entry_.crc))
        broken("часть архива не сходится с контрольной суммой");
#endif
    return n;
}

}  // namespace korslenta
