// Reads the parsed formulas (token arrays) of BIFF8 FORMULA records, as far as telling the kind
// of their result.
#pragma once

#include <string_view>

namespace korslenta {

// Whether a formula's result is always text, told by its last token: a string constant, the "&"
// operator or a function that gives text (TEXT, CONCATENATE, LEFT, REPT, ...). false also when
// the tokens cannot be walked or say nothing certain (IF, a cell reference). A file that keeps a
// number as the result of such a formula keeps no result at all: LibreOffice writes 0 there when
// it saves cells it has not calculated.
bool formulaGivesText(std::string_view tokens);
// Whether a formula's result can only be a number or a boolean (or an error value), told the
// same way: an arithmetic or comparison operator, a number or boolean constant, or a function
// that gives a number or a boolean (SUM, ROUND, LEN, AND, ...). A file that keeps an empty text
// as the result of such a formula keeps no result at all: xlwt writes that for every formula.
bool formulaGivesNumberOrBoolean(std::string_view tokens);

}  // namespace korslenta
