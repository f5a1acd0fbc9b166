#pragma once

#include <QString>
#include <QStringList>

#include "register/RegisterLink.h"
#include "register/plu/BeforeChange.h"
#include "register/plu/PluRecord.h"
#include "register/plu/WriteSummary.h"

namespace korslenta {

class ItemTable;

// What a write of only what changed logs before its batches, followed by the count of rows it
// leaves out.
inline const QString kUnchangedLine = QStringLiteral("без изменений: ");

// The closing message of a write of only what changed that found nothing to send.
inline const QString kNothingToSend =
    QStringLiteral("ничего не отправлено: РРО уже хранит каждый товар");

// What the write logs when it sends nothing because the register's codes could not be read.
inline const QString kWriteNotDone = QStringLiteral("запись не выполнена: коды РРО не прочитаны");

// The summary of a write that found number cells holding no number and sent nothing.
inline const QString kNotNumbersStop =
    QStringLiteral("запись не выполнена: в ячейках чисел не числа");

// A batch of new items whose request went out and whose answer never came: the register may
// hold its records or not.
struct UnconfirmedBatch {
    int lastRow = 0;
    QStringList codes;
};

struct WriteOutcome {
    bool tableFetched = false;         // the register's codes arrived; without them nothing is sent
    int rowsWalked = 0;                // item rows walked, up to the first empty code
    int rowsToSend = 0;                // rows the batches take: every row walked, or for
                                       // writeChangedPluTable those not held as they are
    int rowsUnchanged = 0;             // rows writeChangedPluTable left out: held as they are
    int rowsSent = 0;                  // rows of the batches that went out: rowsToSend unless
                                       // the write stopped (a cancelled batch not counted)
    int batches = 0;                   // batches of the rows sent (100 rows each)
    int batchesWritten = 0;            // batches whose every request the register answered 2xx
                                       // with an answer that could be read
    int batchesUnread = 0;             // batches with a 2xx answer that is neither empty nor JSON
    int rowsUnread = 0;                // their rows, read back from the register at the end
    int unreadMismatched = 0;          // of those, rows the register does not hold as sent (all of
                                       // them when its table could not be read back)
    int requestsFailed = 0;            // batch requests that did not reach the register
    int recordsRefused = 0;            // records the register named as refused
    bool stoppedBeforeChange = false;  // beforeChange said no: nothing was sent
    bool registerSilent = false;  // stopped after kSilentBatchesToStop batches without an answer
    bool cancelled = false;       // the user stopped it; no batch went out after that
    int lastRowSent = 0;          // the last row of the last batch that went out
    QString summary;              // the closing message, as logged
    QList<Refusal> refusals;      // every refused record, in order
    QList<UnconfirmedBatch> unconfirmed;  // new items sent whose answer was lost
    QList<NotANumber> cellsNotNumbers;    // number cells holding none: nothing was sent
    Failure failure;                      // the first failed request's cause
};

// The log line (followed by the batch's last row) of an answer that is neither empty nor JSON.
inline const QString kAnswerUnreadLine =
    QStringLiteral("ответ РРО не разобран, строки пакета будут сверены с РРО: ");

// A write stops after this many batches in a row got no answer at all (time-out, refused or
// reset connection): a dead register would otherwise cost the read limit on every batch.
inline constexpr int kSilentBatchesToStop = 2;

// The log line (followed by the batch's codes) of a batch of new items whose answer was lost.
inline const QString kAddAnswerLost =
    QStringLiteral("ответ РРО на пакет не получен: записи могли быть добавлены");

// Writes the item rows to the register in batches of 100: codes the register holds are updated,
// the others added. When the register's codes cannot be read first, nothing is sent. A batch of
// new items is sent once: a lost answer is reported with its codes, never sent again. After
// kSilentBatchesToStop batches in a row without an answer the write stops. A cancelled request
// ends the write there; its closing message says which rows went out.
WriteOutcome writePluTable(CommandContext& ctx, const BeforeChange& beforeChange = {});
// The same write sending only the rows the register does not hold as they are (compareTable):
// new rows, changed rows and every row of a code that stands in several rows, in batches of 100
// of those rows formed as the full write forms them. The register then holds what the full write
// would leave. With nothing to send no write request goes out and beforeChange is not asked.
WriteOutcome writeChangedPluTable(CommandContext& ctx, const BeforeChange& beforeChange = {});
// The item rows a write sends: rows 1, 2, … up to the first one whose code is empty.
int rowsToWrite(const ItemTable& table);

}  // namespace korslenta
