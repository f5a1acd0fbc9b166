#pragma once

#include <QString>

#include <memory>

#include <optional>

#include "core/CommandUi.h"
#include "core/Failure.h"
#include "core/Settings.h"
#include "http/Cancellation.h"
#include "http/HttpClient.h"

namespace korslenta {

class ItemTable;

// The per-window state of the register link: the base URL, the current client and the settings it
// is set up with. Each window (and each register in the command-line tool) has its own.
class RegisterLink {
public:
    explicit RegisterLink(RegisterSettings settings = RegisterSettings::fromEnvironment());
    ~RegisterLink();

    // Prepares a fresh client and makes it current: the base URL becomes "http://" + the address
    // field, the log gets the settings' environment problems (the first time only), then
    // "проверка связи с рро", the client gets the credentials, the referer
    // base URL + "/index.html" and the time limits. The previous client is released.
    HttpClient& newClient(CommandUi& ui);
    // Releases the current client (its connection, cookies and authentication state).
    void release();
    // Every client made from now on ends its request at once when this is raised; none: null.
    void setCancellation(const Cancellation* cancellation) { cancellation_ = cancellation; }

    // A command begins: the user may be asked for credentials again (askNewCredentials).
    void beginCommand() {
        credentialAsks_ = 0;
        credentialsGiven_ = false;
    }
    // The register refused the credentials of a request (its last 401): the user is asked for
    // others, at most kCredentialAsks times a command, and not again once they declined. True:
    // the settings hold the new ones, and the request is to be sent again with them.
    bool askNewCredentials(CommandUi& ui, const HttpError& error);
    // A request went through: credentials the user gave are reported as taken.
    void requestAnswered(CommandUi& ui);
    static constexpr int kCredentialAsks = 2;

    const QString& baseUrl() const { return baseUrl_; }
    // The current client (HttpClient), null between commands.
    korslenta::HttpClient* client() const { return client_.get(); }
    RegisterSettings& settings() { return settings_; }
    const RegisterSettings& settings() const { return settings_; }

private:
    RegisterSettings settings_;
    QString baseUrl_;
    std::unique_ptr<HttpClient> client_;
    const Cancellation* cancellation_ = nullptr;
    int credentialAsks_ = 0;
    bool credentialsGiven_ = false;
};

// Releases the command's client at the end of the scope, also when the command throws.
class ClientRelease {
public:
    explicit ClientRelease(RegisterLink& link) : link_(link) {}
    ~ClientRelease() { link_.release(); }
    ClientRelease(const ClientRelease&) = delete;
    ClientRelease& operator=(const ClientRelease&) = delete;

private:
    RegisterLink& link_;
};

// The box of the common failure report.
inline const QString kNoConnectionBox = QStringLiteral("Нет связи с РРО. Проверте настройки");
// What a command the user stopped says, in the log and in its box.
inline const QString kCommandCancelled = QStringLiteral("Команда отменена: отменено пользователем");

// Log "Нет связи с РРО", then the cause ("причина: …"), then the box "Нет связи с РРО. Проверте
// настройки" captioned "Ошибка" with the same cause under it. An address that is no address is no
// matter of the connection: its cause ("неверный адрес РРО: …") is logged and shown in the box
// instead. A request the user stopped logs and shows kCommandCancelled. Without `box` only the
// log lines: the command's own closing box tells the rest.
void commonFailureReport(CommandUi& ui, const Failure& failure, bool box = true);

// Why the text is no register address: "неверный адрес РРО: …" or "неверный порт: …", the text
// with its control characters made visible; nothing when it is one. The one check of every
// address the user gives (the window's field, prog.ini, -a, -A files).
std::optional<QString> addressError(const QString& address);

// The authorization handler of the POST commands: gives the register credentials; for Digest it
// logs "Аутентификация Digest", waits the settings' Digest pause and names "POST" and the request
// target.
AuthorizationHandler authorizationForPost(CommandUi& ui, const RegisterSettings& settings);

// What every register command works on.
struct CommandContext {
    CommandUi& ui;
    ItemTable& table;
    RegisterLink& link;
};

// The cause of an answer that is not what it must be (not HTTP, not one whole JSON text).
inline const QString kAnswerNotRead = QStringLiteral("ответ РРО не разобран");

// A failed request as data: its cause and the cause in words.
Failure failureOf(const HttpError& error);

// A guarded GET of the base URL + path on the current client: the answer, passed through
// decodeUtf8Pairs. A failure runs the common failure report, is kept in `failure` and gives
// nothing.
std::optional<QString> guardedGet(CommandContext& ctx, const QString& path, Failure& failure);
// The same answer as it came, for a reader that takes its bytes (AnswerBody).
std::optional<AnswerBody> guardedGetAnswer(CommandContext& ctx, const QString& path,
                                           Failure& failure);

}  // namespace korslenta
