#include "register/discover/AddressRanges.h"

#include <algorithm>
#include <optional>

#include "http/HostPort.h"

namespace korslenta {

namespace {

// What is wrong with a range, in the words of the one who typed it.
const QString kNotARange = QStringLiteral("«%1» — не диапазон адресов: %2");
const QString kNotIpv4 = QStringLiteral("«%1» не адрес IPv4 (четыре числа 0–255 через точку)");
const QString kBadPrefix = QStringLiteral("длина префикса после «/» — число от 0 до 32");
const QString kBadRangeEnd =
    QStringLiteral("после «-» нужен адрес или последнее число адреса (0–255)");
const QString kRangeBackwards = QStringLiteral("конец диапазона меньше начала");
const QString kEmptyRange = QStringLiteral("пустая строка");
const QString kSlashAndDash = QStringLiteral("«/» и «-» вместе");
const QString kRangeTooLarge =
    QStringLiteral("%1 адресов — больше, чем %2: разбейте сеть на части");
const QString kRangeNeedsForce =
    QStringLiteral("%1 адресов — больше %2; проверьте диапазон или добавьте --force");

[[noreturn]] void refuse(const QString& text, const QString& why) {
    throw AddressRangeError(kNotARange.arg(text, why).toStdString());
}

// A decimal part 0-255: one to three digits, no leading zero.
std::optional<std::uint32_t> octet(QStringView part) {
    if (part.isEmpty() || part.size() > 3) return std::nullopt;
    if (part.size() > 1 && part.front() == u'0') return std::nullopt;
    std::uint32_t value = 0;
    for (QChar c : part) {
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + std::uint32_t(c.unicode() - u'0');
    }
    if (value > 255) return std::nullopt;
    return value;
}

// The addresses of a range are read as the one address parser reads an IPv4 address.
std::uint32_t addressOrRefuse(const QString& whole, QStringView part) {
    const auto address = parseIpv4(part);
    if (!address) refuse(whole, kNotIpv4.arg(part.toString()));
    return *address;
}

Ipv4Range cidr(const QString& text, qsizetype slash) {
    const std::uint32_t address = addressOrRefuse(text, QStringView(text).left(slash));
    const QStringView bitsText = QStringView(text).mid(slash + 1);
    bool ok = false;
    const int bits = bitsText.toInt(&ok);
    const bool digitsOnly =
        std::all_of(bitsText.begin(), bitsText.end(), [](QChar c) { return c.isDigit(); });
    if (!ok || !digitsOnly || bits < 0 || bits > 32) refuse(text, kBadPrefix);
    const std::uint32_t hostMask = bits == 0 ? 0xFFFFFFFFu : (std::uint32_t(1) << (32 - bits)) - 1;
    return {address & ~hostMask, address | hostMask};
}

Ipv4Range span(const QString& text, qsizetype dash) {
    const std::uint32_t first = addressOrRefuse(text, QStringView(text).left(dash));
    const QStringView endText = QStringView(text).mid(dash + 1);
    std::uint32_t last = 0;
    if (endText.contains(u'.')) {
        last = addressOrRefuse(text, endText);
    } else {
        const auto lastPart = octet(endText);
        if (!lastPart) refuse(text, kBadRangeEnd);
        last = (first & 0xFFFFFF00u) | *lastPart;
    }
    if (last < first) refuse(text, kRangeBackwards);
    return {first, last};
}

}  // namespace

Ipv4Range parseAddressRange(const QString& text) {
    if (text.isEmpty()) refuse(text, kEmptyRange);
    const qsizetype slash = text.indexOf(u'/');
    const qsizetype dash = text.indexOf(u'-');
    if (slash >= 0 && dash >= 0) refuse(text, kSlashAndDash);
    if (slash >= 0) return cidr(text, slash);
    if (dash >= 0) return span(text, dash);
    const std::uint32_t address = addressOrRefuse(text, text);
    return {address, address};
}

std::vector<std::uint32_t> expandAddressRanges(const QStringList& ranges, bool force) {
    std::vector<Ipv4Range> parsed;
    std::uint64_t total = 0;
    for (const QString& text : ranges) {
        parsed.push_back(parseAddressRange(text));
        total += parsed.back().size();
    }
    if (total > kMaxAddressesForced)
        throw AddressRangeError(kRangeTooLarge.arg(total).arg(kMaxAddressesForced).toStdString());
    if (total > kMaxAddressesUnforced && !force)
        throw AddressRangeError(
            kRangeNeedsForce.arg(total).arg(kMaxAddressesUnforced).toStdString());

    std::vector<std::uint32_t> addresses;
    addresses.reserve(std::size_t(total));
    for (const Ipv4Range& range : parsed)
        for (std::uint64_t a = range.first; a <= range.last; ++a)
            addresses.push_back(std::uint32_t(a));
    std::sort(addresses.begin(), addresses.end());
    addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
    return addresses;
}

QString ipv4Text(std::uint32_t address) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xFF)
        .arg((address >> 8) & 0xFF)
        .arg(address & 0xFF);
}

}  // namespace korslenta
