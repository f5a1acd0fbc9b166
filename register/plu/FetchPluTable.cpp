#include "register/plu/FetchPluTable.h"

#include "register/JsonReading.h"
#include "register/plu/PluPost.h"

namespace korslenta {

std::optional<PluTableAnswer> fetchPluTableRecords(CommandContext& ctx, Failure& failure) {
    ClientRelease release(ctx.link);
    ctx.link.newClient(ctx.ui);
    ctx.ui.log(QStringLiteral("чтение кодов из РРО"));
    ctx.ui.log(QStringLiteral("Get запрос ") + kPluTablePath);
    std::optional<AnswerBody> answer = guardedGetAnswer(ctx, kPluTablePath, failure);
    if (!answer) return std::nullopt;
    // Half a table, or something else, read as a table would be taken for the register's whole
    // one: the read would show it, the write would add as new what the register holds.
    PluTableReading reading = readPluTableAnswer(json::Utf8Text::of(*answer));
    if (!reading.read()) {
        failure = {FailureCause::MalformedAnswer, 0,
                   kAnswerNotRead + QStringLiteral(": ") + reading.fault};
        commonFailureReport(ctx.ui, failure);
        return std::nullopt;
    }
    return PluTableAnswer{std::move(*answer), std::move(reading.columns)};
}

std::optional<QString> fetchPluTable(CommandContext& ctx, Failure& failure) {
    std::optional<PluTableAnswer> table = fetchPluTableRecords(ctx, failure);
    if (!table) return std::nullopt;
    return table->text();
}

}  // namespace korslenta
