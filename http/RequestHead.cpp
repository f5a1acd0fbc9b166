/*
 * Builds the bytes that open a request: a URL is split into address and target, lines become a
 * form body, and the head is written header by header. RequestUrl::parse throws HttpError for a
 * URL it refuses. RequestHead::bytes compares nothing with the real body, so body and bodyLength
 * must already describe what will be sent after the head.
 */
#include "http/RequestHead.h"

#include <algorithm>

#include "http/HttpClient.h"

namespace korslenta {

namespace {

const char* const kAccept = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
const char* const kUserAgent = "Mozilla/3.0 (compatible; Indy Library)";

void appendHeader(QByteArray& head, const char* name, const QByteArray& value) {
    // An empty value drops the whole header, which is how bytes() leaves out a referer,
    // authorization, override or cookies that were not set.
    if (value.isEmpty()) return;
    head.append(name).append(": ").append(value).append("\r\n");
}

}  // namespace

RequestUrl RequestUrl::parse(const QString& url) {
    const QString scheme = QStringLiteral("http://");
    QString rest = url.startsWith(scheme, Qt::CaseInsensitive) ? url.mid(scheme.size()) : url;
    qsizetype targetStart = rest.indexOf(QLatin1Char('/'));
    const qsizetype query = rest.indexOf(QLatin1Char('?'));
    // A query may follow the host without a slash: "host?a=/b" must split at the question mark,
    // not at the later slash, and its target becomes "/?a=/b".
    if (query >= 0 && (targetStart < 0 || query < targetStart)) targetStart = query;
    const QString authority = targetStart < 0 ? rest : rest.left(targetStart);

    RequestUrl result;
    result.target = targetStart < 0 ? QStringLiteral("/") : rest.mid(targetStart);
    if (result.target.startsWith(QLatin1Char('?'))) result.target.prepend(QLatin1Char('/'));
    // A blank or line break in the target would break up the request line that bytes() writes.
    const bool visibleAscii = std::all_of(result.target.begin(), result.target.end(),
                                          [](QChar c) { return c > u' ' && c < u'\x7f'; });
    if (!visibleAscii) throw HttpError(HttpFailure::InvalidAddress, rest.toStdString());

    const ParsedHostPort parsed = parseHostPort(authority);
    if (!parsed.address)
        throw HttpError(parsed.error.part == HostPortError::Part::port
                            ? HttpFailure::InvalidPort
                            : HttpFailure::InvalidAddress,
                        parsed.error.text.toStdString());
    result.address = *parsed.address;
    return result;
}

QByteArray asciiBytes(const QString& text) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    for (const QChar c : text) *out++ = c.unicode() < 0x80 ? char(c.unicode()) : '?';
    return bytes;
}

QByteArray listBody(const QStringList& lines) {
    // Joining with CR LF first means a CR LF already inside one line becomes "&" as well.
    QString text = lines.join(QStringLiteral("\r\n"));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("&"));
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first].unicode() <= 32) ++first;
    while (last > first && text[last - 1].unicode() <= 32) --last;
    return asciiBytes(text.mid(first, last - first));
}

bool requiresHttp11(const QString& methodOrOverride) {
    static const QStringList names = {QStringLiteral("TRACE"), QStringLiteral("PUT"),
                                      QStringLiteral("OPTIONS"), QStringLiteral("DELETE"),
                                      QStringLiteral("PATCH")};
    return names.contains(methodOrOverride, Qt::CaseInsensitive);
}

QByteArray RequestHead::bytes() const {
    QByteArray head;
    head.reserve(512);
    head.append(asciiBytes(method)).append(' ').append(asciiBytes(url.target));
    head.append(http11 ? " HTTP/1.1\r\n" : " HTTP/1.0\r\n");
    if (!http11) appendHeader(head, "Connection", "keep-alive");
    if (body == BodyKind::list)
        appendHeader(head, "Content-Type", "application/x-www-form-urlencoded");
    // An empty POST still states its length: 0 becomes the text "0", which appendHeader does not
    // drop.
    if (method == QStringLiteral("POST"))
        appendHeader(head, "Content-Length", QByteArray::number(bodyLength));
    appendHeader(head, "Host", QByteArray::fromStdString(url.hostHeader()));
    appendHeader(head, "Accept", kAccept);
    appendHeader(head, "Accept-Encoding", "identity");
    appendHeader(head, "Referer", asciiBytes(referer));
    appendHeader(head, "User-Agent", kUserAgent);
    // toLatin1 keeps characters 128 to 255 as single bytes, where asciiBytes would turn them into
    // "?".
    appendHeader(head, "Authorization", authorization.toLatin1());
    appendHeader(head, "X-HTTP-Method-Override", asciiBytes(methodOverride));
    appendHeader(head, "Cookie", QByteArray::fromStdString(cookies));
    head.append("\r\n");
    return head;
}

}  // namespace korslenta
