#include "register/StateRequest.h"

#include <QScopeGuard>

namespace korslenta {

namespace {

const QString kStatePath = QStringLiteral("/cgi/state");

HttpClient& newStateClient(RegisterLink& link, CommandUi& ui) {
    HttpClient& client = link.newClient(ui);
    ui.log(QStringLiteral("Get запрос ") + kStatePath + u' ');
    return client;
}

}  // namespace

std::optional<QString> requestState(CommandContext& ctx, Failure& failure) {
    ClientRelease release(ctx.link);
    newStateClient(ctx.link, ctx.ui);
    return guardedGet(ctx, kStatePath, failure);
}

QString requestState(RegisterLink& link, CommandUi& ui, bool* digestAnswered) {
    ClientRelease release(link);
    HttpClient& client = newStateClient(link, ui);
    // Told before the client is released, whether the request succeeds or throws.
    const auto tell = qScopeGuard([&] {
        if (digestAnswered) *digestAnswered = client.answeredDigest();
    });
    return client.getJoiningUtf8Pairs(link.baseUrl() + kStatePath);
}

}  // namespace korslenta
