#include "http/HttpClient.h"

#include "http/AnswerReader.h"
#include "http/AnswerText.h"
#include "http/Challenge.h"
#include "http/CookieJar.h"
#include "http/HttpConnection.h"
#include "http/MediaType.h"
#include "http/RequestHead.h"

namespace korslenta {

namespace {

std::string statusLine(const HttpAnswer& answer) {
    return "HTTP/1." + std::to_string(answer.version % 10) + " " + std::to_string(answer.status) +
           " " + answer.reason;
}

HttpError statusError(const HttpAnswer& answer) {
    return HttpError(answer.status == 401 ? HttpFailure::AuthenticationFailed : HttpFailure::Status,
                     statusLine(answer), answer.status);
}

bool isAnswerable(const Challenge& challenge) {
    if (challenge.isScheme("basic")) return true;
    if (!challenge.isScheme("digest")) return false;
    // A challenge that offers only "auth-int" is not answered.
    const auto qop = challenge.parameter("qop");
    return !qop || offersQopAuth(*qop);
}

}  // namespace

struct HttpClient::Impl {
    Impl(std::chrono::milliseconds connectTimeout, std::chrono::milliseconds readTimeout,
         std::chrono::milliseconds answerTimeout)
        : connection(connectTimeout, readTimeout, answerTimeout), reader(connection) {}

    HttpConnection connection;
    AnswerReader reader;
    QString username;
    QString password;
    QString referer;
    QString methodOverride;
    AuthorizationHandler handler;
    CookieJar cookies;
    // Authentication state of the last digest challenge answered.
    std::optional<std::string> heldNonce;
    unsigned nonceCount = 1;

    // What the digest of one request is computed over; the handler may name others.
    struct DigestTarget {
        QString method;
        QString uri;
    };

    QString perform(const QString& method, const QString& url, BodyKind kind,
                    const QByteArray& body, bool joinUtf8Pairs = false);
    HttpAnswer exchange(const RequestHead& head, const QByteArray& body);
    HttpAnswer sendAndRead(const QByteArray& request);
    void keepOrClose(const HttpAnswer& answer, bool http11);
    QString answerChallenge(const HttpAnswer& answer, DigestTarget& target);
    void dropConnection() {
        connection.close();
        reader.reset();
    }
};

QString HttpClient::Impl::perform(const QString& method, const QString& url, BodyKind kind,
                                  const QByteArray& body, bool joinUtf8Pairs) {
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

    DigestTarget target{method, head.url.target};
    for (int repeats = 0;; ++repeats) {
        head.cookies = cookies.headerFor(head.url.host);
        const HttpAnswer answer = exchange(head, body);
        for (const std::string& value : answer.fieldValues("Set-Cookie"))
            cookies.store(head.url.host, value);
        keepOrClose(answer, head.http11);

        if (answer.status >= 200 && answer.status <= 299) {
            const QByteArray bytes =
                QByteArray::fromRawData(answer.body.data(), qsizetype(answer.body.size()));
            return joinUtf8Pairs ? answerTextJoiningUtf8Pairs(answer.field("Content-Type"), bytes)
                                 : answerText(answer.field("Content-Type"), bytes);
        }
        if (answer.status != 401 || repeats == kMaxAuthRetries) throw statusError(answer);
        head.authorization = answerChallenge(answer, target);
    }
}

HttpAnswer HttpClient::Impl::exchange(const RequestHead& head, const QByteArray& body) {
    QByteArray request = head.bytes();
    request.append(body);
    if (connection.isOpenTo(head.url.host, head.url.port) && !connection.peerHasClosed()) {
        try {
            return sendAndRead(request);
        } catch (const HttpError& e) {
            dropConnection();
            // The peer may close a kept-alive connection at any moment, also while the request is
            // on its way; until a byte of the answer has come, nothing says that the request was
            // served, so it goes once more on a connection of its own. A peer that stays silent
            // is not asked twice.
            if (reader.answerBegun() || e.cause() == HttpFailure::TimedOut) throw;
        } catch (...) {
            dropConnection();
            throw;
        }
    }
    dropConnection();
    try {
        connection.open(head.url.host, head.url.port);
        return sendAndRead(request);
    } catch (...) {
        dropConnection();
        throw;
    }
}

HttpAnswer HttpClient::Impl::sendAndRead(const QByteArray& request) {
    reader.startAnswer();
    connection.startAnswerClock();
    connection.write(request.constData(), std::size_t(request.size()));
    return reader.read(std::uint64_t(kMaxBodySize));
}

void HttpClient::Impl::keepOrClose(const HttpAnswer& answer, bool http11) {
    const std::string connectionField =
        toLowerAscii(trimBlanks(answer.field("Connection").value_or("")));
    const bool keep = http11 ? connectionField != "close" : connectionField == "keep-alive";
    if (!keep || answer.endedByClose) dropConnection();
}

QString HttpClient::Impl::answerChallenge(const HttpAnswer& answer, DigestTarget& target) {
    std::optional<Challenge> challenge;
    for (const std::string& value : answer.fieldValues("WWW-Authenticate")) {
        Challenge candidate = Challenge::parse(value);
        if (isAnswerable(candidate)) {
            challenge = std::move(candidate);
            break;
        }
    }
    if (!challenge) throw statusError(answer);
    if (!handler && password.trimmed().isEmpty()) throw statusError(answer);

    const bool digest = challenge->isScheme("digest");
    const std::string algorithm = challenge->parameter("algorithm").value_or("MD5");
    if (digest) {
        const std::string lower = toLowerAscii(algorithm);
        if (lower != "md5" && lower != "md5-sess")
            throw HttpError(
                HttpFailure::AuthenticationFailed,
                "Unsupported hash algorithm. This implementation supports only MD5 encoding.",
                answer.status);
        const std::string nonce = challenge->parameter("nonce").value_or("");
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
        if (!handler(authentication)) throw statusError(answer);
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
    input.qopAuth = challenge->parameter("qop").has_value();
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
QString HttpClient::getJoiningUtf8Pairs(const QString& url) {
    return impl_->perform(QStringLiteral("GET"), url, BodyKind::none, {}, true);
}

QString HttpClient::post(const QString& url, const QStringList& lines) {
    return impl_->perform(QStringLiteral("POST"), url, BodyKind::list, listBody(lines));
}

QString HttpClient::post(const QString& url, const QByteArray& stream) {
    return impl_->perform(QStringLiteral("POST"), url, BodyKind::stream, stream);
}

}  // namespace korslenta
