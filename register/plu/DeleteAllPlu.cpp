#include "register/plu/DeleteAllPlu.h"
#include "register/plu/FetchPluTable.h"
#include "register/plu/PluPost.h"

namespace korslenta {

DeleteAllOutcome deleteAllPlu(CommandContext& ctx, const BeforeChange& beforeChange) {
    DeleteAllOutcome outcome;
    if (beforeChange) {
        // The hook needs the table about to be emptied; without it nothing is deleted.
        const std::optional<QString> held = fetchPluTable(ctx, outcome.failure);
        if (!held || !beforeChange(*held)) {
            outcome.stoppedBeforeChange = true;
            return outcome;
        }
    }
    const PluPost post{
        QStringLiteral(" PUT"),
        QStringList{QStringLiteral("[]")},
        {QStringLiteral("удаление кодов РРО"),
         QStringLiteral("Post запрос ") + kPluTablePath + QStringLiteral(" метод PUT ")}};
    const std::optional<QString> answer = postToPluTable(ctx, post, outcome.failure);
    outcome.answered = answer.has_value();
    // The failure report told what happened; nothing was done to close with "завершено".
    if (!outcome.answered) return outcome;
    outcome.answer = *answer;
    ctx.ui.log(QStringLiteral("ответ РРО:"));
    ctx.ui.log(outcome.answer);
    ctx.ui.messageBox(QStringLiteral("завершено"), kCaptionProgram);
    return outcome;
}

}  // namespace korslenta
