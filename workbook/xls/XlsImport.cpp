// Reads legacy .xls workbooks (Excel 97-2003, BIFF8): the first worksheet's cell values.
#include "workbook/xls/XlsImport.h"

#include <QDate>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "workbook/GridBuilder.h"
#include "workbook/NumberFormats.h"
#include "workbook/WorkbookError.h"
#include "workbook/ole2/CompoundFile.h"
#include "workbook/xls/BiffRecords.h"
#include "workbook/xls/EncryptedWorkbookStream.h"
#include "workbook/xls/FormulaTokens.h"

namespace korslenta {

namespace {

using namespace biff;

// The version a BIFF8 stream gives in its BOF.
constexpr std::uint16_t kBiff8 = 0x0600;

QString errorName(std::uint8_t code) {
    switch (code) {
        case 0x00:
            return QStringLiteral("#NULL!");
        case 0x07:
            return QStringLiteral("#DIV/0!");
        case 0x0F:
            return QStringLiteral("#VALUE!");
        case 0x17:
            return QStringLiteral("#REF!");
        case 0x1D:
            return QStringLiteral("#NAME?");
        case 0x24:
            return QStringLiteral("#NUM!");
        case 0x2A:
            return QStringLiteral("#N/A");
        default:
            return QStringLiteral("#GETTING_DATA");
    }
}

// An RK number: 30 bits of an integer or of a double's upper half, perhaps divided by 100.
double rkValue(std::uint32_t rk) {
    double value;
    // Bit 1 tells an integer from a double and bit 0 asks for the division. 0xC0E7 has both set:
    // shifted right by 2 it is 12345, divided by 100 it is 123.45. The shift is done on a signed
    // value, so negative integers stay negative.
    if (rk & 0x02) {
        value = double(std::int32_t(rk) >> 2);
    } else {
        // The two flag bits are masked off and the lower half of the double is zero: 0x3FF00000
        // gives 1.0.
        const std::uint64_t bits = std::uint64_t(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100 : value;
}

struct Globals {
    // Day 0 of the serial dates. Counted from here, serial 61 is 1 March 1900, as in Excel, whose
    // calendar has a 29 February 1900.
    QDate dateOrigin{1899, 12, 30};
    std::vector<QString> strings;
    std::vector<bool> dateXf;  // by XF index
    std::optional<std::uint32_t> firstSheet;
};

// Collects what the cells need in one pass up to the globals' EOF and settles the XFs afterwards.
// The stream must be decrypted already. On return firstSheet is set, since a book without a
// worksheet throws; SheetReader relies on that.
Globals readGlobals(std::string_view stream) {
    Globals globals;
    BiffRecords records(stream);
    BiffRecords::Record record;
    if (!records.next(record) || record.type != kBof || record.data.size() < 4)
        throw WorkbookError::notAWorkbook(QStringLiteral("поток книги без начала"));
    if (BiffReader(record).u16() != kBiff8)
        throw WorkbookError::notAWorkbook(
            QStringLiteral("книга Excel 95 или старше; сохраните её как .xls 97-2003 или .xlsx"));
    std::vector<std::pair<std::uint16_t, bool>> customFormats;
    std::vector<std::uint16_t> xfFormats;
    while (records.next(record) && record.type != kEof) {
        BiffReader data(record);
        switch (record.type) {
            case kFilePass:
                // The stream was decrypted behind it before it was read.
                break;
            case kDateMode:
                if (data.u16() == 1) globals.dateOrigin = QDate(1904, 1, 1);
                break;
            case kFormat: {
                const std::uint16_t id = data.u16();
                customFormats.emplace_back(
                    id, isDateFormatCode(data.unicodeString().toUtf8().toStdString()));
                break;
            }
            case kXf:
                data.u16();
                xfFormats.push_back(data.u16());
                break;
            case kBoundSheet: {
                const std::uint32_t offset = data.u32();
                // Read past without a test, so a hidden worksheet can be the first one too.
                data.u8();  // visibility
                // The first worksheet in the workbook's order; chart and macro sheets are not.
                if (data.u8() == 0 && !globals.firstSheet) globals.firstSheet = offset;
                break;
            }
            case kSst: {
                data.u32();
                const std::uint32_t unique = data.u32();
                // Stopping at the end of the data keeps an overlarge count from being followed; a
                // cell whose index lies beyond the strings read is caught in cell().
                for (std::uint32_t i = 0; i < unique && !data.atEnd(); ++i)
                    globals.strings.push_back(data.unicodeString());
                break;
            }
            default:
                break;
        }
    }
    // Matched after the pass, so XF and FORMAT records may come in any order. A FORMAT record
    // outranks the built-in meaning of its id, and of two with the same id the later wins. Every
    // XF gets an entry, which keeps positions equal to XF indexes.
    for (const std::uint16_t id : xfFormats) {
        bool date = isBuiltinDateFormat(id);
        for (const auto& [customId, customDate] : customFormats)
            if (customId == id) date = customDate;
        globals.dateXf.push_back(date);
    }
    if (!globals.firstSheet)
        throw WorkbookError::notAWorkbook(QStringLiteral("в книге нет рабочего листа"));
    return globals;
}

// Reads one sheet's substream into a grid. It holds references, so the globals and the format must
// outlive it. pendingText_ carries a formula's cell over to the STRING record that brings its
// text.
class SheetReader {
public:
    SheetReader(const Globals& globals, const ValueTextFormat& format)
        : globals_(globals), format_(format) {}

    WorkbookGrid read(std::string_view stream) {
        BiffRecords records(stream, *globals_.firstSheet);
        BiffRecords::Record record;
        if (!records.next(record) || record.type != kBof) broken(QStringLiteral("лист без начала"));
        // Charts embedded in the sheet are substreams of their own, BOF to EOF.
        int depth = 1;
        // The sheet's own BOF counts as depth 1. A chart's BOF raises it to 2, and records are
        // passed over until its EOF brings it back to 1; the sheet's EOF makes it 0 and ends the
        // loop.
        while (depth > 0 && records.next(record)) {
            if (record.type == kBof) ++depth;
            if (record.type == kEof) --depth;
            if (depth == 1) cell(record);
        }
        if (depth > 0) broken(QStringLiteral("лист обрывается"));
        return grid_.finish();
    }

private:
    void cell(const BiffRecords::Record& record) {
        BiffReader data(record);
        switch (record.type) {
            case kNumber: {
                const auto [row, col, xf] = position(data);
                number(row, col, xf, data.f64());
                break;
            }
            case kRk: {
                const auto [row, col, xf] = position(data);
                number(row, col, xf, rkValue(data.u32()));
                break;
            }
            case kMulRk: {
                const std::uint16_t row = data.u16();
                std::uint16_t col = data.u16();
                // (XF, RK) pairs up to the last column, which closes the record.
                const std::size_t pairs =
                    record.data.size() >= 6 ? (record.data.size() - 6) / 6 : 0;
                // An 18-byte record has 12 bytes besides its row, first and last column, so two
                // pairs: with first column 3 they fill columns 3 and 4.
                for (std::size_t i = 0; i < pairs; ++i, ++col) {
                    const std::uint16_t xf = data.u16();
                    number(row, col, xf, rkValue(data.u32()));
                }
                break;
            }
            case kLabelSst: {
                const auto [row, col, xf] = position(data);
                const std::uint32_t index = data.u32();
                if (index >= globals_.strings.size())
                    broken(QStringLiteral("ячейка ссылается на несуществующую строку"));
                grid_.put(row, col, globals_.strings[index]);
                break;
            }
            case kLabel:
            case kRString: {
                const auto [row, col, xf] = position(data);
                grid_.put(row, col, data.unicodeString());
                break;
            }
            case kBoolErr: {
                const auto [row, col, xf] = position(data);
                const std::uint8_t value = data.u8();
                // The second byte says what the first one is: 2A 01 is the error #N/A, 01 00 the
                // boolean true.
                if (data.u8() != 0) throw WorkbookError::errorValue(row, col, errorName(value));
                grid_.put(row, col, booleanText(value != 0));
                break;
            }
            case kFormula:
            case kOldFormula:
                formula(data);
                break;
            case kString:
                // The text result of the formula just before.
                if (pendingText_) {
                    grid_.put(pendingText_->first, pendingText_->second, data.formulaText());
                    pendingText_.reset();
                }
                break;
            default:
                break;
        }
    }

    struct Position {
        int row;
        int col;
        std::uint16_t xf;
    };
    // Moves the reader past the six bytes of row, column and XF, so it must be called before the
    // cell's value is read.
    static Position position(BiffReader& data) {
        const int row = data.u16();
        const int col = data.u16();
        return {row, col, data.u16()};
    }

    void number(int row, int col, std::uint16_t xf, double value) {
        // An XF index beyond the table counts as no date.
        const bool date = xf < globals_.dateXf.size() && globals_.dateXf[xf];
        try {
            grid_.put(row, col, cellNumberText(value, date, globals_.dateOrigin, format_));
        } catch (const std::domain_error&) {
            broken(QStringLiteral("в ячейке не число"));
        }
    }

    // The result stored in the record is what goes into the grid; the formula is not calculated.
    // Its tokens serve to tell whether the stored result can be a real one.
    void formula(BiffReader& data) {
        const auto [row, col, xf] = position(data);
        std::uint8_t result[8];
        for (std::uint8_t& byte : result) byte = data.u8();
        // A text still awaited by an earlier formula must not be taken from this one's STRING
        // record.
        pendingText_.reset();
        data.skip(6);  // options, cache
        std::string tokens(data.u16(), '\0');
        for (char& byte : tokens) byte = char(data.u8());
        // FF FF in the last two bytes marks a result that is not a number. In a double those bytes
        // would make a NaN, so no finite number is mistaken for the mark.
        if (result[6] != 0xFF || result[7] != 0xFF) {
            // A number kept as the result of a formula that gives text is no result.
            if (formulaGivesText(tokens)) throw WorkbookError::noCachedValue(row, col);
            double value;
            std::memcpy(&value, result, sizeof value);
            number(row, col, xf, value);
            return;
        }
        switch (result[0]) {
            case 0:
                // The text comes in a STRING record, perhaps after others such as SHRFMLA, so the
                // cell is remembered and cell() fills it.
                pendingText_.emplace(row, col);
                break;
            case 1:
                grid_.put(row, col, booleanText(result[2] != 0));
                break;
            case 2:
                throw WorkbookError::errorValue(row, col, errorName(result[2]));
            default:
                // An empty text, which a formula that can only give a number or a boolean does
                // not give.
                if (formulaGivesNumberOrBoolean(tokens))
                    throw WorkbookError::noCachedValue(row, col);
                break;
        }
    }

    const Globals& globals_;
    const ValueTextFormat& format_;
    GridBuilder grid_;
    std::optional<std::pair<int, int>> pendingText_;
};

}  // namespace

WorkbookGrid readXls(std::string_view file, const ValueTextFormat& format) {
    const CompoundFile compound(file);
    // An .xlsx under a password is a compound file as well, with these streams in place of a
    // workbook. The test comes before the search for one, so that the message names the password.
    if (compound.contains(u"EncryptedPackage") || compound.contains(u"EncryptionInfo"))
        throw WorkbookError::notAWorkbook(QStringLiteral("книга защищена паролем"));
    // Excel 5 and 95 call the stream Book; accepting that name lets readGlobals report the old
    // version instead of a missing book.
    const char16_t* name = compound.contains(u"Workbook") ? u"Workbook" : u"Book";
    if (!compound.contains(name))
        throw WorkbookError::notAWorkbook(QStringLiteral("в составном файле нет книги Excel"));
    std::string stream = compound.stream(name);
    // Must come before readGlobals, which does not decrypt. Bytes change in place and none move,
    // so the sheet positions in BOUNDSHEET still hold.
    decryptWorkbookStream(stream);
    const Globals globals = readGlobals(stream);
    return SheetReader(globals, format).read(stream);
}

}  // namespace korslenta
