#include "register/ConnectCommands.h"

#include "register/StateRequest.h"
#include "register/StateValues.h"
#include "table/ItemTable.h"

namespace korslenta {

namespace {

RegistrationOutcome registration(CommandContext& ctx, const QString& path) {
    RegistrationOutcome outcome;
    ClientRelease release(ctx.link);
    ctx.link.newClient(ctx.ui);
    ctx.ui.log(QStringLiteral("проверка связи с рро"));
    ctx.ui.log(QStringLiteral("Get запрос ") + path + QLatin1Char(' '));
    outcome.registered = guardedGet(ctx, path, outcome.failure).has_value();
    // The address was refused and its box shown: the list request would be refused the same.
    if (outcome.failure.cause == FailureCause::InvalidAddress) return outcome;

    HttpClient& second = ctx.link.newClient(ctx.ui);
    ctx.ui.log(QStringLiteral("Get запрос /cgi/tbl/whiteIP "));
    // Not guarded: a failure ends the command and reaches the application's error report.
    outcome.list =
        second.getJoiningUtf8Pairs(ctx.link.baseUrl() + QStringLiteral("/cgi/tbl/whiteIP"));
    ctx.ui.log(outcome.list);
    ctx.ui.messageBox(outcome.list, kCaptionProgram);
    return outcome;
}

}  // namespace

ConnectOutcome connectRegister(CommandContext& ctx) {
    ConnectOutcome outcome;
    ctx.table.setEditing(false);
    const std::optional<QString> answer = requestState(ctx, outcome.failure);
    outcome.answered = answer.has_value();
    if (!outcome.answered) return outcome;  // the failure report told it; the labels stay
    outcome.answer = *answer;

    const StateValues state = readStateAnswer(outcome.answer);
    for (const QString& model : state.models) {
        ctx.ui.setModelCaption(model);
        outcome.model = model;
    }
    for (const QString& serial : state.serials) {
        ctx.ui.setSerialCaption(serial);
        outcome.serial = serial;
    }
    ctx.ui.log(outcome.answer);
    return outcome;
}

RegistrationOutcome registerThisPc(CommandContext& ctx) {
    return registration(ctx, QStringLiteral("/cgi/proc/register"));
}

RegistrationOutcome unregisterThisPc(CommandContext& ctx) {
    return registration(ctx, QStringLiteral("/cgi/proc/register?clear"));
}

}  // namespace korslenta
