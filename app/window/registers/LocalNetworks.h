#pragma once

#include <QStringList>

namespace korslenta {

// The networks of this PC where registers stand: for every IPv4 address of an interface that is
// up and neither loopback nor a point-to-point link (a VPN reaches other people's networks), the
// /24 around it ("192.168.0.0/24"), each once, in the interfaces' order.
QStringList localNetworkRanges();

}  // namespace korslenta
