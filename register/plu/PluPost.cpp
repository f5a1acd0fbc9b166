#include "register/plu/PluPost.h"

namespace korslenta {

std::optional<QString> postToPluTable(CommandContext& ctx, const PluPost& post, Failure& failure) {
    ClientRelease release(ctx.link);
    HttpClient& client = ctx.link.newClient(ctx.ui);
    for (const QString& line : post.logBeforeSend) ctx.ui.log(line);
    if (!post.methodOverride.isEmpty()) client.setMethodOverride(post.methodOverride);
    // Only a plain POST adds: an update or the emptying of the table, carried out twice, leaves
    // the register as once would, so only those may go again after a lost connection.
    client.setPostRepeatable(!post.methodOverride.isEmpty());
    const auto answerChallengesWithSettings = [&] {
        client.setUsername(QString());
        client.setPassword(QString());
        client.setAuthorizationHandler(authorizationForPost(ctx.ui, ctx.link.settings()));
    };
    answerChallengesWithSettings();
    const QString url = ctx.link.baseUrl() + kPluTablePath;
    for (;;) {
        try {
            QString answer =
                std::visit([&](const auto& body) { return client.post(url, body); }, post.body);
            ctx.link.requestAnswered(ctx.ui);
            return answer;
        } catch (const HttpError& error) {
            if (ctx.link.askNewCredentials(ctx.ui, error)) {
                answerChallengesWithSettings();
                continue;
            }
            failure = failureOf(error);
            commonFailureReport(
                ctx.ui, failure,
                !(post.cancelInSummary && failure.cause == FailureCause::Cancelled));
            return std::nullopt;
        }
    }
}

}  // namespace korslenta
