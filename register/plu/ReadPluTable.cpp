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
    ui.setCounterCaption(QStringLiteral("0"));

    std::optional<PluTableAnswer> fetched = fetchPluTableRecords(ctx, outcome.failure);
    outcome.answered = fetched.has_value();
    const QString answer = fetched ? fetched->text : QString();
    if (outcome.answered) {
        // The table is emptied only now that the register's table is here: a failed request, or
        // an answer that is no table, leaves the technician's rows as they were.
        const FillResult filled = fillTableFromMembers(table, std::move(fetched->columns),
                                                       [&ui](int codes) { ui.setCounter(codes); });
        outcome.codes = filled.codes;
        outcome.notFitted = filled.notFitted;
    }
    ui.log(QStringLiteral("ответ РРО:"));
    ui.log(answer);

    QString closing = QStringLiteral("завершено");
    if (outcome.notFitted > 0) {
        const QString lost = QStringLiteral("Не поместилось в таблицу: %1").arg(outcome.notFitted);
        ui.log(lost);
        closing += u'\n' + lost;
    }
    ui.messageBox(closing, kCaptionProgram);
    return outcome;
}

}  // namespace korslenta
