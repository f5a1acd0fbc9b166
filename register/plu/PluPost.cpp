#include "register/plu/PluPost.h"

namespace korslenta {

std::optional<QString> postToPluTable(CommandContext& ctx, const PluPost& post, Failure& failure) {
    ClientRelease release(ctx.link);
    HttpClient& client = ctx.link.newClient(ctx.ui);
    for (const QString& line : post.logBeforeSend) ctx.ui.log(line);
    client.setUsername(QString());
    client.setPassword(QString());
    if (!post.methodOverride.isEmpty()) client.setMethodOverride(post.methodOverride);
    // Only a plain POST adds: an update or the emptying of the table, carried out twice, leaves
    // the register as once would, so only those may go again after a lost connection.
    client.setPostRepeatable(!post.methodOverride.isEmpty());
    client.setAuthorizationHandler(authorizationForPost(ctx.ui, ctx.link.settings()));
    try {
        const QString url = ctx.link.baseUrl() + kPluTablePath;
        return std::visit([&](const auto& body) { return client.post(url, body); }, post.body);
    } catch (const HttpError& error) {
        failure = failureOf(error);
        commonFailureReport(ctx.ui, failure);
        return std::nullopt;
    }
}

}  // namespace korslenta
