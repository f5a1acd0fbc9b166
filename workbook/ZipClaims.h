#pragma once

#include <cstdint>
#include <string_view>

namespace korslenta {

// The unzip code of the spreadsheet readers makes room for an entry as large as the package
// says it is, before it inflates a byte; a package of a kilobyte can claim gigabytes. These
// bounds lie far above any worksheet the item table can take (15000 rows).
inline constexpr std::uint64_t kMaxZipEntrySize = 64ull * 1024 * 1024;
inline constexpr std::uint64_t kMaxZipTotalSize = 256ull * 1024 * 1024;

// Throws std::runtime_error when an entry of the zip package claims (in the central directory
// or in its local header) more than kMaxZipEntrySize bytes unpacked, or all entries together
// more than kMaxZipTotalSize, or more packed bytes than the whole package holds. A package whose
// directory cannot be walked throws as well.
void checkZipClaims(std::string_view package);

}  // namespace korslenta
