#pragma once

#include <string_view>

namespace korslenta {

// Whether an Excel number format shows its number as a date or a time: the built-in formats by
// id, the others by their code (a d, m, y, h or s outside quoted text, escapes and [colour]
// sections).
bool isBuiltinDateFormat(unsigned id);
bool isDateFormatCode(std::string_view code);

}  // namespace korslenta
