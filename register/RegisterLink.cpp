/*
 * Carries a register command's HTTP exchange and puts what goes wrong into words for the user. A
 * command first makes a client with newClient, which takes the address from the window and the
 * credentials and limits from the link's settings; guardedGetAnswer then sends requests on that
 * client and needs it to be there. When the register refuses the credentials, askNewCredentials
 * changes the settings and the request is sent again. Other errors pass through failureOf, which
 * gives a cause and a text, and commonFailureReport logs and shows them. POST commands get their
 * credentials through the handler from authorizationForPost instead.
 */
#include "register/RegisterLink.h"

#include <QLocale>

#include "core/FileErrors.h"
#include "http/HostPort.h"

#include <cerrno>
#include <thread>
#include <utility>

namespace korslenta {

RegisterLink::RegisterLink(RegisterSettings settings) : settings_(std::move(settings)) {}
RegisterLink::~RegisterLink() = default;

namespace {

// Control characters as \r, \n, \t or \xNN, so that a message shows what the text holds.
QString visible(const QString& text) {
    // Works on one UTF-16 unit at a time: an escape character (0x1b) comes out as \x1b, a delete
    // as \x7f. A backslash already in the text is not doubled, so the result is for reading and
    // cannot be turned back.
    QString out;
    for (const QChar c : text) {
        if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

QString invalidAddressText(HostPortError::Part part, const QString& text) {
    // Whatever is not the port gets the address wording, so a part added to the enumeration later
    // would too.
    return (part == HostPortError::Part::port ? QStringLiteral("неверный порт: ")
                                              : QStringLiteral("неверный адрес РРО: ")) +
           visible(text);
}

}  // namespace

// Uses the same parser as newClient, so an address that passes here is not refused there.
std::optional<QString> addressError(const QString& address) {
    const ParsedHostPort parsed = parseHostPort(address);
    if (parsed.address) return std::nullopt;
    return invalidAddressText(parsed.error.part, parsed.error.text);
}

HttpClient& RegisterLink::newClient(CommandUi& ui) {
    // The new client is built before the assignment destroys the previous one. References to the
    // previous client, such as an earlier call returned, are dead from here on.
    client_ = std::make_unique<HttpClient>(settings_.connectTimeout, settings_.readTimeout,
                                           settings_.answerTimeout);
    const QString address = ui.address();
    baseUrl_ = QStringLiteral("http://") + address;
    // An address that is no address sends nothing: a path or a line break in it would otherwise
    // put text of the user's making on the wire.
    const ParsedHostPort parsed = parseHostPort(address);
    // The refusal is stored in the client, not returned, so callers get a client either way. The
    // error carries the offending text, and failureOf words it just as addressError does.
    if (!parsed.address)
        client_->refuseRequests(HttpError(parsed.error.part == HostPortError::Part::port
                                              ? HttpFailure::InvalidPort
                                              : HttpFailure::InvalidAddress,
                                          parsed.error.text.toStdString()));
    // Once per link: what the environment got wrong, and what stands instead.
    for (const QString& problem : std::exchange(settings_.environmentProblems, {})) ui.log(problem);
    ui.log(QStringLiteral("проверка связи с рро"));
    client_->setUsername(settings_.user);
    client_->setPassword(settings_.password);
    client_->setReferer(baseUrl_ + QStringLiteral("/index.html"));
    client_->setCancellation(cancellation_);
    client_->setAnswerBasic(settings_.answerBasic);
    return *client_;
}

void RegisterLink::release() {
    // Resetting an empty pointer does nothing, so a ClientRelease may still run after an explicit
    // release. client() gives null until the next newClient.
    client_.reset();
}

namespace {

QString seconds(std::chrono::milliseconds limit) {
    // Dividing by 1000.0 keeps the fraction: 2500 ms reads "2,5", with the Russian decimal comma,
    // and 10000 ms reads "10". Three significant digits are kept, so 1234 ms reads "1,23".
    return QLocale(QLocale::Russian).toString(limit.count() / 1000.0, 'g', 3);
}

// Why no connection came about: the name lookup's verdict, or the operating system's cause.
QString connectFailureText(const SocketFault& fault) {
    // The lookup's verdict goes first: without an address there was nothing to connect to, and
    // errorNumber has no say. Only Lookup::none goes on to the system's error.
    switch (fault.lookup) {
        case SocketFault::Lookup::nameNotFound:
            return QStringLiteral("имя не найдено в DNS");
        case SocketFault::Lookup::noAnswer:
            return QStringLiteral("DNS не ответил: имя не проверено");
        case SocketFault::Lookup::failed:
            return QStringLiteral("имя не разрешено через DNS");
        case SocketFault::Lookup::none:
            break;
    }
    // A refusal is the register's own answer (nothing listens on the port): it stands alone.
    if (fault.errorNumber == ECONNREFUSED) return systemErrorText(ECONNREFUSED);
    const QString notConnected = QStringLiteral("соединение не установлено");
    // Zero means the system named no cause, so the sentence ends without a colon and an error
    // text.
    if (fault.errorNumber == 0) return notConnected;
    // What the system refuses to connect to as given is nearly always a link-local IPv6 address
    // without the network it lies on.
    if (fault.errorNumber == EINVAL)
        return notConnected +
               QStringLiteral(
                   ": адрес не годится для соединения (адресу fe80::… нужен сетевой интерфейс: "
                   "[fe80::2%eth0])");
    return notConnected + QStringLiteral(": ") + systemErrorText(fault.errorNumber);
}

}  // namespace

Failure failureOf(const HttpError& error) {
    // Each case returns its own Failure except Other, which leaves the switch for the general text
    // at the end. What error.what() holds depends on the cause: the refused address or port, the
    // Digest algorithm or the content coding, so it is put into the text only in those cases.
    switch (error.cause()) {
        case HttpFailure::InvalidAddress:
        case HttpFailure::InvalidPort:
            return {FailureCause::InvalidAddress, 0,
                    invalidAddressText(error.cause() == HttpFailure::InvalidPort
                                           ? HostPortError::Part::port
                                           : HostPortError::Part::host,
                                       QString::fromStdString(error.what()))};
        case HttpFailure::Connect:
            return {FailureCause::NoConnection, 0, connectFailureText(error.socketFault())};
        // Shares its cause with Connect, since no connection came about in either; TimedOut below
        // is kept apart as a missing answer.
        case HttpFailure::ConnectTimedOut:
            return {
                FailureCause::NoConnection, 0,
                QStringLiteral("соединение не установлено за %1 с").arg(seconds(error.limit()))};
        case HttpFailure::TimedOut:
            return {FailureCause::TimedOut, 0,
                    QStringLiteral("нет ответа за %1 с").arg(seconds(error.limit()))};
        case HttpFailure::AuthenticationFailed:
            return {FailureCause::AuthenticationFailed, 401,
                    QStringLiteral("неверный логин или пароль (401)")};
        case HttpFailure::UnsupportedAlgorithm:
            return {FailureCause::AuthenticationFailed, 401,
                    QStringLiteral("РРО просит Digest с неизвестным алгоритмом %1")
                        .arg(QString::fromUtf8(error.what()))};
        case HttpFailure::BasicNotAnswered:
            return {FailureCause::AuthenticationFailed, 401,
                    QStringLiteral("требует вход (Basic)")};
        case HttpFailure::Malformed:
            return {FailureCause::MalformedAnswer, 0, kAnswerNotRead};
        case HttpFailure::UnsupportedCoding:
            return {
                FailureCause::MalformedAnswer, 0,
                kAnswerNotRead +
                    QStringLiteral(": неизвестное сжатие %1").arg(QString::fromUtf8(error.what()))};
        case HttpFailure::Status:
            // Must stand before the general status text, which would otherwise take 101 as well.
            if (error.status() == 101)
                return {FailureCause::HttpStatus, 101,
                        QStringLiteral("РРО ответил кодом 101: переходит на другой протокол, "
                                       "а не отвечает по HTTP")};
            return {FailureCause::HttpStatus, error.status(),
                    QStringLiteral("РРО ответил кодом %1").arg(error.status())};
        case HttpFailure::TooLarge:
            return {FailureCause::MalformedAnswer, 0, QStringLiteral("ответ РРО слишком велик")};
        case HttpFailure::Cancelled:
            return {FailureCause::Cancelled, 0, QStringLiteral("отменено пользователем")};
        case HttpFailure::Other:
            break;
    }
    // A socket error, if there is one, is added as the reason for the break.
    const int errorNumber = error.socketFault().errorNumber;
    QString reason = QStringLiteral("соединение прервано");
    if (errorNumber != 0) reason += QStringLiteral(": ") + systemErrorText(errorNumber);
    return {FailureCause::Other, 0, reason};
}

bool RegisterLink::askNewCredentials(CommandUi& ui, const HttpError& error) {
    // With kCredentialAsks at 2, the first and second refusals in a command ask the user; a third
    // returns false and the caller reports the failure. beginCommand sets the count back to 0.
    if (error.cause() != HttpFailure::AuthenticationFailed || error.status() != 401 ||
        credentialAsks_ >= kCredentialAsks)
        return false;
    ++credentialAsks_;
    const std::optional<Credentials> given = ui.askCredentials(settings_.user);
    if (!given) {
        credentialAsks_ = kCredentialAsks;  // declined: the rest of the command asks no more
        return false;
    }
    // Only the settings change here: clients made later get the new pair from newClient, but the
    // current one must be given it by the caller before the repeat.
    settings_.user = given->user;
    settings_.password = given->password;
    // Marks the pair as not yet proved; requestAnswered reports it once a request succeeds.
    credentialsGiven_ = true;
    ui.log(QStringLiteral("повтор запроса, пользователь ") + settings_.user);
    return true;
}

void RegisterLink::requestAnswered(CommandUi& ui) {
    if (!credentialsGiven_) return;
    // Cleared before the call so that one accepted pair is reported once, however many requests
    // follow. If a first pair was refused and a second taken, the settings hold the second, and
    // only that is reported.
    credentialsGiven_ = false;
    ui.credentialsAccepted({settings_.user, settings_.password});
}

std::optional<QString> guardedGet(CommandContext& ctx, const QString& path, Failure& failure) {
    std::optional<AnswerBody> answer = guardedGetAnswer(ctx, path, failure);
    if (!answer) return std::nullopt;
    return answer->text();
}

std::optional<AnswerBody> guardedGetAnswer(CommandContext& ctx, const QString& path,
                                           Failure& failure) {
    // The loop ends because a repeat needs askNewCredentials to return true: counting from 0, a
    // request is sent three times at most.
    for (;;) {
        try {
            // baseUrl_ ends with the address, so the path must bring its own leading slash.
            AnswerBody answer = ctx.link.client()->get(ctx.link.baseUrl() + path);
            ctx.link.requestAnswered(ctx.ui);
            return answer;
        } catch (const HttpError& error) {
            if (ctx.link.askNewCredentials(ctx.ui, error)) {
                // The client still holds the pair it was refused with; without these two calls the
                // repeat would send it again.
                ctx.link.client()->setUsername(ctx.link.settings().user);
                ctx.link.client()->setPassword(ctx.link.settings().password);
                continue;
            }
            failure = failureOf(error);
        } catch (const std::exception& error) {
            failure = {FailureCause::Other, 0, exceptionText(error)};
        }
        // Both handlers come here, with `failure` filled; on success it is left as the caller
        // passed it.
        commonFailureReport(ctx.ui, failure);
        return std::nullopt;
    }
}

void commonFailureReport(CommandUi& ui, const Failure& failure, bool box) {
    // Invalid addresses and cancellations return early; every other cause, a refused password or
    // an unreadable answer included, goes under the "no connection" heading with its reason
    // telling them apart.
    if (failure.cause == FailureCause::InvalidAddress) {
        ui.log(failure.reason);
        if (box) ui.messageBox(failure.reason, kCaptionError);
        return;
    }
    if (failure.cause == FailureCause::Cancelled) {
        ui.log(kCommandCancelled);
        if (box) ui.messageBox(kCommandCancelled, kCaptionProgram);
        return;
    }
    ui.log(QStringLiteral("Нет связи с РРО"));
    // Without a reason, no bare "причина: " is logged or shown.
    if (failure.reason.isEmpty()) {
        if (box) ui.messageBox(kNoConnectionBox, kCaptionError);
        return;
    }
    const QString cause = QStringLiteral("причина: ") + failure.reason;
    ui.log(cause);
    if (box) ui.messageBox(kNoConnectionBox + u'\n' + cause, kCaptionError);
}

AuthorizationHandler authorizationForPost(CommandUi& ui, const RegisterSettings& settings) {
    // User, password and pause are copied when the handler is made, so later changes to the
    // settings do not reach it. `ui` is held by reference and must outlive the handler.
    return [&ui, user = settings.user, password = settings.password,
            pause = settings.digestPause](Authentication& authentication) {
        authentication.username = user;
        authentication.password = password;
        // Other schemes need only the user and password set above. For Digest the method and URI
        // are part of what the response hash covers, so they must match the request being sent.
        if (authentication.scheme == QStringLiteral("Digest")) {
            ui.log(QStringLiteral("Аутентификация Digest"));
            // The register refuses a digest answer that follows its challenge too closely.
            if (pause.count() > 0) std::this_thread::sleep_for(pause);
            authentication.uri = authentication.requestTarget;
            authentication.method = QStringLiteral("POST");
        }
        return true;
    };
}

}  // namespace korslenta
