// Reads the records of a BIFF8 workbook stream and the fields inside them.
#pragma once

#include <QString>

#include <cstdint>
#include <string_view>
#include <vector>

namespace korslenta {

// The types of the records the readers look at.
namespace biff {
inline constexpr std::uint16_t kFormula = 0x0006;
// The id BIFF4 gave FORMULA, which some writers still use in a BIFF8 stream for the same record.
inline constexpr std::uint16_t kOldFormula = 0x0406;
inline constexpr std::uint16_t kEof = 0x000A;
inline constexpr std::uint16_t kDateMode = 0x0022;
inline constexpr std::uint16_t kFilePass = 0x002F;
inline constexpr std::uint16_t kContinue = 0x003C;
inline constexpr std::uint16_t kBoundSheet = 0x0085;
inline constexpr std::uint16_t kMulRk = 0x00BD;
inline constexpr std::uint16_t kRString = 0x00D6;
inline constexpr std::uint16_t kXf = 0x00E0;
inline constexpr std::uint16_t kInterfaceHeader = 0x00E1;
inline constexpr std::uint16_t kSst = 0x00FC;
inline constexpr std::uint16_t kLabelSst = 0x00FD;
inline constexpr std::uint16_t kRevisionHeader = 0x0138;  // RRDHead
inline constexpr std::uint16_t kUserExclusive = 0x0194;   // UsrExcl
inline constexpr std::uint16_t kFileLock = 0x0195;
inline constexpr std::uint16_t kRevisionInfo = 0x0196;  // RRDInfo
inline constexpr std::uint16_t kNumber = 0x0203;
inline constexpr std::uint16_t kLabel = 0x0204;
inline constexpr std::uint16_t kBoolErr = 0x0205;
inline constexpr std::uint16_t kString = 0x0207;
inline constexpr std::uint16_t kRk = 0x027E;
inline constexpr std::uint16_t kFormat = 0x041E;
inline constexpr std::uint16_t kBof = 0x0809;
}  // namespace biff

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
