#include "register/plu/FetchPluTable.h"

#include <future>
#include <utility>

#include "register/JsonShape.h"
#include "register/plu/PluPost.h"

namespace korslenta {

std::optional<QString> fetchPluTable(CommandContext& ctx, Failure& failure) {
    return fetchPluTable(ctx, failure, {});
}

std::optional<QString> fetchPluTable(CommandContext& ctx, Failure& failure,
                                     const std::function<void(const QString& answer)>& alongside) {
    ClientRelease release(ctx.link);
    ctx.link.newClient(ctx.ui);
    ctx.ui.log(QStringLiteral("чтение кодов из РРО"));
    ctx.ui.log(QStringLiteral("Get запрос ") + kPluTablePath);
    std::optional<QString> table = guardedGet(ctx, kPluTablePath, failure);
    if (!table) return std::nullopt;
    // Half a table read as a table would be taken for the register's whole one: the read would
    // show it, the write would add as new what the register holds. Such an answer fails.
    bool whole = false;
    if (alongside) {
        // The future joins the check even when `alongside` throws.
        std::future<bool> check = std::async(
            std::launch::async, [&text = std::as_const(*table)] { return isWholeJson(text); });
        alongside(*table);
        whole = check.get();
    } else {
        whole = isWholeJson(*table);
    }
    if (!whole) {
        failure = {FailureCause::MalformedAnswer, 0, kAnswerNotRead};
        commonFailureReport(ctx.ui, failure);
        return std::nullopt;
    }
    return table;
}

}  // namespace korslenta
