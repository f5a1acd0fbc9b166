#include "register/plu/FetchPluTable.h"

#include "register/plu/PluPost.h"

namespace korslenta {

std::optional<QString> fetchPluTable(CommandContext& ctx, Failure& failure) {
    ClientRelease release(ctx.link);
    ctx.link.newClient(ctx.ui);
    ctx.ui.log(QStringLiteral("чтение кодов из РРО"));
    ctx.ui.log(QStringLiteral("Get запрос ") + kPluTablePath);
    return guardedGet(ctx, kPluTablePath, failure);
}

}  // namespace korslenta
