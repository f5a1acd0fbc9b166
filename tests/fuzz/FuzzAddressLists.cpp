// Address files given to -A and the RANGE texts of discover: whatever a user's file or shell
// hands over.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "cli/AddressFile.h"
#include "register/discover/AddressRanges.h"

using namespace korslenta;
using namespace korslenta::cli;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        for (const QString& address : addressesFromText(bytes)) {
            // An address is one word: no blank, no comment, no tab.
            if (address.isEmpty() || address.contains(u'#') || address.contains(u'\t'))
                __builtin_trap();
        }
    } catch (const std::runtime_error&) {
    }

    const QString text = QString::fromUtf8(bytes);
    try {
        const Ipv4Range range = parseAddressRange(text);
        if (range.first > range.last) __builtin_trap();
    } catch (const AddressRangeError&) {
    }
    // Several ranges, one a line; the count is checked before anything is expanded.
    try {
        const auto addresses = expandAddressRanges(text.split(u'\n'), false);
        if (addresses.size() > kMaxAddressesUnforced) __builtin_trap();
    } catch (const AddressRangeError&) {
    }
    return 0;
}
