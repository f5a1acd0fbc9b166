#pragma once

#include <string>
#include <string_view>

namespace korslenta::emulator {

// MD5 of the bytes of text as 32 lower-case hexadecimal digits: the H() of HTTP digest
// authentication. Small and self-contained so the emulator needs no crypto library.
std::string md5Hex(std::string_view text);

}  // namespace korslenta::emulator
