#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace korslenta {

// A RANGE the user typed that names no addresses; what() is a Russian sentence naming the text.
class AddressRangeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Inclusive bounds of consecutive IPv4 addresses, host byte order.
struct Ipv4Range {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::uint64_t size() const { return std::uint64_t(last) - first + 1; }
};

// Scans beyond this many addresses take --force: a slip such as /8 for /24 would otherwise knock
// on sixteen million doors.
inline constexpr std::uint64_t kMaxAddressesUnforced = 65536;
// Not even --force goes beyond a /8: the list is held in memory and would take days to walk.
inline constexpr std::uint64_t kMaxAddressesForced = std::uint64_t(1) << 24;

// One RANGE: a CIDR block "192.168.0.0/24" (host bits ignored), a range "192.168.0.10-60" (the end
// replaces the last part) or "10.0.0.5-10.0.1.20", or one address. Parts are decimal 0-255
// without leading zeros, so that "010" is not read as octal by some and decimal by others.
Ipv4Range parseAddressRange(const QString& text);

// The addresses of all ranges, each once, in ascending order. The sizes are added up before
// anything is expanded, so a range too large is refused without allocating it.
std::vector<std::uint32_t> expandAddressRanges(const QStringList& ranges, bool force);

QString ipv4Text(std::uint32_t address);

}  // namespace korslenta
