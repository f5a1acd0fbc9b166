#pragma once

#include <string>
#include <string_view>

// The hashes and encodings of HTTP authentication, from nettle: the emulator is an independent
// peer of the client and shares none of its code, Qt's hashing included.
namespace korslenta::emulator {

// H() of Digest authentication as lower-case hexadecimal digits.
std::string md5Hex(std::string_view text);
std::string sha256Hex(std::string_view text);

// Base64 of bytes, for the Basic scheme.
std::string base64(std::string_view bytes);

}  // namespace korslenta::emulator
