/*
 * Checks an address typed by the user and splits it into host and port, then writes the host back
 * in the forms HTTP headers need. parseHostPort first refuses foreign characters, then takes the
 * bracketed or the plain path, and reads the port last, so a bad host is reported before a bad
 * port. The helpers are strict so that the name resolver is not left to read a malformed number in
 * its own way. A zone stays in the stored host and is cut off only in nameForHeaders.
 */
#include "http/HostPort.h"

#include <QList>

#include <arpa/inet.h>

#include <algorithm>

namespace korslenta {

namespace {

// Only the ten ASCII digits count; QChar's own test would also accept digits of other scripts.
bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool allDigits(QStringView text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isAsciiDigit);
}

// A label of a DNS name: letters, digits, "-" and "_", 1-63 of them, no "-" at either end.
bool isLabel(QStringView label) {
    if (label.isEmpty() || label.size() > 63) return false;
    if (label.front() == u'-' || label.back() == u'-') return false;
    return std::all_of(label.begin(), label.end(), [](QChar c) {
        return isAsciiLetter(c) || isAsciiDigit(c) || c == u'-' || c == u'_';
    });
}

// The name resolver reads a last label of digits, or of 0x and hexadecimal digits, as a number
// ("0x7f.1" is 127.0.0.1): such a name is no name.
bool looksNumeric(QStringView label) {
    // "0x" with nothing behind it counts as a number too, since there is no digit to object to.
    if (allDigits(label)) return true;
    if (label.size() >= 2 && label[0] == u'0' && (label[1] == u'x' || label[1] == u'X'))
        return std::all_of(label.begin() + 2, label.end(), [](QChar c) {
            return isAsciiDigit(c) || QStringView(u"abcdefABCDEF").contains(c);
        });
    return false;
}

bool isDnsName(QStringView name) {
    // One closing dot, the mark of a fully qualified name, is left out of the check, though the
    // caller stores the host with it. A second one leaves an empty label, which isLabel refuses.
    if (name.endsWith(u'.')) name.chop(1);
    if (name.isEmpty() || name.size() > 253) return false;
    const QList<QStringView> labels = name.split(u'.');
    if (!std::all_of(labels.begin(), labels.end(), isLabel)) return false;
    // Only the last label matters here: "1.example" is a name, "example.1" is not.
    return !looksNumeric(labels.back());
}

bool isIpv6(QStringView text) {
    if (text.isEmpty() || text.size() > 45) return false;
    const QByteArray ascii = text.toLatin1();
    unsigned char address[16];
    // The test looks at the original text because toLatin1 has already replaced what it cannot
    // express.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; }) &&
           inet_pton(AF_INET6, ascii.constData(), address) == 1;
}

std::optional<std::uint16_t> parsePort(QStringView text) {
    // At most five digits, so toInt cannot overflow; 70000 then fails the range. An empty text
    // fails as well, which refuses "host:". Leading zeros pass: "00080" is 80.
    if (!allDigits(text) || text.size() > 5) return std::nullopt;
    const int value = text.toInt();
    if (value < 1 || value > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

ParsedHostPort hostError(QStringView text) {
    return {std::nullopt, {HostPortError::Part::host, text.toString()}};
}

}  // namespace

std::optional<std::uint32_t> parseIpv4(QStringView text) {
    const QList<QStringView> parts = text.split(u'.');
    if (parts.size() != 4) return std::nullopt;
    std::uint32_t address = 0;
    for (QStringView part : parts) {
        // "0" is accepted, "00" and "010" are not.
        if (!allDigits(part) || part.size() > 3 || (part.size() > 1 && part.front() == u'0'))
            return std::nullopt;
        const int value = part.toInt();
        if (value > 255) return std::nullopt;
        address = (address << 8) | std::uint32_t(value);
    }
    return address;
}

// "[fe80::2%eth0]:8080" gives the host "fe80::2%eth0", ipv6 set and port 8080. On an error the
// address is empty and the error says which part to blame; on success the error is left at its
// defaults and means nothing.
ParsedHostPort parseHostPort(QStringView text) {
    // A blank, a control character, a path or a user is no part of any address form; such an
    // address is refused whole, whatever else it holds.
    const bool addressCharacters = std::all_of(text.begin(), text.end(), [](QChar c) {
        return isAsciiLetter(c) || isAsciiDigit(c) || QStringView(u".:-_[]%").contains(c);
    });
    if (!addressCharacters) return hostError(text);
    HostPort address;
    QStringView portText;
    bool hasPort = false;
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close < 0) return hostError(text);
        // A link-local address names the interface it lies behind: "fe80::2%eth0".
        const QStringView inside = text.mid(1, close - 1);
        // inet_pton does not take a zone, so the text before the percent sign is checked as an
        // address and the text after it separately. A percent sign with nothing behind it is
        // refused.
        const qsizetype percent = inside.indexOf(u'%');
        const QStringView zone = percent < 0 ? QStringView() : inside.mid(percent + 1);
        const bool zoneValid =
            percent < 0 || (!zone.isEmpty() && std::all_of(zone.begin(), zone.end(), [](QChar c) {
                return isAsciiLetter(c) || isAsciiDigit(c) || QStringView(u".-_").contains(c);
            }));
        if (!zoneValid || !isIpv6(percent < 0 ? inside : inside.left(percent)))
            return hostError(text);
        address.host = inside.toString().toStdString();
        address.ipv6 = true;
        const QStringView rest = text.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(u':')) return hostError(text);
            hasPort = true;
            portText = rest.mid(1);
        }
    } else {
        // The first colon ends the host. In "a:1:2" the port text is therefore "1:2", reported as
        // a bad port, while "::1" without brackets has an empty host.
        const qsizetype colon = text.indexOf(u':');
        const QStringView host = colon < 0 ? text : text.left(colon);
        const bool dottedDigits = std::all_of(host.begin(), host.end(),
                                              [](QChar c) { return isAsciiDigit(c) || c == u'.'; });
        if (host.isEmpty() || (dottedDigits ? !parseIpv4(host) : !isDnsName(host)))
            return hostError(text);
        address.host = host.toString().toStdString();
        if (colon >= 0) {
            hasPort = true;
            portText = text.mid(colon + 1);
        }
    }
    if (hasPort) {
        const std::optional<std::uint16_t> port = parsePort(portText);
        if (!port) return {std::nullopt, {HostPortError::Part::port, portText.toString()}};
        address.port = *port;
        address.portNamed = true;
    }
    return {address, {}};
}

std::string HostPort::nameForHeaders() const {
    // The zone means something on this machine only: the register is not told it.
    return ipv6 ? "[" + host.substr(0, host.find('%')) + "]" : host;
}

// A port of 80 is HTTP's default and is left out even when named: "reg:80" gives "reg" here but
// "reg:80" from authority.
std::string HostPort::hostHeader() const {
    const std::string name = nameForHeaders();
    if (!portNamed || port == 80) return name;
    return name + ":" + std::to_string(port);
}

std::string HostPort::authority() const {
    const std::string name = nameForHeaders();
    return portNamed ? name + ":" + std::to_string(port) : name;
}

}  // namespace korslenta
