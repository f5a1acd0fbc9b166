#include "register/plu/FetchPluTable.h"

namespace korslenta {

std::optional<QString> fetchPluTable(CommandContext& ctx) {
    ClientRelease release(ctx.link);
    ctx.link.httpsetup(ctx.ui);
    ctx.ui.log(QStringLiteral("чтение кодов из РРО"));
    ctx.ui.log(QStringLiteral("Get запрос /cgi/tbl/PLU"));
    QString answer;
    if (!guardedGet(ctx, QStringLiteral("/cgi/tbl/PLU"), answer)) return std::nullopt;
    return answer;
}

}  // namespace korslenta
