#include "register/RegisterLink.h"

#include <QLocale>

#include <thread>

namespace korslenta {

RegisterLink::RegisterLink(RegisterSettings settings) : settings_(std::move(settings)) {}
RegisterLink::~RegisterLink() = default;

HttpClient& RegisterLink::newClient(CommandUi& ui) {
    client_ = std::make_unique<HttpClient>(settings_.connectTimeout, settings_.readTimeout,
                                           settings_.answerTimeout);
    baseUrl_ = QStringLiteral("http://") + ui.address();
    ui.log(QStringLiteral("проверка связи с рро"));
    client_->setUsername(settings_.user);
    client_->setPassword(settings_.password);
    client_->setReferer(baseUrl_ + QStringLiteral("/index.html"));
    return *client_;
}

void RegisterLink::release() {
    client_.reset();
}

namespace {

QString seconds(std::chrono::milliseconds limit) {
    return QLocale(QLocale::Russian).toString(limit.count() / 1000.0, 'g', 3);
}

}  // namespace

Failure failureOf(const HttpError& error) {
    switch (error.cause()) {
        case HttpFailure::Connect:
            return {FailureCause::NoConnection, 0,
                    QString::fromUtf8(error.what()).contains(QStringLiteral("refused"))
                        ? QStringLiteral("соединение отклонено")
                        : QStringLiteral("соединение не установлено")};
        case HttpFailure::TimedOut:
            return {FailureCause::TimedOut, 0,
                    QStringLiteral("нет ответа за %1 с").arg(seconds(error.limit()))};
        case HttpFailure::AuthenticationFailed:
            return {FailureCause::AuthenticationFailed, 401,
                    QStringLiteral("неверный логин или пароль (401)")};
        case HttpFailure::Malformed:
            return {FailureCause::MalformedAnswer, 0, QStringLiteral("ответ РРО не разобран")};
        case HttpFailure::Status:
            return {FailureCause::HttpStatus, error.status(),
                    QStringLiteral("РРО ответил кодом %1").arg(error.status())};
        case HttpFailure::TooLarge:
            return {FailureCause::MalformedAnswer, 0, QStringLiteral("ответ РРО слишком велик")};
        case HttpFailure::Other:
            break;
    }
    return {FailureCause::Other, 0, QStringLiteral("соединение прервано")};
}

std::optional<QString> guardedGet(CommandContext& ctx, const QString& path, Failure& failure) {
    try {
        return ctx.link.client()->getJoiningUtf8Pairs(ctx.link.baseUrl() + path);
    } catch (const HttpError& error) {
        failure = failureOf(error);
    } catch (const std::exception& error) {
        failure = {FailureCause::Other, 0, QString::fromUtf8(error.what())};
    }
    commonFailureReport(ctx.ui, failure);
    return std::nullopt;
}

void commonFailureReport(CommandUi& ui, const Failure& failure) {
    ui.log(QStringLiteral("Нет связи с РРО"));
    // The box keeps its one text; the log says what lay behind it.
    if (!failure.reason.isEmpty()) ui.log(QStringLiteral("причина: ") + failure.reason);
    ui.messageBox(QStringLiteral("Нет связи с РРО. Проверте настройки"), kCaptionError);
}

AuthorizationHandler authorizationForPost(CommandUi& ui, const RegisterSettings& settings) {
    return
        [&ui, user = settings.user, password = settings.password](Authentication& authentication) {
            authentication.username = user;
            authentication.password = password;
            if (authentication.scheme == QStringLiteral("Digest")) {
                ui.log(QStringLiteral("Аутентификация Digest"));
                // The register refuses a digest answer that follows its challenge too closely.
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                authentication.uri = authentication.requestTarget;
                authentication.method = QStringLiteral("POST");
            }
            return true;
        };
}

}  // namespace korslenta
