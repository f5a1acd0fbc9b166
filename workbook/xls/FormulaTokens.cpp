// Reads the parsed formulas (token arrays) of BIFF8 FORMULA records, as far as telling the kind
// of their result.
#include "workbook/xls/FormulaTokens.h"

#include <cstddef>
#include <cstdint>
#include <optional>

#include "workbook/LittleEndian.h"

namespace korslenta {

namespace {

constexpr std::uint8_t kConcat = 0x08;
constexpr std::uint8_t kString = 0x17;
constexpr std::uint8_t kAttribute = 0x19;
constexpr std::uint8_t kFunction = 0x21;          // by its class-free code
constexpr std::uint8_t kFunctionVariable = 0x22;  // the same, with an argument count

// Functions that give text whatever their arguments (or an error value, which a file keeps as
// such): their numbers in the format's function table.
bool givesText(std::uint16_t function) {
    switch (function) {
        case 13:   // DOLLAR
        case 14:   // FIXED
        case 30:   // REPT
        case 31:   // MID
        case 48:   // TEXT
        case 111:  // CHAR
        case 112:  // LOWER
        case 113:  // UPPER
        case 114:  // PROPER
        case 115:  // LEFT
        case 116:  // RIGHT
        case 118:  // TRIM
        case 119:  // REPLACE
        case 120:  // SUBSTITUTE
        case 130:  // T
        case 162:  // CLEAN
        case 336:  // CONCATENATE
            return true;
        default:
            return false;
    }
}

// Functions that give a number or a boolean whatever their arguments (or an error value).
bool givesNumberOrBoolean(std::uint16_t function) {
    switch (function) {
        case 0:    // COUNT
        case 2:    // ISNA
        case 3:    // ISERROR
        case 4:    // SUM
        case 5:    // AVERAGE
        case 6:    // MIN
        case 7:    // MAX
        case 8:    // ROW
        case 9:    // COLUMN
        case 19:   // PI
        case 24:   // ABS
        case 25:   // INT
        case 26:   // SIGN
        case 27:   // ROUND
        case 32:   // LEN
        case 33:   // VALUE
        case 34:   // TRUE
        case 35:   // FALSE
        case 36:   // AND
        case 37:   // OR
        case 38:   // NOT
        case 39:   // MOD
        case 65:   // DATE
        case 74:   // NOW
        case 129:  // ISBLANK
        case 169:  // COUNTA
        case 183:  // PRODUCT
        case 212:  // ROUNDUP
        case 213:  // ROUNDDOWN
        case 221:  // TODAY
        case 228:  // SUMPRODUCT
        case 345:  // SUMIF
        case 346:  // COUNTIF
            return true;
        default:
            return false;
    }
}

// The size of the token at tokens[at] with its data, or nothing for a token this walk does not
// know (then the formula's result is not told).
std::optional<std::size_t> tokenSize(std::string_view tokens, std::size_t at) {
    const auto type = static_cast<std::uint8_t>(tokens[at]);
    if (type >= 0x03 && type <= 0x16) return 1;  // operators, parentheses, a missing argument
    switch (type) {
        case 0x01:  // shared or array formula
        case 0x02:  // data table
            return 5;
        case kString: {
            const auto count = littleEndianAt(tokens, at + 1, 1);
            const auto flags = littleEndianAt(tokens, at + 2, 1);
            if (!count || !flags) return std::nullopt;
            return 3 + *count * ((*flags & 0x01) ? 2 : 1);
        }
        case kAttribute: {
            const auto flags = littleEndianAt(tokens, at + 1, 1);
            if (!flags) return std::nullopt;
            if (!(*flags & 0x04)) return 4;
            const auto choices = littleEndianAt(tokens, at + 2, 2);  // CHOOSE's jump table
            if (!choices) return std::nullopt;
            return 4 + 2 * (*choices + 1);
        }
        case 0x1C:  // error
        case 0x1D:  // boolean
            return 2;
        case 0x1E:  // integer
            return 3;
        case 0x1F:  // number
            return 9;
        default:
            break;
    }
    if (type < 0x20 || type > 0x7F) return std::nullopt;
    switch (type & 0x1F) {  // the same token in its reference, value and array class
        case 0x00:          // array constant (its values follow the tokens)
            return 8;
        case kFunction & 0x1F:
            return 3;
        case kFunctionVariable & 0x1F:
            return 4;
        case 0x03:  // name
        case 0x04:  // cell reference
        case 0x0A:  // deleted cell reference
        case 0x0C:  // relative cell reference
            return 5;
        case 0x05:  // area
        case 0x0B:  // deleted area
        case 0x0D:  // relative area
            return 9;
        case 0x06:  // memory area, error, no memory: the sub-expression follows as tokens
        case 0x07:
        case 0x08:
            return 7;
        case 0x09:  // memory function
            return 3;
        case 0x19:  // name in another workbook
        case 0x1A:  // 3-D reference
        case 0x1C:  // deleted 3-D reference
            return 7;
        case 0x1B:  // 3-D area
        case 0x1D:  // deleted 3-D area
            return 11;
        default:
            return std::nullopt;
    }
}

// The token that gives the formula its result: the last one that computes. Nothing when the
// tokens cannot be walked.
std::optional<std::size_t> resultToken(std::string_view tokens) {
    std::optional<std::size_t> last;
    for (std::size_t at = 0; at < tokens.size();) {
        const std::optional<std::size_t> size = tokenSize(tokens, at);
        if (!size || *size > tokens.size() - at) return std::nullopt;
        // Attributes (spaces, IF's jumps, volatility) stand beside the tokens that compute.
        if (static_cast<std::uint8_t>(tokens[at]) != kAttribute) last = at;
        at += *size;
    }
    return last;
}

// The function a function token calls; nothing for another token.
std::optional<std::uint16_t> functionOf(std::string_view tokens, std::size_t at) {
    const auto type = static_cast<std::uint8_t>(tokens[at]);
    if (type >= 0x20 && (type & 0x1F) == (kFunction & 0x1F))
        return std::uint16_t(*littleEndianAt(tokens, at + 1, 2));
    if (type >= 0x20 && (type & 0x1F) == (kFunctionVariable & 0x1F))
        return std::uint16_t(*littleEndianAt(tokens, at + 2, 2) & 0x7FFF);
    return std::nullopt;
}

}  // namespace

bool formulaGivesText(std::string_view tokens) {
    const std::optional<std::size_t> last = resultToken(tokens);
    if (!last) return false;
    const auto type = static_cast<std::uint8_t>(tokens[*last]);
    if (type == kString || type == kConcat) return true;
    const std::optional<std::uint16_t> function = functionOf(tokens, *last);
    return function && givesText(*function);
}

bool formulaGivesNumberOrBoolean(std::string_view tokens) {
    const std::optional<std::size_t> last = resultToken(tokens);
    if (!last) return false;
    const auto type = static_cast<std::uint8_t>(tokens[*last]);
    // + - * / ^, the six comparisons, unary + and -, %; boolean, integer and number constants.
    if ((type >= 0x03 && type <= 0x07) || (type >= 0x09 && type <= 0x0E) ||
        (type >= 0x12 && type <= 0x14) || (type >= 0x1D && type <= 0x1F))
        return true;
    const std::optional<std::uint16_t> function = functionOf(tokens, *last);
    return function && givesNumberOrBoolean(*function);
}

}  // namespace korslenta
