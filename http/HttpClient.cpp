#include "http/HttpClient.h"

#include "http/AnswerReader.h"
#include "http/AnswerText.h"
#include "http/Challenge.h"
#include "http/ContentCoding.h"
#include "http/CookieJar.h"
#include "http/HttpConnection.h"
#include "http/MediaType.h"
#include "http/RequestHead.h"

namespace korslenta {

namespace {

std::string statusLine(const HttpAnswer& answer) {
    // The version is held as a two-digit number: 11 is written as "HTTP/1.1".
    return "HTTP/1." + std::to_string(answer.version % 10) + " " + std::to_string(answer.status) +
           " " + answer.reason;
}

HttpError statusError(const HttpAnswer& answer) {
    return HttpError(answer.status == 401 ? HttpFailure::AuthenticationFailed : HttpFailure::Status,
                     statusLine(answer), answer.status);
}

// A challenge that offers only "auth-int" is not answered.
bool qopAnswerable(const Challenge& challenge) {
    const auto qop = challenge.parameter("qop");
    // A challenge without qop can be answered too; the digest then takes its older form without a
    // counter.
    return !qop || offersQopAuth(*qop);
}

}  // namespace

struct HttpClient::Impl {
    Impl(std::chrono::milliseconds connectTimeout, std::chrono::milliseconds readTimeout,
         std::chrono::milliseconds answerTimeout)
        : connection(connectTimeout, readTimeout, answerTimeout), reader(connection) {}

    // Must stay declared before the reader, which is built from it: members are set up in the
    // order of their declaration.
    HttpConnection connection;
    AnswerReader reader;
    QString username;
    QString password;
    QString referer;
    QString methodOverride;
    AuthorizationHandler handler;
    bool postRepeatable = false;
    bool answerBasic = true;
    // Once set, every request fails with this error before anything is sent.
    std::optional<HttpError> refusal;
    CookieJar cookies;
    // Authentication state of the last digest challenge answered.
    std::optional<std::string> heldNonce;
    // The count the next digest answer will carry. It has to grow with each use of the same nonce,
    // because a peer may take a repeated count for a replayed request.
    unsigned nonceCount = 1;

    // What the digest of one request is computed over; the handler may name others.
    struct DigestTarget {
        QString method;
        QString uri;
    };

