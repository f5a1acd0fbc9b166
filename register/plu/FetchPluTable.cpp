#include "register/plu/FetchPluTable.h"

#include "register/JsonShape.h"
#include "register/plu/PluPost.h"

namespace korslenta {

std::optional<QString> fetchPluTable(CommandContext& ctx, Failure& failure) {
    ClientRelease release(ctx.link);
    ctx.link.newClient(ctx.ui);
    ctx.ui.log(QStringLiteral("чтение кодов из РРО"));
    ctx.ui.log(QStringLiteral("Get запрос ") + kPluTablePath);
    std::optional<QString> table = guardedGet(ctx, kPluTablePath, failure);
    // Half a table read as a table would be taken for the register's whole one: the read would
    // show it, the write would add as new what the register holds. Such an answer fails.
    if (table && !isWholeJson(*table)) {
        failure = {FailureCause::MalformedAnswer, 0, kAnswerNotRead};
        commonFailureReport(ctx.ui, failure);
        return std::nullopt;
    }
    return table;
}

}  // namespace korslenta
