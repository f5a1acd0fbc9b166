// The address parser over any text: what it takes is an address whose Host header carries no
// byte a request line or header could be split with, and which parses again to itself.
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>

#include "http/HostPort.h"

using namespace korslenta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const ParsedHostPort parsed = parseHostPort(text);
    if (!parsed.address) return 0;
    const HostPort& address = *parsed.address;
    if (address.port == 0) __builtin_trap();
    for (const char c : address.hostHeader())
        if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7f ||
            c == '/' || c == '?' || c == '#' || c == '@' || c == '%')
            __builtin_trap();
    // The authority leaves an IPv6 zone out: it parses again to the address without it.
    const ParsedHostPort again = parseHostPort(QString::fromStdString(address.authority()));
    if (!again.address || again.address->host != address.host.substr(0, address.host.find('%')) ||
        again.address->port != address.port || again.address->ipv6 != address.ipv6)
        __builtin_trap();
    return 0;
}