    AnswerBody perform(const QString& method, const QString& url, BodyKind kind,
                       const QByteArray& body);
    QString post(const QString& url, BodyKind kind, const QByteArray& body) {
        const AnswerBody answer = perform(QStringLiteral("POST"), url, kind, body);
        return answerText(answer.contentType(), answer.bytes());
    }
    // How a request may meet a connection the peer kept open.
    enum class Reuse {
        never,     // always a fresh connection
        once,      // the open one, never sent again: the repeat of an add after its 401
        withRetry  // the open one, and once more on a fresh one when it died unanswered
    };
    HttpAnswer exchange(const RequestHead& head, const QByteArray& body, Reuse reuse);
    HttpAnswer sendAndRead(const QByteArray& request);
    void keepOrClose(const HttpAnswer& answer, bool http11);
    QString answerChallenge(const HttpAnswer& answer, DigestTarget& target);
    void dropConnection() {
        connection.close();
        reader.reset();
    }
};

AnswerBody HttpClient::Impl::perform(const QString& method, const QString& url, BodyKind kind,
                                     const QByteArray& body) {
    if (refusal) throw *refusal;
    RequestHead head;
    head.method = method;
    head.http11 = method == QStringLiteral("GET");
    head.url = RequestUrl::parse(url);
    if (!head.http11 && (requiresHttp11(method) || requiresHttp11(methodOverride)))
        throw HttpError(HttpFailure::Other, "Request method requires HTTP version 1.1");
    head.referer = referer;
    head.body = kind;
    head.bodyLength = body.size();
    head.methodOverride = methodOverride;

    const bool repeatable = head.http11 || postRepeatable;
    DigestTarget target{method, head.url.target};
    for (int repeats = 0;; ++repeats) {
        head.cookies = cookies.headerFor(head.url.address.host);
        // The repeat after a 401 follows its challenge on the connection that carried it when
        // the peer kept that open, as HTTP lets it; an add still goes only once.
        const Reuse reuse = repeatable    ? Reuse::withRetry
                            : repeats > 0 ? Reuse::once
                                          : Reuse::never;
        const HttpAnswer answer = exchange(head, body, reuse);
        for (const std::string& value : answer.fieldValues("Set-Cookie"))
            cookies.store(head.url.address.host, value);
        keepOrClose(answer, head.http11);

        if (answer.status >= 200 && answer.status <= 299) {
            return AnswerBody(answer.field("Content-Type"),
                              decodeContentCoding(answer.field("Content-Encoding"), answer.body,
                                                  std::uint64_t(kMaxBodySize)));
        }
        if (answer.status != 401 || repeats == kMaxAuthRetries) throw statusError(answer);
        head.authorization = answerChallenge(answer, target);
    }
}

HttpAnswer HttpClient::Impl::exchange(const RequestHead& head, const QByteArray& body,
                                      Reuse reuse) {
    QByteArray request = head.bytes();
    request.append(body);
    // A request that must not be sent twice goes into a kept-alive connection only right behind
    // the challenge that connection carried, once it shows no end: the peer may still close it
    // at the moment the request arrives, and then nothing tells whether it was carried out. Such
    // a request is never sent again; its lost answer is a failure.
    if (reuse != Reuse::never &&
        connection.isOpenTo(head.url.address.host, head.url.address.port) &&
        !connection.peerHasClosed()) {
        try {
            return sendAndRead(request);
        } catch (const HttpError& e) {
            dropConnection();
            // The peer may close a kept-alive connection at any moment, also while the request is
            // on its way; until a byte of the answer has come, nothing says that the request was
            // served, so one that is safe to repeat goes once more on a connection of its own. A
            // peer that stays silent is not asked twice.
            if (reuse == Reuse::once || reader.answerBegun() ||
                e.cause() == HttpFailure::TimedOut || e.cause() == HttpFailure::Cancelled)
                throw;
        } catch (...) {
            dropConnection();
            throw;
        }
    }
    dropConnection();
    try {
        connection.open(head.url.address.host, head.url.address.port);
        return sendAndRead(request);
    } catch (...) {
        dropConnection();
        throw;
    }
}

HttpAnswer HttpClient::Impl::sendAndRead(const QByteArray& request) {
    // Must come before the write: exchange later asks answerBegun, and the reply has to concern
    // this request, not the one before it.
    reader.startAnswer();
    connection.startAnswerClock();
    connection.write(request.constData(), std::size_t(request.size()));
    return reader.read(std::uint64_t(kMaxBodySize));
}

void HttpClient::Impl::keepOrClose(const HttpAnswer& answer, bool http11) {
    const std::string connectionField =
        toLowerAscii(trimBlanks(answer.field("Connection").value_or("")));
    // An HTTP/1.0 answer, like every answer to an HTTP/1.0 request, ends its connection unless it
    // says keep-alive.
    const bool keep = http11 && answer.version == 11 ? connectionField != "close"
                                                     : connectionField == "keep-alive";
    // After a 101 the connection speaks another protocol: nothing more of it is HTTP.
    if (!keep || answer.endedByClose || answer.status == 101) dropConnection();
}

// Picks a challenge, settles the credentials and returns the Authorization value, or throws when
// there is nothing to answer with. If none can be answered, an unknown digest algorithm is
// reported first, then Basic being switched off, and only then the plain 401.
QString HttpClient::Impl::answerChallenge(const HttpAnswer& answer, DigestTarget& target) {
    // The first challenge we can answer, in the peer's order (RFC 7616: the preferred first).
    std::optional<Challenge> challenge;
    std::optional<std::string> unknownAlgorithm;
    bool basicOffered = false;
    for (const std::string& value : answer.fieldValues("WWW-Authenticate")) {
        Challenge candidate = Challenge::parse(value);
        if (candidate.isScheme("basic")) {
            basicOffered = true;
            if (!answerBasic) continue;
        } else if (!candidate.isScheme("digest") || !qopAnswerable(candidate)) {
            continue;
        } else if (const std::string algorithm = candidate.parameter("algorithm").value_or("MD5");
                   !digestAlgorithmKnown(algorithm)) {
            // Remembered, not thrown, because a later challenge may still be one we can answer.
            // The first such name goes into the error.
            if (!unknownAlgorithm) unknownAlgorithm = algorithm;
            continue;
        }
        challenge = std::move(candidate);
        break;
    }
    if (!challenge && unknownAlgorithm)
        throw HttpError(HttpFailure::UnsupportedAlgorithm, *unknownAlgorithm, answer.status);
    if (!challenge && basicOffered && !answerBasic)
        throw HttpError(HttpFailure::BasicNotAnswered, "Basic authentication is not answered.",
                        answer.status);
    if (!challenge) throw statusError(answer);
    // A password of blanks alone counts as none here, though a password that passes is used
    // untrimmed.
    if (!handler && password.trimmed().isEmpty()) throw statusError(answer);

    const bool digest = challenge->isScheme("digest");
    const std::string algorithm = challenge->parameter("algorithm").value_or("MD5");
    if (digest) {
        const std::string nonce = challenge->parameter("nonce").value_or("");
        // An empty heldNonce differs from every string, even from an empty nonce, so after the
        // first digest challenge it holds a value and can be dereferenced below. The same nonce
        // again goes on counting 1, 2, 3; a new one starts at 1.
        if (heldNonce != nonce) {
            heldNonce = nonce;
            nonceCount = 1;
        }
    }

    // A request without a user name takes its credentials from the handler; with no handler
    // there are none to answer with.
    if (username.isEmpty()) {
        if (!handler) throw statusError(answer);
        Authentication authentication{digest ? QStringLiteral("Digest") : QStringLiteral("Basic"),
                                      username,
                                      password,
                                      target.uri,
                                      target.method,
                                      target.uri};
        // A handler that returns false declines, and the 401 goes to the caller.
        if (!handler(authentication)) throw statusError(answer);
        // Kept in the client: once the user name is not empty, later challenges are answered
        // without asking the handler again.
        username = authentication.username;
        password = authentication.password;
        target.uri = authentication.uri;
        target.method = authentication.method;
    }

    if (!digest) return basicAuthorization(username, password);

    DigestInput input;
    input.username = username;
    input.password = password;
    input.realm = challenge->parameter("realm").value_or("");
    input.nonce = *heldNonce;
    input.algorithm = algorithm;
    input.opaque = challenge->parameter("opaque");
    // Its presence is enough, since qopAnswerable has already passed over lists that do not offer
    // "auth".
    input.qopAuth = challenge->parameter("qop").has_value();
    input.charsetUtf8 = toLowerAscii(challenge->parameter("charset").value_or("")) == "utf-8";
    input.cnonce = newCnonce();
    input.nonceCount = nonceCount++;
    input.method = target.method;
    input.uri = target.uri;
    return digestAuthorization(input);
}

HttpClient::HttpClient(std::chrono::milliseconds connectTimeout,
                       std::chrono::milliseconds readTimeout,
                       std::chrono::milliseconds answerTimeout)
    : impl_(std::make_unique<Impl>(connectTimeout, readTimeout, answerTimeout)) {}
// Defined here because Impl is complete only in this place, and unique_ptr needs the whole type to
// delete it.
HttpClient::~HttpClient() = default;

void HttpClient::setUsername(const QString& user) {
    impl_->username = user;
}
void HttpClient::setPassword(const QString& password) {
    impl_->password = password;
}
void HttpClient::setReferer(const QString& referer) {
    impl_->referer = referer;
}
void HttpClient::setMethodOverride(const QString& methodOverride) {
    impl_->methodOverride = methodOverride;
}
void HttpClient::setAuthorizationHandler(AuthorizationHandler handler) {
    impl_->handler = std::move(handler);
}
void HttpClient::setCancellation(const Cancellation* cancellation) {
    impl_->connection.setCancellation(cancellation);
}
void HttpClient::setPostRepeatable(bool repeatable) {
    impl_->postRepeatable = repeatable;
}
void HttpClient::setAnswerBasic(bool answer) {
    impl_->answerBasic = answer;
}
bool HttpClient::answeredDigest() const {
    return impl_->heldNonce.has_value();
}
void HttpClient::refuseRequests(const HttpError& error) {
    impl_->refusal = error;
}

AnswerBody HttpClient::get(const QString& url) {
    return impl_->perform(QStringLiteral("GET"), url, BodyKind::none, {});
}

QString HttpClient::getJoiningUtf8Pairs(const QString& url) {
    return get(url).text();
}

QString HttpClient::post(const QString& url, const QStringList& lines) {
    return impl_->post(url, BodyKind::list, listBody(lines));
}

QString HttpClient::post(const QString& url, const QByteArray& stream) {
    return impl_->post(url, BodyKind::stream, stream);
}

}  // namespace korslenta
