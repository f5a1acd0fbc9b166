#include <QHash>
#include <QSet>

#include <algorithm>
#include <tuple>

#include "register/plu/FetchPluTable.h"
#include "register/plu/PluPost.h"
#include "register/plu/PluRecord.h"
#include "register/plu/RowComparison.h"
#include "register/plu/WriteAnswer.h"
#include "register/plu/WritePluTable.h"
#include "register/plu/WriteSummary.h"
#include "table/ItemTable.h"

namespace korslenta {

namespace {

constexpr int kBatchRows = 100;

// The register's table as the write reads it first: the codes it holds, as the numbers a row sends
// (the quoted list is kept for the log), and for a write of only what changed, every row the
// write walks against it.
struct HeldTable {
    AnswerBody answer;  // the register's table as read
    QSet<QString> codes;
    QString quotedList = QStringLiteral("\"");  // made only for a log that keeps it
    TableComparison compared;
};

HeldTable readHeldTable(CommandContext& ctx, bool changedOnly, WriteOutcome& outcome) {
    HeldTable held;
    std::optional<PluTableAnswer> fetched = fetchPluTableRecords(ctx, outcome.failure);
    outcome.tableFetched = fetched.has_value();
    if (!fetched) return HeldTable();
    if (changedOnly) held.compared = compareTable(ctx.table, fetched->columns);
    held.answer = std::move(fetched->answer);
    const QStringList& codes = fetched->columns[kCodeColumn];
    held.codes.reserve(codes.size());
    for (const QString& code : std::as_const(codes)) held.codes.insert(sentCode(code));
    if (ctx.ui.keepsLog())
        for (const QString& code : std::as_const(codes))
            held.quotedList += code + QStringLiteral("\",\"");
    return held;
}

// Sends one array of a batch; gives the register's answer, or nothing when the request failed.
std::optional<QString> sendArray(CommandContext& ctx, const QByteArray& arrayText,
                                 const QString& methodOverride, int lastRow, Failure& failure) {
    std::optional<QString> answer =
        postToPluTable(ctx, {methodOverride, arrayText, {}, true}, failure);
    if (answer) {
        ctx.ui.log(QStringLiteral("загрузка ") + QString::number(lastRow));
        if (ctx.ui.keepsLog()) ctx.ui.log(QString::fromUtf8(arrayText));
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
QList<int> chooseRows(CommandContext& ctx, const HeldTable& held, bool changedOnly,
                      WriteOutcome& outcome) {
    QList<int> rows;
    if (!changedOnly) {
        const int count = rowsToWrite(ctx.table);
        rows.reserve(count);
        for (int row = 1; row <= count; ++row) rows << row;
        outcome.rowsWalked = count;
        outcome.rowsToSend = count;
        return rows;
    }
    const TableComparison& compared = held.compared;
    for (const RowComparison& row : compared.rows)
        if (row.sentWhenChangedOnly()) rows << row.row;
    outcome.rowsWalked = static_cast<int>(compared.rows.size());
    outcome.rowsToSend = static_cast<int>(rows.size());
    outcome.rowsUnchanged = outcome.rowsWalked - outcome.rowsToSend;
    ctx.ui.log(kUnchangedLine + QString::number(outcome.rowsUnchanged));
    return rows;
}

// One batch: up to kBatchRows of the rows to send, its new items and held items in two arrays.
struct Batch {
    int firstRow = 0;
    int lastRow = 0;
    int rows = 0;
    QByteArray newItems;  // the JSON array of new items, empty for none
    QStringList newCodes;
    QList<int> newRows;
    QByteArray heldItems;
    QList<int> heldRows;
};

// The batch of rows[from] and the rows after it, up to kBatchRows of them.
Batch formBatch(const ItemTable& table, const HeldTable& held, const QList<int>& rows,
                qsizetype from) {
    const qsizetype end = std::min(from + kBatchRows, rows.size());
    Batch batch;
    batch.firstRow = rows[from];
    batch.lastRow = rows[end - 1];
    batch.rows = static_cast<int>(end - from);
    RecordArray newItems;
    RecordArray heldItems;
    for (qsizetype next = from; next < end; ++next) {
        const int row = rows[next];
        const QString& code = table.textRef(kCodeColumn, row);
        if (held.codes.contains(sentCode(code))) {
            heldItems.append(table, row);
            batch.heldRows << row;
        } else {
            newItems.append(table, row);
            batch.newCodes << code;
            batch.newRows << row;
        }
    }
    if (!newItems.isEmpty()) batch.newItems = newItems.close();
    if (!heldItems.isEmpty()) batch.heldItems = heldItems.close();
    return batch;
}

// What the requests of one batch came to.
struct BatchResult {
    int sent = 0;         // requests made
    int failed = 0;       // requests that did not reach the register
    int unanswered = 0;   // requests that got no HTTP answer at all
    bool unread = false;  // an answer was neither empty nor JSON
    bool cancelled = false;
};

// Sends a batch's arrays, new items first, and tallies the answers and failures: the refusals
// an answer names are kept for the summary, the rows of an answer that could not be read are
// kept to be read back, a lost answer to new items is logged with their codes.
BatchResult sendBatch(CommandContext& ctx, const Batch& batch, QList<int>& unreadRows,
                      WriteOutcome& outcome) {
    BatchResult result;
    for (auto [items, itemRows, methodOverride] :
         {std::tuple{&batch.newItems, &batch.newRows, QString()},
          std::tuple{&batch.heldItems, &batch.heldRows, QStringLiteral(" PATCH")}}) {
        if (items->isEmpty()) continue;
        ++result.sent;
        Failure failure;
        if (auto answer = sendArray(ctx, *items, methodOverride, batch.lastRow, failure)) {
            WriteAnswerReading reading = readWriteAnswer(*answer);
            if (reading.read) {
                outcome.refusals += std::move(reading.refusals);
            } else {
                // A page of HTML or an answer cut short says nothing of what the register did:
                // the rows are read back from it at the end.
                result.unread = true;
                unreadRows += *itemRows;
                ctx.ui.log(kAnswerUnreadLine + QString::number(batch.lastRow));
            }
            continue;
        }
        if (!outcome.failure.failed()) outcome.failure = failure;
        ++outcome.requestsFailed;
        ++result.failed;
        if (failure.cause == FailureCause::Cancelled) {
            result.cancelled = true;
            break;
        }
        if (gotNoAnswer(failure)) ++result.unanswered;
        if (methodOverride.isEmpty() && answerLost(failure)) {
            ctx.ui.log(kAddAnswerLost);
            ctx.ui.log(QStringLiteral("коды: ") + batch.newCodes.join(QStringLiteral(", ")));
            outcome.unconfirmed.append({batch.lastRow, batch.newCodes});
        }
    }
    return result;
}

// The silence and cancel rules: whether the write goes on after a batch. A cancel ends it there;
// so do kSilentBatchesToStop batches in a row without any answer.
class StopRules {
public:
    bool goOn(const Batch& batch, const BatchResult& result, WriteOutcome& outcome) {
        if (result.cancelled) {
            outcome.cancelled = true;
            return false;
        }
        outcome.rowsSent += batch.rows;
        outcome.lastRowSent = batch.lastRow;
        if (result.unread) ++outcome.batchesUnread;
        if (result.failed == 0 && !result.unread) ++outcome.batchesWritten;
        silentBatches_ =
            result.sent > 0 && result.unanswered == result.sent ? silentBatches_ + 1 : 0;
        if (silentBatches_ == kSilentBatchesToStop) {
            // A register that went silent twice in a row is gone; every further batch would
            // wait out the read limit for nothing.
            outcome.registerSilent = true;
            return false;
        }
        return true;
    }

private:
    int silentBatches_ = 0;
};

// Reads the register's table back and compares the rows whose answers could not be read with
// what it holds now, as the check after a write does; gives the summary's opening words.
QString checkUnreadRows(CommandContext& ctx, const QList<int>& rows, WriteOutcome& outcome) {
    outcome.rowsUnread = static_cast<int>(rows.size());
    const QString head =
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

// The closing message of a write that was not cancelled: the register's refusals, headed by the
// count of batches written when not every batch arrived ("завершено" says that every one did).
QString closingSummary(CommandContext& ctx, const QList<int>& unreadRows, WriteOutcome& outcome) {
    QString summary = writeSummary(outcome.refusals);
    if (!unreadRows.isEmpty()) {
        // Never "завершено" over an answer that could not be read: the register's own table says
        // what it holds.
        const QString check = checkUnreadRows(ctx, unreadRows, outcome);
        if (summary == u"завершено") summary.clear();
        summary.prepend(check);
    }
    if (outcome.registerSilent ||
        outcome.batchesWritten + outcome.batchesUnread < outcome.batches) {
        QString head =
            outcome.registerSilent ? QStringLiteral("РРО перестал отвечать: ") : QString();
        head += QStringLiteral("записано пакетов %1 из %2")
                    .arg(outcome.batchesWritten)
                    .arg(outcome.batches);
        if (summary == u"завершено") summary.clear();
        if (!summary.isEmpty() && !summary.startsWith(u' ')) head += u"; ";
        summary.prepend(head);
    }
    return summary;
}

// What a cancelled write says first. Nothing half-done is hidden: the batch on its way may or
// may not have been taken. A write of only what changed sends rows with gaps between them, and
// says so.
QString cancelNote(const ItemTable& table, const WriteOutcome& outcome, const Batch& stopped,
                   bool changedOnly) {
    QString note = QStringLiteral("запись прервана пользователем: ");
    if (outcome.lastRowSent > 0)
        note += (changedOnly ? QStringLiteral("в РРО отправлены изменения строк 1–%1 из %2; ")
                             : QStringLiteral("в РРО отправлены строки 1–%1 из %2; "))
                    .arg(outcome.lastRowSent)
                    .arg(rowsToWrite(table));
    note += (changedOnly ? QStringLiteral("пакет изменений строк %1–%2 прерван, РРО мог его "
                                          "принять")
                         : QStringLiteral("пакет строк %1–%2 прерван, РРО мог его принять"))
                .arg(stopped.firstRow)
                .arg(stopped.lastRow);
    return note;
}

// Sets the closing message from the register's refusals and the rows read back, shows the box
// and logs the message.
void summarize(CommandContext& ctx, const QList<int>& unreadRows, const Batch& lastBatch,
               bool changedOnly, WriteOutcome& outcome) {
    outcome.recordsRefused = static_cast<int>(outcome.refusals.size());
    outcome.summary = outcome.cancelled ? writeSummary(outcome.refusals)
                                        : closingSummary(ctx, unreadRows, outcome);
    // A write of only what changed closes with what it sent, its summary staying the same as the
    // full write's for the front ends that print their own lines.
    QString closing = outcome.summary;
    if (changedOnly && !outcome.cancelled && closing == u"завершено")
        closing = outcome.rowsSent == 0 ? kNothingToSend
                                        : QStringLiteral("отправлено: %1, без изменений: %2")
                                              .arg(outcome.rowsSent)
                                              .arg(outcome.rowsUnchanged);
    SummaryBox box = summaryBox(outcome.refusals, closing);
    if (outcome.cancelled) {
        const QString note = cancelNote(ctx.table, outcome, lastBatch, changedOnly);
        const bool refused = !outcome.refusals.isEmpty();
        outcome.summary = refused ? note + u'\n' + outcome.summary : note;
        box.text = refused ? note + u'\n' + box.text : note;
    }
    if (box.details.isEmpty())
        ctx.ui.messageBox(box.text, kCaptionProgram);
    else
        ctx.ui.detailedMessageBox(box.text, kCaptionProgram, box.details);
    ctx.ui.log(outcome.cancelled ? outcome.summary : closing);
}

WriteOutcome writeRows(CommandContext& ctx, const BeforeChange& beforeChange, bool changedOnly) {
    CommandUi& ui = ctx.ui;
    WriteOutcome outcome;

    ui.setCounterCaption(QStringLiteral("0"));
    ui.log(QStringLiteral("запись кодов РРО"));
    // Every record must be JSON: a number cell holding no number stops the write before
    // anything is sent, the register's codes not even read.
    outcome.cellsNotNumbers = cellsNotNumbers(ctx.table, rowsToWrite(ctx.table));
    if (!outcome.cellsNotNumbers.isEmpty()) {
        for (const NotANumber& cell : std::as_const(outcome.cellsNotNumbers))
            ui.log(notANumberText(cell));
        outcome.summary = kNotNumbersStop;
        ui.log(outcome.summary);
        ui.messageBox((QStringList{kNotNumbersStop + u':'} + listedCells(outcome.cellsNotNumbers))
                          .join(u'\n'),
                      kCaptionError);
        return outcome;
    }
    const HeldTable held = readHeldTable(ctx, changedOnly, outcome);
    ui.log(held.quotedList);
    if (!outcome.tableFetched) {
        // Without the register's codes every row would go as new: held items would be refused
        // as existing and never updated. Nothing is sent then.
        ui.log(kWriteNotDone);
        return outcome;
    }
    const QList<int> rows = chooseRows(ctx, held, changedOnly, outcome);
    // A write that sends nothing changes nothing: the hook is not asked then.
    if (beforeChange && !rows.isEmpty() && !beforeChange(held.answer.text())) {
        outcome.stoppedBeforeChange = true;
        return outcome;
    }

    outcome.batches = static_cast<int>((rows.size() + kBatchRows - 1) / kBatchRows);
    QList<int> unreadRows;  // rows of every array whose answer could not be read
    StopRules rules;
    Batch batch;  // the batch on its way, named when the write is cancelled
    for (qsizetype next = 0; next < rows.size(); next += kBatchRows) {
        batch = formBatch(ctx.table, held, rows, next);
        ui.processEvents();
        ui.setCounter(batch.lastRow);
        if (!rules.goOn(batch, sendBatch(ctx, batch, unreadRows, outcome), outcome)) break;
    }
    summarize(ctx, unreadRows, batch, changedOnly, outcome);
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
