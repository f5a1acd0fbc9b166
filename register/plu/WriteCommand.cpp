#include <QSet>

#include "register/plu/FetchPluTable.h"
#include "register/plu/PluCommands.h"
#include "register/plu/PluRecord.h"
#include "register/plu/WriteSummary.h"
#include "table/ItemTable.h"

namespace korslenta {

namespace {

const QString kPluPath = QStringLiteral("/cgi/tbl/PLU");
constexpr int kBatchRows = 100;

// The codes the register holds, compared as exact texts. The quoted list is kept for the log.
struct HeldCodes {
    QSet<QString> codes;
    QString quotedList = QStringLiteral("\"");
};

HeldCodes readHeldCodes(CommandContext& ctx) {
    HeldCodes held;
    const QString tableText = fetchPluTable(ctx).value_or(QString());
    for (const QString& code : memberValues(tableText, kCodePattern)) {
        held.codes.insert(code);
        held.quotedList += code + QStringLiteral("\",\"");
    }
    return held;
}

// Sends one array of a batch; gives the register's answer, or nothing when the request failed.
std::optional<QString> sendArray(CommandContext& ctx, const QString& arrayText,
                                 const QString& methodOverride, int lastRow) {
    ClientRelease release(ctx.link);
    HttpClient& client = ctx.link.httpsetup(ctx.ui);
    if (!methodOverride.isEmpty()) client.setMethodOverride(methodOverride);
    client.setUsername(QString());
    client.setPassword(QString());
    client.setAuthorizationHandler(IdHTTP1Authorization(ctx.ui, ctx.link.settings()));
    try {
        QString answer = client.post(ctx.link.BaseUrl() + kPluPath, arrayText.toUtf8());
        ctx.ui.log(QStringLiteral("загрузка ") + QString::number(lastRow));
        ctx.ui.log(arrayText);
        ctx.ui.log(QStringLiteral("ответ РРО:"));
        ctx.ui.log(answer);
        return answer;
    } catch (const HttpError&) {
        commonFailureReport(ctx.ui);
        return std::nullopt;
    }
}

}  // namespace

WriteOutcome writePluTable(CommandContext& ctx) {
    CommandUi& ui = ctx.ui;
    const ItemTable& table = ctx.table;
    WriteOutcome outcome;

    ui.setCounterCaption(QStringLiteral("0"));
    ui.log(QStringLiteral("запись кодов РРО"));
    const HeldCodes held = readHeldCodes(ctx);
    ui.log(held.quotedList);

    QStringList answers;
    ArrayText newItems;
    ArrayText heldItems;
    int row = 1;
    for (int batch = 1; !table.text(0, row).isEmpty(); ++batch) {
        for (; row <= batch * kBatchRows && !table.text(0, row).isEmpty(); ++row) {
            (held.codes.contains(table.text(0, row)) ? heldItems : newItems)
                .append(recordText(table, row));
        }
        ui.processEvents();
        const int lastRow = row - 1;
        ui.setCounterCaption(QString::number(lastRow));
        for (auto [items, methodOverride] :
             {std::pair{&newItems, QString()}, std::pair{&heldItems, QStringLiteral(" PATCH")}}) {
            if (items->isEmpty()) continue;
            if (auto answer = sendArray(ctx, items->close(), methodOverride, lastRow))
                answers << *answer;
            else
                ++outcome.requestsFailed;
            items->clear();
        }
    }
    outcome.rowsWritten = row - 1;

    outcome.summary = writeSummary(answers, &outcome.recordsRefused);
    ui.messageBox(outcome.summary, kCaptionProgram);
    ui.log(outcome.summary);
    return outcome;
}

void ЗаписатьClick(CommandContext& ctx) {
    writePluTable(ctx);
}

}  // namespace korslenta
