#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "http/AnswerText.h"

namespace korslenta {

class Cancellation;

// Why a request failed, for the caller to name the cause to the user.
enum class HttpFailure {
    Connect,               // the address gives no host, the name lookup fails, connecting fails
    ConnectTimedOut,       // no connection within the connect limit: nothing was sent
    TimedOut,              // one wait for the peer, or the whole answer took too long
    AuthenticationFailed,  // a 401 after the last repeat, or one that cannot be answered
    Malformed,             // the answer could not be read as HTTP
    Status,                // any other status outside 200 to 299
    TooLarge,              // the answer's head or body exceeds the size limit
    Cancelled,             // the caller's cancellation was raised while the request was on its way
    UnsupportedCoding,     // a Content-Encoding we cannot undo; what() names it
    UnsupportedAlgorithm,  // a Digest algorithm we do not know; what() names it
    BasicNotAnswered,      // the peer asks for Basic, which this client was told not to answer
    InvalidAddress,        // the URL's host is no host (what() is the address); nothing was sent
    InvalidPort,           // the URL's port is no port 1-65535 (what() is its text); nothing sent
    Other                  // the connection broke or closed early, a refused method, no randomness
};

// What the operating system said of a failed connection or transfer: the errno of the socket
// call that failed, or the name lookup's verdict on the host. Empty for failures of HTTP itself.
struct SocketFault {
    enum class Lookup {
        none,
        nameNotFound,  // the name servers know no such name
        noAnswer,      // no name server answered (none configured, none reachable)
        failed,        // the lookup failed otherwise
    };
    int errorNumber = 0;
    Lookup lookup = Lookup::none;
};

// Every failure of a request: no connection, a time-out, an error status, a challenge that cannot
// be answered, a malformed answer. what() is the client's own (English) message.
class HttpError : public std::runtime_error {
public:
    HttpError(HttpFailure cause, const std::string& message, int status = 0,
              std::chrono::milliseconds limit = std::chrono::milliseconds(0))
        : std::runtime_error(message), cause_(cause), status_(status), limit_(limit) {}
    HttpError(HttpFailure cause, const std::string& message, SocketFault fault)
        : std::runtime_error(message), cause_(cause), status_(0), limit_(0), fault_(fault) {}

    HttpFailure cause() const { return cause_; }
    // The answer's HTTP status for Status and AuthenticationFailed (when a 401 arrived), else 0.
    int status() const { return status_; }
    // For TimedOut and ConnectTimedOut: the limit that ran out; otherwise 0.
    std::chrono::milliseconds limit() const { return limit_; }
    // For Connect and Other: what the operating system said, when it said anything.
    const SocketFault& socketFault() const { return fault_; }

private:
    HttpFailure cause_;
    int status_;
    std::chrono::milliseconds limit_;
    SocketFault fault_;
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
// within the same call, at most three times. Connecting, every wait for answer bytes and each whole
// answer are bounded by the time limits; a time-out is a failure like any other. An answer with
// Content-Encoding gzip or deflate is inflated; another coding fails the request.
//
// A request that is safe to repeat (every GET, and a POST marked so) and fails on a kept-alive
// connection before any byte of its answer arrived (the peer had closed it) is sent once more on
// a new connection. A POST not marked so is never sent twice by the client: it goes on a fresh
// connection, and its repeat after a 401 on the connection of the challenge only when the peer
// kept that open and it shows no end right before the repeat; a lost answer is a failure. Not
// thread-safe: one client serves one command at a time.
class HttpClient {
public:
    // Repeats of one request after a 401 before the next 401 is final.
    static constexpr int kMaxAuthRetries = 3;
    // Answers whose body exceeds this many bytes fail the request.
    static constexpr qint64 kMaxBodySize = 64LL * 1024 * 1024;
    static constexpr std::chrono::milliseconds kDefaultAnswerTimeout{120000};

    // readTimeout bounds each wait for the peer; answerTimeout bounds one answer from sending the
    // request to the answer's last byte, so that a peer dripping bytes is cut off too.
    HttpClient(std::chrono::milliseconds connectTimeout, std::chrono::milliseconds readTimeout,
               std::chrono::milliseconds answerTimeout = kDefaultAnswerTimeout);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void setUsername(const QString& user);
    void setPassword(const QString& password);
    void setReferer(const QString& referer);
    // Sent unchanged as X-HTTP-Method-Override (" PATCH" keeps its blank); empty: no header.
    void setMethodOverride(const QString& methodOverride);
    void setAuthorizationHandler(AuthorizationHandler handler);
    // Looked at while the client waits; raised, it ends the request at once
    // (HttpFailure::Cancelled).
    void setCancellation(const Cancellation* cancellation);
    // Marks the POSTs of this client as safe to send again when the connection was lost before
    // their answer began (an update, a replacement of the whole table); default: not safe.
    void setPostRepeatable(bool repeatable);
    // Whether a Basic challenge is answered (default yes). A client that knocks on doors it does
    // not know turns it off: Basic would hand the password in clear text to whoever asks.
    void setAnswerBasic(bool answer);
    // Whether this client has answered a Digest challenge (the peer asks for a login).
    bool answeredDigest() const;
    // Every request of this client fails with this error before anything is sent (an address
    // found wrong before the client was made).
    void refuseRequests(const HttpError& error);

    // Each returns the answer body as text (a GET's also as it came) or throws HttpError.
    // A GET's answer as it came, its text made when asked for (AnswerBody::text).
    AnswerBody get(const QString& url);
    // A GET's answer: the charset rules applied, then decodeUtf8Pairs (without the intermediate
    // text where the answer allows).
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
