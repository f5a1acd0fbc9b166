#include <QSet>

#include <algorithm>

#include "register/plu/FetchPluTable.h"
#include "register/plu/PluCommands.h"
#include "register/plu/PluPost.h"
#include "register/plu/PluRecord.h"
#include "register/plu/RowComparison.h"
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
    QStringList codes;
    // The answer is walked while its JSON check runs: what is made of an answer that fails the
    // check is dropped below.
    const std::optional<QString> fetched =
        fetchPluTable(ctx, outcome.failure, [&](const QString& answer) {
            if (!changedOnly) {
                codes = memberValues(answer, kCodePattern);
                return;
            }
            MemberColumns members = allMemberValues(answer);
            held.compared = compareTable(ctx.table, members);
            codes = std::move(members[kCodeColumn]);
        });
    outcome.tableFetched = fetched.has_value();
    if (!fetched) return HeldTable();
    held.text = *fetched;
    held.codes.reserve(codes.size());
    for (const QString& code : std::as_const(codes)) {
        held.codes.insert(code);
        held.quotedList += code + QStringLiteral("\",\"");
    }
    return held;
}

// Sends one array of a batch; gives the register's answer, or nothing when the request failed.
std::optional<QString> sendArray(CommandContext& ctx, const QString& arrayText,
                                 const QString& methodOverride, int lastRow, Failure& failure) {
    std::optional<QString> answer =
        postToPluTable(ctx, {methodOverride, arrayText.toUtf8(), {}, true}, failure);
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
    QStringList answers;
    ArrayText newItems;
    QStringList newCodes;
    ArrayText heldItems;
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
            } else {
                newItems.append(recordText(table, row));
                newCodes << code;
            }
        }
        ui.processEvents();
        const int lastRow = rows[batchEnd - 1];
        ui.setCounter(lastRow);
        int sent = 0;
        int failed = 0;
        int unanswered = 0;
        for (auto [items, methodOverride] :
             {std::pair{&newItems, QString()}, std::pair{&heldItems, QStringLiteral(" PATCH")}}) {
            if (items->isEmpty()) continue;
            ++sent;
            Failure failure;
            if (auto answer = sendArray(ctx, items->close(), methodOverride, lastRow, failure)) {
                answers << *answer;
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
        }
        newCodes.clear();
        if (outcome.cancelled) {
            outcome.rowsWritten = outcome.rowsAnswered;
            break;
        }
        outcome.rowsAnswered = lastRow;
        if (failed == 0) ++outcome.batchesWritten;
        silentBatches = sent > 0 && unanswered == sent ? silentBatches + 1 : 0;
        if (silentBatches == kSilentBatchesToStop) {
            // A register that went silent twice in a row is gone; every further batch would
            // wait out the read limit for nothing.
            outcome.registerSilent = true;
            outcome.rowsWritten = lastRow;
            break;
        }
    }

    outcome.refusals = refusals(answers);
    outcome.recordsRefused = static_cast<int>(outcome.refusals.size());
    outcome.summary = writeSummary(outcome.refusals);
    if (!outcome.cancelled &&
        (outcome.registerSilent || outcome.batchesWritten < outcome.batches)) {
        // "завершено" says that every batch arrived; otherwise the summary says how many did.
        QString head =
            outcome.registerSilent ? QStringLiteral("РРО перестал отвечать: ") : QString();
        head += QStringLiteral("записано пакетов %1 из %2")
                    .arg(outcome.batchesWritten)
                    .arg(outcome.batches);
        if (outcome.summary == u"завершено") outcome.summary.clear();
        outcome.summary.prepend(head);
    }
    // A write of only what changed closes with what it sent, its summary staying the same as the
    // full write's for the front ends that print their own lines.
    QString closing = outcome.summary;
    if (changedOnly && closing == u"завершено")
        closing = rows.isEmpty() ? kNothingToSend
                                 : QStringLiteral("отправлено: %1, без изменений: %2")
                                       .arg(outcome.rowsSent)
                                       .arg(outcome.rowsUnchanged);
    SummaryBox box = summaryBox(outcome.refusals, closing);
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
    ui.log(outcome.cancelled ? outcome.summary : closing);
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
