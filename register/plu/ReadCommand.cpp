/*
 * Loads the register's PLU table into the item table column by column, then sorts the rows by
 * code. The answer is fetched as one text; a pattern for each column picks that member's values
 * out of it, and they are appended down the column. Column 0 holds the codes, so its values alone
 * drive the counts, and those counts later give the range to sort.
 */
#include "register/plu/FetchPluTable.h"
#include "register/plu/PluCommands.h"
#include "register/plu/PluRecord.h"
#include "table/ItemTable.h"
#include "table/ShellSort.h"

namespace korslenta {

ReadOutcome readPluTable(CommandContext& ctx) {
    CommandUi& ui = ctx.ui;
    ItemTable& table = ctx.table;
    ReadOutcome outcome;

    table.setEditing(false);
    ui.setCounterCaption(QStringLiteral("0"));

    const std::optional<QString> fetched = fetchPluTable(ctx, outcome.failure);
    outcome.answered = fetched.has_value();
    const QString answer = fetched.value_or(QString());
    if (outcome.answered) {
        // The table is emptied only now that the register's table is here: a failed request
        // leaves the technician's rows as they were.
        ItemTable::BulkUpdate bulk(table);
        table.clearItemRows();
        for (int col = 0; col < ItemTable::kDefaultColCount; ++col) {
            const QStringList values = memberValues(answer, kMemberPatterns[col]);
            for (const QString& value : values) {
                const int row = table.append(col, value);
                // Counting in column 0 alone counts a record once, not once per column; a negative
                // row there marks a code that found no place.
                if (col != 0) continue;
                ++outcome.codes;
                if (row < 0) ++outcome.notFitted;
                ui.setCounterCaption(QString::number(outcome.codes));
            }
        }
    }
    ui.log(QStringLiteral("ответ РРО:"));
    ui.log(answer);

    if (outcome.answered) {
        ItemTable::BulkUpdate bulk(table);
        // With 12 codes of which 2 did not fit, 10 are placed: the row count becomes 11 with the
        // header, and rows 1 to 10 are sorted.
        const int placed = outcome.codes - outcome.notFitted;
        table.setRowCount(placed + 1);
        sortRowsByNumber(table, 0, 1, placed);
        table.setRowCount(ItemTable::kDefaultRowCount);
        table.setFixedRows(1);  // the header row stays fixed even when no code came
    }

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
