// Reads the records of a BIFF8 workbook stream and the fields inside them.
#include "workbook/xls/BiffRecords.h"

#include <cstring>

#include "workbook/LittleEndian.h"
#include "workbook/WorkbookError.h"

namespace korslenta {

namespace {

// Cuts a workbook stream into records and decodes little-endian fields from them.
// BiffRecords::next gathers a record with the Continue records behind it as views, so the stream's
// bytes must outlive them; BiffReader then treats those views as one run of pieces with a cursor,
// piece_ and at_. Numbers cross from piece to piece through byte(), while unicodeString crosses by
// itself, because a continued string repeats its width flag there. Data that ends too early goes
// to broken().
std::uint16_t u16At(std::string_view s, std::size_t at) {
    const std::optional<std::uint64_t> value = littleEndianAt(s, at, 2);
    if (!value) broken("запись BIFF выходит за конец потока");
    return std::uint16_t(*value);
}

}  // namespace

// A start exactly at the end is allowed and makes next() return false. Anything beyond would make
// the unsigned size - at_ in next() wrap.
BiffRecords::BiffRecords(std::string_view stream, std::size_t from) : stream_(stream), at_(from) {
    if (from > stream.size()) broken("лист начинается за концом потока книги");
}

// Looks one record ahead to find where the continuations stop, so a cut-off record right behind a
// complete one already fails this call.
bool BiffRecords::next(Record& record) {
    auto header = [&](std::uint16_t& type, std::string_view& data) {
        if (stream_.size() - at_ < 4) return false;
        type = u16At(stream_, at_);
        const std::size_t length = u16At(stream_, at_ + 2);
        // Compares by subtraction, after the four header bytes are known to be there: with 10
        // bytes left and a length of 7, 6 < 7 fails.
        if (stream_.size() - at_ - 4 < length) broken("запись книги обрывается");
        data = stream_.substr(at_ + 4, length);
        at_ += 4 + length;
        return true;
    };
    // The stream's last sector is padded with zeros: a record of type 0 and length 0 ends it.
    if (!header(record.type, record.data)) return false;
    // The caller may pass the same Record again, so continuations of the previous one must go.
    record.continued.clear();
    for (;;) {
        const std::size_t before = at_;
        std::uint16_t type = 0;
        std::string_view data;
        if (!header(type, data)) break;
        if (type != biff::kContinue) {
            // header() has already moved past this record; going back leaves it for the next call.
            at_ = before;
            break;
        }
        record.continued.push_back(data);
    }
    return true;
}

BiffReader::BiffReader(const BiffRecords::Record& record) {
    pieces_.push_back(record.data);
    pieces_.insert(pieces_.end(), record.continued.begin(), record.continued.end());
}

bool BiffReader::atEnd() const {
    // Empty pieces do not count as data, and the cursor itself stays put.
    for (std::size_t p = piece_, at = at_; p < pieces_.size(); ++p, at = 0)
        if (at < pieces_[p].size()) return false;
    return true;
}

std::uint8_t BiffReader::byte() {
    // A loop, since a continuation may be empty.
    while (piece_ < pieces_.size() && at_ >= pieces_[piece_].size()) {
        ++piece_;
        at_ = 0;
    }
    if (piece_ >= pieces_.size()) broken("запись книги короче своих полей");
    return static_cast<std::uint8_t>(pieces_[piece_][at_++]);
}

std::uint8_t BiffReader::u8() {
    return byte();
}

std::uint16_t BiffReader::u16() {
    // Read in its own statement because the operands of | have no fixed order: bytes 34 12 must
    // give 0x1234.
    const std::uint16_t low = byte();
    return std::uint16_t(low | byte() << 8);
}

std::uint32_t BiffReader::u32() {
    const std::uint32_t low = u16();
    return low | std::uint32_t(u16()) << 16;
}

double BiffReader::f64() {
    const std::uint64_t low = u32();
    const std::uint64_t bits = low | std::uint64_t(u32()) << 32;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void BiffReader::skip(std::uint64_t bytes) {
    while (bytes > 0) {
        if (piece_ >= pieces_.size()) broken("запись книги короче своих полей");
        // at_ never exceeds the piece's size, so the subtraction cannot wrap. Skipping 9 from
        // offset 4 of a 10-byte piece takes 6 here and 3 from the next.
        const std::size_t here = std::min<std::uint64_t>(bytes, pieces_[piece_].size() - at_);
        at_ += here;
        bytes -= here;
        if (bytes > 0) {
            ++piece_;
            at_ = 0;
        }
    }
}

QString BiffReader::formulaText() {
    std::size_t total = 0;
    for (const std::string_view piece : pieces_) total += piece.size();
    const std::size_t start = at_;
    const std::size_t count = u16();
    const std::uint8_t flags = u8();
    const bool wide = flags & 0x01;
    // Tells whether continuations repeat the width flag. Ten wide characters need 3 + 20 = 23
    // bytes; pieces totalling exactly 23 leave no room for a flag and are read straight through,
    // while 24 go to unicodeString. The total counts from the start of the record, so the string
    // must begin there.
    if (pieces_.size() == 1 || (flags & 0x0C) != 0 || total != 3 + count * (wide ? 2 : 1)) {
        piece_ = 0;
        at_ = start;
        return unicodeString();
    }
    QString text;
    text.reserve(qsizetype(count));
    for (std::size_t i = 0; i < count; ++i)
        text.append(QChar(wide ? char16_t(u16()) : char16_t(u8())));
    return text;
}

QString BiffReader::unicodeString() {
    std::size_t count = u16();
    const std::uint8_t flags = u8();
    bool wide = flags & 0x01;
    const std::uint16_t runs = (flags & 0x08) ? u16() : 0;
    const std::uint32_t extension = (flags & 0x04) ? u32() : 0;
    QString text;
    text.reserve(qsizetype(count));
    while (count > 0) {
        if (at_ >= pieces_[piece_].size()) {
            // The characters go on in the next piece, behind their own width flag.
            ++piece_;
            at_ = 0;
            if (piece_ >= pieces_.size()) broken("строка книги обрывается");
            // The width may change in mid-string, so it is taken afresh from each piece.
            wide = byte() & 0x01;
        }
        const std::string_view piece = pieces_[piece_];
        // A wide character may not straddle two pieces: one leftover byte gives 0 and fails.
        const std::size_t available = (piece.size() - at_) / (wide ? 2 : 1);
        if (available == 0) broken("строка книги обрывается посреди символа");
        const std::size_t take = std::min(available, count);
        if (wide) {
            for (std::size_t i = 0; i < take; ++i) text.append(QChar(u16At(piece, at_ + 2 * i)));
            at_ += 2 * take;
        } else {
            for (std::size_t i = 0; i < take; ++i)
                text.append(QChar(char16_t(static_cast<unsigned char>(piece[at_ + i]))));
            at_ += take;
        }
        count -= take;
    }
    // Formatting runs take four bytes each and follow the characters; passing them and the
    // extension leaves the cursor on the next field. The sum is 64-bit as extension alone can fill
    // 32 bits.
    skip(std::uint64_t(runs) * 4 + extension);
    return text;
}

}  // namespace korslenta
