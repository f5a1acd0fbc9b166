#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <string>

namespace korslenta {

// Where a register listens, as the user names it: a DNS name, a dotted IPv4 address of four
// decimal parts (0-255, no leading zeros, so nothing reads as octal), or an IPv6 literal in
// brackets, a link-local one with its zone ("[fe80::2%eth0]"); optionally ":PORT" with PORT
// 1-65535. Nothing else: no blanks or control characters,
// no path, no user, no shortened IPv4 ("127.1"), no second colon outside brackets.
struct HostPort {
    std::string host;  // the name or address, IPv6 without its brackets, with its zone ("%eth0")
    bool ipv6 = false;
    std::uint16_t port = 80;
    bool portNamed = false;

    // "host" or "[v6]" (without the zone), then ":port" when a port other than 80 was named (the
    // Host header).
    std::string hostHeader() const;
    // "host" or "[v6]" (without the zone), then ":port" whenever a port was named (the Referer).
    std::string authority() const;

private:
    std::string nameForHeaders() const;
};

// What is wrong with an address.
struct HostPortError {
    enum class Part { host, port };
    Part part = Part::host;
    QString text;  // the whole address for a bad host, the port's text for a bad port
};

// The address, or what is wrong with it.
struct ParsedHostPort {
    std::optional<HostPort> address;
    HostPortError error;
};
ParsedHostPort parseHostPort(QStringView text);

// A dotted IPv4 address of exactly four decimal parts 0-255 without leading zeros, host order.
std::optional<std::uint32_t> parseIpv4(QStringView text);

}  // namespace korslenta
