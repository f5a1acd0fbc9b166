#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>

#include "http/HostPort.h"

namespace korslenta {

// Where a request goes: "http://host[:port]/target" with the host and port as parseHostPort
// takes them. The target is the path with its query, unchanged.
struct RequestUrl {
    HostPort address;
    QString target;

    // Throws HttpError (InvalidAddress, InvalidPort) for an address parseHostPort refuses (an
    // empty address field among them), and InvalidAddress for a target with blanks, control
    // characters or characters outside ASCII: nothing of such a URL goes on the wire.
    static RequestUrl parse(const QString& url);
    // "host", "[v6]", followed by ":port" when the URL names a port other than 80.
    std::string hostHeader() const { return address.hostHeader(); }
};

// ASCII bytes as the register reads them: every character outside ASCII becomes "?".
QByteArray asciiBytes(const QString& text);

// A list body: the lines joined by "&", characters of code 32 and below removed from both ends.
QByteArray listBody(const QStringList& lines);

enum class BodyKind { none, list, stream };

// Everything the header block is made of, in the register's order.
struct RequestHead {
    QString method;  // "GET" or "POST"; never the override
    bool http11 = true;
    RequestUrl url;
    QString referer;
    BodyKind body = BodyKind::none;
    qsizetype bodyLength = 0;
    QString authorization;  // one character per byte: a user name may go out as UTF-8
    QString methodOverride;
    std::string cookies;

    // The request line, the headers that apply, each "Name: value" with CR LF, and the empty line.
    // Written byte by byte: a value keeps its leading blanks (" PUT" gives two after the colon).
    QByteArray bytes() const;
};

// True when the method or override is one that needs HTTP/1.1 (compared whole, ignoring case).
bool requiresHttp11(const QString& methodOrOverride);

}  // namespace korslenta
