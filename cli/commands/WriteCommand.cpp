#include "cli/commands/WriteCommand.h"

#include <QJsonArray>

#include <stdexcept>

#include "cli/JobLines.h"
#include "cli/RegisterSerial.h"
#include "cli/SafetyReport.h"
#include "cli/TableFile.h"
#include "cli/TextTable.h"
#include "cli/Texts.h"
#include "cli/WriteItems.h"
#include "core/FileAccess.h"
#include "register/plu/FetchPluTable.h"
#include "register/plu/WritePluTable.h"
#include "safety/WritePlan.h"
#include "workbook/GridImport.h"
#include "workbook/WorkbookReader.h"

namespace korslenta::cli {

namespace {

// The items to write: a workbook or CSV file as the window's import reads it, or tab-separated
// text with a header line on standard input.
WorkbookGrid loadItems(const std::string& input) {
    if (input == "-") {
        const FileContent content = readStandardInput();
        if (!content.result)
            throw std::runtime_error(
                ru(text::kStdinUnreadable).arg(content.result.logText()).toStdString());
        return tsvToGrid(QString::fromUtf8(content.bytes));
    }
    return readWorkbook(QString::fromStdString(input));
}

QJsonArray refusalsJson(const QList<Refusal>& refusals) {
    // Every refusal as data, the code (null when the record named none) with its error code.
    QJsonArray list;
    for (const Refusal& refusal : refusals)
        list.append(QJsonObject{
            {QStringLiteral("code"), refusal.code.isNull() ? QJsonValue() : refusal.code},
            {QStringLiteral("error"), refusal.error.isNull() ? QJsonValue() : refusal.error}});
    return list;
}

}  // namespace

WriteCommand::WriteCommand(CLI::App& app)
    : FleetCommand(app, "write", text::kWrite, text::kWriteFooter),
      backup_(*command_, BackupOptions::Switch::canBeTurnedOff),
      list_(*command_) {
    command_->add_option(text::kFileArgument, inputFile_, text::kWriteFile)->required();
    command_->add_flag("--changed", changedOnly_, text::kChanged);
    command_->add_flag("--dry-run", dryRun_, text::kDryRun);
    command_->add_flag("--verify", verify_, text::kVerify);
}

std::optional<Stop> WriteCommand::prepare(const QStringList&, const GlobalOptions&) {
    const QString file = QString::fromStdString(inputFile_);
    WorkbookGrid sheet;
    try {
        sheet = loadItems(inputFile_);
    } catch (const std::exception& e) {
        return Stop{kExitUsage, ru(text::kFileUnreadable).arg(file, readFailureText(e))};
    }
    try {
        items_ = list_.read(std::move(sheet), file).items;
    } catch (const std::invalid_argument& e) {
        return Stop{kExitUsage, ru(text::kFileNames).arg(file, QString::fromUtf8(e.what()))};
    }
    // A dry run shows the same in its plan, and sends nothing anyway.
    if (dryRun_) return std::nullopt;
    if (const std::optional<QString> nothing = nothingToWrite(items_))
        return Stop{kExitRegisterFailed, ru(text::kFileNames).arg(file, *nothing)};
    return std::nullopt;
}

RegisterResult WriteCommand::runOn(const QString& address, const JobEnvironment& env) const {
    return dryRun_ ? plan(address, env) : write(address, env);
}

RegisterResult WriteCommand::write(const QString& address, const JobEnvironment& env) const {
    RegisterSession s(address, env);
    importGrid(s.table, items_);
    if (env.progress) env.progress->setTotal(address, rowsToWrite(s.table));
    RegisterResult r;
    r.address = address;
    BackupRecord backup;
    const BeforeChange hook = backupHook(s, env, backup);
    const WriteOutcome write =
        changedOnly_ ? writeChangedPluTable(s.ctx, hook) : writePluTable(s.ctx, hook);
    reportBackup(r, backup);
    if (!write.cellsNotNumbers.isEmpty()) {
        fail(r, kNotNumbersStop);
        for (const QString& line : listedCells(write.cellsNotNumbers)) fail(r, line);
        return r;
    }
    if (write.stoppedBeforeChange) return r;
    // The lines name the first refusals only; every one stays in the log and in --json.
    const QString summary = shortSummary(write.refusals, write.summary);
    if (write.failure.failed()) fail(r, noConnection(write.failure));
    // Counted in batches, as the summary's "записано пакетов N из M" counts them; a batch whose
    // answer could not be read is judged by the read-back below instead.
    const int batchesNotWritten = write.batches - write.batchesWritten - write.batchesUnread;
    if (batchesNotWritten > 0) fail(r, ru(text::kBatchesNotWritten).arg(batchesNotWritten));
    if (write.registerSilent) fail(r, summary);
    // Answers that could not be read count as success only when the register holds those rows.
    if (write.unreadMismatched > 0) fail(r, summary);
    // A batch of adds whose answer was lost may be in the register or not: named with its codes,
    // and the way to find out.
    for (const UnconfirmedBatch& batch : write.unconfirmed)
        fail(r, ru(text::kBatchUnconfirmed)
                    .arg(kAddAnswerLost)
                    .arg(batch.lastRow)
                    .arg(batch.codes.join(QStringLiteral(", "))));
    if (!write.unconfirmed.isEmpty() && !verify_) fail(r, ru(text::kCheckWithVerify).arg(address));
    if (write.recordsRefused > 0)
        fail(r, ru(text::kRecordsRefused).arg(write.recordsRefused) + summary);
    if (!write.tableFetched) {
        r.errors << kWriteNotDone;
        return r;
    }
    if (!changedOnly_)
        r.output = address + u'\t' + summary + u'\n';
    else if (write.rowsToSend == 0)
        r.output = address + ru(text::kNothingChanged).arg(write.rowsUnchanged);
    else
        r.output = address + u'\t' + summary +
                   ru(text::kChangedSent).arg(write.rowsSent).arg(write.rowsUnchanged) + u'\n';
    // Counts alike in both writes, a stopped one too: the rows taken in, those sent, and for a
    // write of only what changed those left out.
    r.json[QStringLiteral("rows")] = write.rowsWalked;
    r.json[QStringLiteral("sent")] = write.rowsSent;
    if (changedOnly_) r.json[QStringLiteral("skipped")] = write.rowsUnchanged;
    r.json[QStringLiteral("failedRequests")] = write.requestsFailed;
    r.json[QStringLiteral("refused")] = write.recordsRefused;
    r.json[QStringLiteral("summary")] = write.summary;
    r.json[QStringLiteral("refusals")] = refusalsJson(write.refusals);
    if (verify_) reportVerify(r, verifyWrite(s.ctx));
    if (env.json) reportSerial(r, s);
    return r;
}

RegisterResult WriteCommand::plan(const QString& address, const JobEnvironment& env) const {
    RegisterSession s(address, env);
    importGrid(s.table, items_);
    RegisterResult r;
    r.address = address;
    Failure failure;
    const std::optional<QString> held = fetchPluTable(s.ctx, failure);
    if (!held) {
        fail(r, noConnection(failure));
        return r;
    }
    printPlan(r, planWrite(s.table, *held), changedOnly_);
    if (env.json) reportSerial(r, s);
    return r;
}

}  // namespace korslenta::cli
