#include <QHash>
#include <QSet>

#include <algorithm>
#include <tuple>

#include "register/plu/FetchPluTable.h"
#include "register/plu/PluCommands.h"
#include "register/plu/PluPost.h"
#include "register/plu/PluRecord.h"
#include "register/plu/RowComparison.h"
#include "register/plu/WriteAnswer.h"
#include "register/plu/WriteSummary.h"
#include "table/ItemTable.h"

namespace korslenta {

namespace {

constexpr int kBatchRows = 100;

// The register's table as the write reads it first: the codes it holds, compared as exact texts
// (the quoted list is kept for the log), and for a write of only what changed, every row the
// write walks against it.
struct HeldTable {
    QString text;  // the register's table as read
    QSet<QString> codes;
    QString quotedList = QStringLiteral("\"");
    TableComparison compared;
};

HeldTable readHeldTable(CommandContext& ctx, bool changedOnly, WriteOutcome& outcome) {
    HeldTable held;
    std::optional<PluTableAnswer> fetched = fetchPluTableRecords(ctx, outcome.failure);
    outcome.tableFetched = fetched.has_value();
    if (!fetched) return HeldTable();
    if (changedOnly) held.compared = compareTable(ctx.table, fetched->columns);
    held.text = std::move(fetched->text);
    const QStringList& codes = fetched->columns[kCodeColumn];
    held.codes.reserve(codes.size());
    for (const QString& code : codes) {
        held.codes.insert(code);
        held.quotedList += code + QStringLiteral("\",\"");
    }
    return held;
}

// Sends one array of a batch; gives the register's answer, or nothing when the request failed.
std::optional<QString> sendArray(CommandContext& ctx, const QString& arrayText,
                                 const QString& methodOverride, int lastRow, Failure& failure) {
    std::optional<QString> answer =
        postToPluTable(ctx, {methodOverride, arrayText.toUtf8(), {}}, failure);
    if (answer) {
        ctx.ui.log(QStringLiteral("загрузка ") + QString::number(lastRow));
        ctx.ui.log(arrayText);
        ctx.ui.log(QStringLiteral("ответ РРО:"));
        ctx.ui.log(*answer);
    }
    return answer;
}

// No HTTP answer came at all: no connection, a time-out, a connection broken or closed early.
bool gotNoAnswer(const Failure& failure) {
    return failure.cause == FailureCause::NoConnection || failure.cause == FailureCause::TimedOut ||
           failure.cause == FailureCause::Other;
}

// The request went out and its answer did not come: the register may have carried it out.
bool answerLost(const Failure& failure) {
    return failure.cause == FailureCause::TimedOut || failure.cause == FailureCause::Other;
}

}  // namespace

namespace {

// Reads the register's table back and compares the rows whose answers could not be read with
// what it holds now, as the check after a write does; gives the summary's opening words.
QString checkUnreadRows(CommandContext& ctx, const QList<int>& rows, WriteOutcome& outcome) {
    outcome.rowsUnread = static_cast<int>(rows.size());
    QString head =
        QStringLiteral("ответ РРО не разобран (пакетов: %1); ").arg(outcome.batchesUnread);
    Failure failure;
    const std::optional<PluTableAnswer> held = fetchPluTableRecords(ctx, failure);
    if (!held) {
        outcome.unreadMismatched = outcome.rowsUnread;
        return head + QStringLiteral("таблица РРО не прочитана: ") + failure.reason;
    }
    const TableComparison compared = compareTable(ctx.table, held->columns);
    QHash<int, const RowComparison*> byRow;
    for (const RowComparison& row : compared.rows) byRow.insert(row.row, &row);
    QStringList differing;
    for (const int row : rows) {
        const RowComparison* found = byRow.value(row);
        if (!found || found->kind != PlannedKind::Unchanged) differing << QString::number(row);
    }
    outcome.unreadMismatched = static_cast<int>(differing.size());
    if (differing.isEmpty())
        return head + QStringLiteral("РРО хранит все %1 строк этих пакетов как отправлено")
                          .arg(rows.size());
    const qsizetype shown = std::min<qsizetype>(differing.size(), 20);
    QString list = differing.mid(0, shown).join(QStringLiteral(", "));
    if (differing.size() > shown) list += QStringLiteral(" и ещё %1").arg(differing.size() - shown);
    return head + QStringLiteral("РРО хранит не так, как отправлено, строк: %1 из %2 (%3)")
                      .arg(differing.size())
                      .arg(rows.size())
                      .arg(list);
}

}  // namespace

int rowsToWrite(const ItemTable& table) {
    int rows = 0;
    while (!table.textRef(kCodeColumn, rows + 1).isEmpty()) ++rows;
    return rows;
}

namespace {

// The rows a write sends, in row order: every row up to the first empty code, or for a write of
// only what changed those the register does not hold as they are (logged as "без изменений: N").
QList<int> rowsToSend(CommandContext& ctx, const HeldTable& held, bool changedOnly,
                      WriteOutcome& outcome) {
    QList<int> rows;
    if (!changedOnly) {
        const int count = rowsToWrite(ctx.table);
        rows.reserve(count);
        for (int row = 1; row <= count; ++row) rows << row;
        outcome.rowsWritten = count;
        outcome.rowsSent = count;
        return rows;
    }
    const TableComparison& compared = held.compared;
    for (const RowComparison& row : compared.rows)
        if (row.sentWhenChangedOnly()) rows << row.row;
    outcome.rowsWritten = static_cast<int>(compared.rows.size());
    outcome.rowsSent = static_cast<int>(rows.size());
    outcome.rowsUnchanged = outcome.rowsWritten - outcome.rowsSent;
    ctx.ui.log(kUnchangedLine + QString::number(outcome.rowsUnchanged));
    return rows;
}

WriteOutcome writeRows(CommandContext& ctx, const BeforeChange& beforeChange, bool changedOnly) {
    CommandUi& ui = ctx.ui;
    const ItemTable& table = ctx.table;
    WriteOutcome outcome;

    ui.setCounterCaption(QStringLiteral("0"));
    ui.log(QStringLiteral("запись кодов РРО"));
    const HeldTable held = readHeldTable(ctx, changedOnly, outcome);
    ui.log(held.quotedList);
    if (!outcome.tableFetched) {
        // Without the register's codes every row would go as new: held items would be refused
        // as existing and never updated. Nothing is sent then.
        ui.log(kWriteNotDone);
        return outcome;
    }
    const QList<int> rows = rowsToSend(ctx, held, changedOnly, outcome);
    // A write that sends nothing changes nothing: the hook is not asked then.
    if (beforeChange && !rows.isEmpty() && !beforeChange(held.text)) {
        outcome.stoppedBeforeChange = true;
        return outcome;
    }

    outcome.batches = static_cast<int>((rows.size() + kBatchRows - 1) / kBatchRows);
    ArrayText newItems;
    QStringList newCodes;
    QList<int> newRows;
    ArrayText heldItems;
    QList<int> heldRows;
    QList<int> unreadRows;  // rows of every array whose answer could not be read
    int silentBatches = 0;
    int batchFirstRow = 0;  // the rows of the batch on its way, for a cancel
    int batchLastRow = 0;
    for (qsizetype next = 0; !outcome.cancelled && next < rows.size();) {
        const qsizetype batchEnd = std::min(next + kBatchRows, rows.size());
        batchFirstRow = rows[next];
        batchLastRow = rows[batchEnd - 1];
        for (; next < batchEnd; ++next) {
            const int row = rows[next];
            const QString code = table.text(kCodeColumn, row);
            if (held.codes.contains(code)) {
                heldItems.append(recordText(table, row));
                heldRows << row;
            } else {
                newItems.append(recordText(table, row));
                newCodes << code;
                newRows << row;
            }
        }
        ui.processEvents();
        const int lastRow = rows[batchEnd - 1];
        ui.setCounter(lastRow);
        int sent = 0;
        int failed = 0;
        int unanswered = 0;
        bool unread = false;
        for (auto [items, itemRows, methodOverride] :
             {std::tuple{&newItems, &newRows, QString()},
              std::tuple{&heldItems, &heldRows, QStringLiteral(" PATCH")}}) {
            if (items->isEmpty()) continue;
            ++sent;
            Failure failure;
            if (auto answer = sendArray(ctx, items->close(), methodOverride, lastRow, failure)) {
                WriteAnswerReading reading = readWriteAnswer(*answer);
                if (reading.read) {
                    outcome.refusals += std::move(reading.refusals);
                } else {
                    // A page of HTML or an answer cut short says nothing of what the register
                    // did: the rows are read back from it at the end.
                    unread = true;
                    unreadRows += *itemRows;
                    ui.log(kAnswerUnreadLine + QString::number(lastRow));
                }
            } else {
                if (!outcome.failure.failed()) outcome.failure = failure;
                ++outcome.requestsFailed;
                ++failed;
                if (failure.cause == FailureCause::Cancelled) {
                    outcome.cancelled = true;
                    break;
                }
                if (gotNoAnswer(failure)) ++unanswered;
                if (methodOverride.isEmpty() && answerLost(failure)) {
                    ui.log(kAddAnswerLost);
                    ui.log(QStringLiteral("коды: ") + newCodes.join(QStringLiteral(", ")));
                    outcome.unconfirmed.append({lastRow, newCodes});
                }
            }
            items->clear();
            itemRows->clear();
        }
        newCodes.clear();
        if (outcome.cancelled) {
            outcome.rowsWritten = outcome.rowsAnswered;
            break;
        }
        outcome.rowsAnswered = lastRow;
        if (unread) ++outcome.batchesUnread;
        if (failed == 0 && !unread) ++outcome.batchesWritten;
        silentBatches = sent > 0 && unanswered == sent ? silentBatches + 1 : 0;
        if (silentBatches == kSilentBatchesToStop) {
            // A register that went silent twice in a row is gone; every further batch would
            // wait out the read limit for nothing.
            outcome.registerSilent = true;
            outcome.rowsWritten = lastRow;
            break;
        }
    }

    outcome.recordsRefused = static_cast<int>(outcome.refusals.size());
    outcome.summary = writeSummary(outcome.refusals);
    if (!unreadRows.isEmpty() && !outcome.cancelled) {
        // Never "завершено" over an answer that could not be read: the register's own table says
        // what it holds.
        const QString check = checkUnreadRows(ctx, unreadRows, outcome);
        if (outcome.summary == u"завершено") outcome.summary.clear();
        outcome.summary.prepend(check);
    }
    if (!outcome.cancelled && (outcome.registerSilent ||
                               outcome.batchesWritten + outcome.batchesUnread < outcome.batches)) {
        // "завершено" says that every batch arrived; otherwise the summary says how many did.
        QString head =
            outcome.registerSilent ? QStringLiteral("РРО перестал отвечать: ") : QString();
        head += QStringLiteral("записано пакетов %1 из %2")
                    .arg(outcome.batchesWritten)
                    .arg(outcome.batches);
        if (outcome.summary == u"завершено") outcome.summary.clear();
        if (!outcome.summary.isEmpty() && !outcome.summary.startsWith(u' ')) head += u"; ";
        outcome.summary.prepend(head);
    }
    SummaryBox box = summaryBox(outcome.refusals, outcome.summary);
    if (outcome.cancelled) {
        // Nothing half-done is hidden: the batch on its way may or may not have been taken. A
        // write of only what changed sends rows with gaps between them, and says so.
        const int total = rowsToWrite(table);
        QString stopped = QStringLiteral("запись прервана пользователем: ");
        if (outcome.rowsAnswered > 0)
            stopped +=
                (changedOnly ? QStringLiteral("в РРО отправлены изменения строк 1–%1 из %2; ")
                             : QStringLiteral("в РРО отправлены строки 1–%1 из %2; "))
                    .arg(outcome.rowsAnswered)
                    .arg(total);
        stopped += (changedOnly ? QStringLiteral("пакет изменений строк %1–%2 прерван, РРО мог его "
                                                 "принять")
                                : QStringLiteral("пакет строк %1–%2 прерван, РРО мог его принять"))
                       .arg(batchFirstRow)
                       .arg(batchLastRow);
        const bool refused = !outcome.refusals.isEmpty();
        outcome.summary = refused ? stopped + u'\n' + outcome.summary : stopped;
        box.text = refused ? stopped + u'\n' + box.text : stopped;
    }
    if (box.details.isEmpty())
        ui.messageBox(box.text, kCaptionProgram);
    else
        ui.detailedMessageBox(box.text, kCaptionProgram, box.details);
    ui.log(outcome.summary);
    return outcome;
}

}  // namespace

WriteOutcome writePluTable(CommandContext& ctx, const BeforeChange& beforeChange) {
    return writeRows(ctx, beforeChange, false);
}

WriteOutcome writeChangedPluTable(CommandContext& ctx, const BeforeChange& beforeChange) {
    return writeRows(ctx, beforeChange, true);
}

}  // namespace korslenta
