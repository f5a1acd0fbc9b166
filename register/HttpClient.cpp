/*
 * Lets no request succeed: get and both post overloads throw HttpError, so a caller gets an
 * exception and never an answer. The setters drop their arguments, so nothing set beforehand
 * changes that.
 */
#include "register/HttpClient.h"

namespace korslenta {

struct HttpClient::Impl {};

HttpClient::HttpClient(std::chrono::milliseconds, std::chrono::milliseconds) : impl_(std::make_unique<Impl>()) {}
// Defaulted here, where Impl is complete and can be deleted.
HttpClient::~HttpClient() = default;
void HttpClient::setUsername(const QString&) {}
void HttpClient::setPassword(const QString&) {}
void HttpClient::setReferer(const QString&) {}
void HttpClient::setMethodOverride(const QString&) {}
void HttpClient::setAuthorizationHandler(AuthorizationHandler) {}
void HttpClient::setMaxBodySize(qint64) {}
QString HttpClient::get(const QString&) { throw HttpError("not available"); }
QString HttpClient::post(const QString&, const QStringList&) { throw HttpError("not available"); }
QString HttpClient::post(const QString&, const QByteArray&) { throw HttpError("not available"); }

}  // namespace korslenta
