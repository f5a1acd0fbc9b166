#include "register/ConnectCommands.h"

#include "register/StateValues.h"
#include "table/ItemTable.h"

namespace korslenta {

namespace {

void registration(CommandContext& ctx, const QString& path) {
    ClientRelease release(ctx.link);
    ctx.link.httpsetup(ctx.ui);
    ctx.ui.log(QStringLiteral("проверка связи с рро"));
    ctx.ui.log(QStringLiteral("Get запрос ") + path + QLatin1Char(' '));
    QString answer;
    guardedGet(ctx, path, answer);

    HttpClient& second = ctx.link.httpsetup(ctx.ui);
    ctx.ui.log(QStringLiteral("Get запрос /cgi/tbl/whiteIP "));
    // Not guarded: a failure ends the command and reaches the application's error report.
    answer = second.getJoiningUtf8Pairs(ctx.link.BaseUrl() + QStringLiteral("/cgi/tbl/whiteIP"));
    ctx.ui.log(answer);
    ctx.ui.messageBox(answer, kCaptionProgram);
}

}  // namespace

void подключитьClick(CommandContext& ctx) {
    ctx.table.setEditing(false);
    ClientRelease release(ctx.link);
    ctx.link.httpsetup(ctx.ui);
    ctx.ui.log(QStringLiteral("Get запрос /cgi/state "));
    QString answer;
    guardedGet(ctx, QStringLiteral("/cgi/state"), answer);

    for (const QString& model : modelValues(answer)) ctx.ui.setModelCaption(model);
    for (const QString& serial : serialValues(answer)) ctx.ui.setSerialCaption(serial);
    ctx.ui.log(answer);
}

void N15Click(CommandContext& ctx) {
    registration(ctx, QStringLiteral("/cgi/proc/register"));
}

void N16Click(CommandContext& ctx) {
    registration(ctx, QStringLiteral("/cgi/proc/register?clear"));
}

}  // namespace korslenta
