#include "register/plu/ReadPluTable.h"
#include "register/plu/FetchPluTable.h"
#include "register/plu/PluTableFill.h"
#include "table/ItemTable.h"

namespace korslenta {

ReadOutcome readPluTable(CommandContext& ctx) {
    CommandUi& ui = ctx.ui;
    ItemTable& table = ctx.table;
    ReadOutcome outcome;

    table.setEditing(false);

    std::optional<PluTableAnswer> fetched = fetchPluTableRecords(ctx, outcome.failure);
    outcome.answered = fetched.has_value();
    // The failure report told what happened, and the technician's rows are as they were: there
    // is neither an answer to log nor a "завершено" to say.
    if (!outcome.answered) return outcome;
    // The table is emptied, and its counter starts again, only now that the register's table is
    // here: a failed or cancelled read leaves both as they were.
    ui.setCounterCaption(QStringLiteral("0"));
    FillResult filled = fillTableFromMembers(table, std::move(fetched->columns),
                                             [&ui](int codes) { ui.setCounter(codes); });
    outcome.codes = filled.codes;
    outcome.notFitted = filled.notFitted;
    outcome.notFittedCodes = std::move(filled.notFittedCodes);
    ui.log(QStringLiteral("ответ РРО:"));
    ui.logMade([answer = fetched->answer] { return answer.text(); });

    QString closing = QStringLiteral("завершено");
    if (outcome.notFitted > 0) {
        QString lost = QStringLiteral("Не поместилось в таблицу: %1").arg(outcome.notFitted);
        lost += QStringLiteral("\nкоды: ") + outcome.notFittedCodes.join(QStringLiteral(", "));
        if (outcome.notFitted > outcome.notFittedCodes.size()) lost += QStringLiteral(", …");
        ui.log(lost);
        closing += u'\n' + lost;
    }
    ui.messageBox(closing, kCaptionProgram);
    return outcome;
}

}  // namespace korslenta
