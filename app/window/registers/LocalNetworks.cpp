#include "app/window/registers/LocalNetworks.h"

#include <QNetworkInterface>

#include "register/discover/AddressRanges.h"

namespace korslenta {

QStringList localNetworkRanges() {
    QStringList ranges;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const QNetworkInterface::InterfaceFlags flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) ||
            !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack) ||
            flags.testFlag(QNetworkInterface::IsPointToPoint))
            continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() != QAbstractSocket::IPv4Protocol || ip.isLoopback()) continue;
            const QString range =
                ipv4Text(ip.toIPv4Address() & 0xFFFFFF00u) + QStringLiteral("/24");
            if (!ranges.contains(range)) ranges << range;
        }
    }
    return ranges;
}

}  // namespace korslenta
