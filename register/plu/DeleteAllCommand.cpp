/*
 * Empties the register's PLU table by posting an empty JSON array with a PUT override, then
 * reports through the log and a message box. The button handler runs the same function and drops
 * its result.
 */
#include "register/plu/PluCommands.h"

namespace korslenta {

bool deleteAllPlu(CommandContext& ctx) {
    CommandUi& ui = ctx.ui;
    bool answered = false;
    QString answer;
    {
        ClientRelease release(ctx.link);
        HttpClient& client = ctx.link.httpsetup(ui);
        ui.log(QStringLiteral("удаление кодов РРО"));
        // With user name and password blank, the register's challenge is left to the authorization
        // handler set below.
        client.setUsername(QString());
        client.setPassword(QString());
        client.setMethodOverride(QStringLiteral(" PUT"));
        const QStringList body{QStringLiteral("[]")};
        client.setAuthorizationHandler(IdHTTP1Authorization(ui, ctx.link.settings()));
        try {
            ui.log(QStringLiteral("Post запрос /cgi/tbl/PLU метод PUT "));
            answer = client.post(ctx.link.BaseUrl() + QStringLiteral("/cgi/tbl/PLU"), body);
            // Reached only when post returns, so an HttpError leaves it false.
            answered = true;
        } catch (const HttpError&) {
            commonFailureReport(ui);
        }
        ui.log(QStringLiteral("ответ РРО:"));
        ui.log(answer);
        ui.messageBox(QStringLiteral("завершено"), kCaptionProgram);
    }
    return answered;
}

void Button3Click(CommandContext& ctx) {
    deleteAllPlu(ctx);
}

}  // namespace korslenta
