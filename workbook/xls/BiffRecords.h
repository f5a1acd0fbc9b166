// Reads the records of a BIFF8 workbook stream and the fields inside them.
#pragma once

#include <QString>

#include <cstdint>
#include <string_view>
#include <vector>

namespace korslenta {

// The records of a BIFF8 stream (the Workbook stream of a legacy .xls): a type, a length and
// the data, each length checked against the stream. A record too long for one piece goes on in
// CONTINUE records, which next() hands over together with the record they continue.
class BiffRecords {
public:
    struct Record {
        std::uint16_t type = 0;
        std::string_view data;
        std::vector<std::string_view> continued;
    };

    explicit BiffRecords(std::string_view stream, std::size_t from = 0);
    // false at the end of the stream; throws WorkbookError (Damaged) on a record cut short.
    bool next(Record& record);

private:
    std::string_view stream_;
    std::size_t at_;
};

// Reads a record's data field by field, on across its CONTINUE pieces; every read is checked.
class BiffReader {
public:
    explicit BiffReader(const BiffRecords::Record& record);

    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    double f64();
    void skip(std::uint64_t bytes);
    bool atEnd() const;
    // A Unicode string with a 16-bit character count (XLUnicodeString and its rich and extended
    // form in the shared string table): each CONTINUE piece that goes on with its characters
    // starts with a byte saying whether they are stored as one byte or two.
    QString unicodeString();
    // The text result of a formula (a STRING record: an XLUnicodeString without runs). Gnumeric
    // writes one that is too long for one record as plain bytes cut at the record's end, without a
    // width byte in the CONTINUE and even in the middle of a character; the byte count tells that
    // form from the standard one exactly: count characters of one width and nothing else.
    QString formulaText();

private:
    std::uint8_t byte();

    std::vector<std::string_view> pieces_;
    std::size_t piece_ = 0;
    std::size_t at_ = 0;
};

}  // namespace korslenta
