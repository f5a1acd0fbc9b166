#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace korslenta {

// The unsigned little-endian field of `width` bytes (at most 8) at offset `at`, or nothing when
// the field would run past the end of `bytes`. The binary workbook readers (zip directory,
// compound file, BIFF records) read every field through here, so the bound is checked in one place.
inline std::optional<std::uint64_t> littleEndianAt(std::string_view bytes, std::uint64_t at,
                                                   int width) {
    if (at > bytes.size() || bytes.size() - at < std::uint64_t(width)) return std::nullopt;
    std::uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[std::size_t(at) + std::size_t(i)]);
    return value;
}

}  // namespace korslenta
