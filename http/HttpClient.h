#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

namespace korslenta {

// Every failure of a request: no connection, a time-out, an error status, a challenge that cannot
// be answered, a malformed answer. what() is the client's own (English) message.
class HttpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the authorization handler sees and fills while a 401 is answered.
struct Authentication {
    QString scheme;  // "Digest" or "Basic"
    QString username;
    QString password;
    QString uri;            // digest: the request target the response is computed over
    QString method;         // digest: the method the response is computed over
    QString requestTarget;  // the request's path and query, as in the request line
};

// Called once per request, at its first challenge, when the request carries no user name.
// Returns "handled"; false fails the request.
using AuthorizationHandler = std::function<bool(Authentication&)>;

// A blocking HTTP/1.x client for one register. GET goes out as HTTP/1.1, POST as HTTP/1.0, the
// header block exactly as the register expects it; 401 challenges (Digest, Basic) are answered
// within the same call, at most three times. Connecting and every wait for answer bytes are bounded
// by the time limits; a time-out is a failure like any other. Not thread-safe: one client serves
// one command at a time.
class HttpClient {
public:
    // Repeats of one request after a 401 before the next 401 is final.
    static constexpr int kMaxAuthRetries = 3;
    static constexpr qint64 kDefaultMaxBodySize = 64LL * 1024 * 1024;

    HttpClient(std::chrono::milliseconds connectTimeout, std::chrono::milliseconds readTimeout);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void setUsername(const QString& user);
    void setPassword(const QString& password);
    void setReferer(const QString& referer);
    // Sent unchanged as X-HTTP-Method-Override (" PATCH" keeps its blank); empty: no header.
    void setMethodOverride(const QString& methodOverride);
    void setAuthorizationHandler(AuthorizationHandler handler);
    // Answers whose body exceeds this many bytes fail the request (default 64 MiB).
    void setMaxBodySize(qint64 bytes);

    // Each returns the answer body as text (charset rules applied; no DecodeUtf8Pairs) or throws
    // HttpError.
    QString get(const QString& url);
    // DecodeUtf8Pairs(get(url)), without the intermediate text where the answer allows.
    QString getJoiningUtf8Pairs(const QString& url);
    // A list body: lines joined by "&", ends trimmed, ASCII, form-urlencoded content type.
    QString post(const QString& url, const QStringList& lines);
    // A stream body: the bytes as they are, no content type.
    QString post(const QString& url, const QByteArray& stream);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace korslenta
