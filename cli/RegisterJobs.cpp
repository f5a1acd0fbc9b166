/*
 * Carries out one command on one register and turns its outcome into a RegisterResult. A job opens
 * its own session, loads the grid into the session's table if it has items to send, runs the
 * command on the session's context, and then reports problems through fail(), text in output and
 * data in json. The log sink and the progress display come from the JobEnvironment and may be
 * shared between jobs. Where a backup hook is passed, its record is reported after the command
 * returns, because the hook runs inside the command.
 */
#include "cli/RegisterJobs.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSaveFile>

#include <stdexcept>

#include "cli/JobLines.h"
#include "cli/Progress.h"
#include "cli/SafetyReport.h"
#include "cli/TextTable.h"
#include "register/ConnectCommands.h"
#include "register/plu/FetchPluTable.h"
#include "register/plu/PluCommands.h"
#include "safety/Restore.h"
#include "safety/Verify.h"
#include "safety/WritePlan.h"
#include "table/ItemTable.h"
#include "workbook/GridImport.h"
#include "workbook/write/WorkbookWriter.h"

namespace korslenta::cli {

namespace {

// The per-register state: its own table, link and user interface, as one window would have.
struct RegisterSession {
    // The progress pointer is captured by value and may be null, so the callback tests it on each
    // call and does not depend on env staying alive.
    RegisterSession(const QString& address, const JobEnvironment& env)
        : ui(address, env.log,
             [progress = env.progress](const QString& a, int value) {
                 if (progress) progress->update(a, value);
             }),
          link(env.settings),
          ctx{ui, table, link} {
        appendHeaders(table);
    }

    // Members are initialized in the order of declaration. The context is built from the user
    // interface, the table and the link, so it has to stay below them.
    CliUi ui;
    ItemTable table;
    RegisterLink link;
    CommandContext ctx;
};

// QSaveFile replaces the target only on commit, so a failure on the way leaves an existing file as
// it was. A short write counts as a failure too.
void writeFile(const QString& fileName, const QByteArray& content) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw std::runtime_error(QStringLiteral("Не удалось записать файл %1: %2")
                                     .arg(fileName, file.errorString())
                                     .toStdString());
}

// The extension picks the format, whatever its case. A name with any other extension than these,
// or with none, goes to the workbook writer. Failures are thrown, not returned.
void saveTable(const ItemTable& table, int items, const QString& fileName,
               const QString& sheetName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"csv") return writeFile(fileName, tableToCsv(table, items));
    if (suffix == u"tsv" || suffix == u"txt")
        return writeFile(fileName, tableToTsv(table, items).toUtf8());
    // A workbook holds the header and the items only, not the table's empty rows.
    if (!saveGridToWorkbook(table, sheetName, fileName, items + 1))
        throw std::runtime_error(
            QStringLiteral("Не удалось записать файл %1").arg(fileName).toStdString());
}

// Row 0 holds the headers, so the items are rows 1 to items inclusive; with no items the array is
// empty.
QJsonArray tableRows(const ItemTable& table, int items) {
    QJsonArray rows;
    for (int row = 1; row <= items; ++row) {
        QJsonArray cells;
        for (int col = 0; col < ItemTable::kDefaultColCount; ++col)
            cells.append(table.text(col, row));
        rows.append(cells);
    }
    return rows;
}

// The backup hook of a command that changes the register; none with --no-backup.
BeforeChange backupHook(RegisterSession& s, const JobEnvironment& env, BackupRecord& record) {
    // An empty hook lets the command run without a backup; the record then stays blank and
    // reportBackup() adds nothing.
    if (!env.backup) return {};
    return backupBeforeChange(s.ctx, *env.backup, record);
}

// The file and the error are checked separately, so a record with both gives a note and a failure.
// A blank record leaves the result untouched.
void reportBackup(RegisterResult& r, const BackupRecord& record) {
    if (!record.file.isEmpty()) {
        r.notes << QStringLiteral("резервная копия: ") + record.file;
        r.json[QStringLiteral("backup")] = record.file;
    }
    if (!record.error.isEmpty()) fail(r, record.error);
}

}  // namespace

std::optional<QString> nothingToWrite(const WorkbookGrid& items) {
    // Row 0 is the header row, so a grid needs at least two rows to hold an item.
    if (items.rows < 2)
        return QStringLiteral("в файле нет строк с товарами под строкой заголовков");
    // The grid is imported into a scratch table just as writeJob() does it, so rowsToWrite()
    // judges the same rows in the same order as the real write.
    ItemTable table;
    importGrid(table, items);
    if (rowsToWrite(table) > 0) return std::nullopt;
    // Rows without a code sort first, and the write stops at the first of them.
    for (int r = 1; r < items.rows; ++r)
        if (items.at(r, 0).isEmpty())
            return QStringLiteral(
                       "в строке %1 файла нет кода: запись остановилась бы на ней, "
                       "ничего не было бы отправлено")
                .arg(r + 1);
    return QStringLiteral("в файле нет товара для записи");
}

QString perRegisterFileName(const QString& fileName, const QString& address) {
    const QFileInfo info(fileName);
    QString tag = address;
    tag.replace(u':', u'_').replace(u'/', u'_');
    const QString base = info.completeBaseName() + u'-' + tag;
    const QString name = info.suffix().isEmpty() ? base : base + u'.' + info.suffix();
    // A bare name has the path "." too, so the text is checked for a leading "./": "out.csv" stays
    // without a folder, while "./out.csv" and "data/out.csv" keep theirs.
    return info.path() == u"." && !fileName.startsWith(u"./") ? name : info.dir().filePath(name);
}

RegisterResult stateJob(const QString& address, const JobEnvironment& env) {
    RegisterSession s(address, env);
    RegisterResult r;
    const ConnectOutcome state = connectRegister(s.ctx);
    // Without an answer there is no model or serial to show, so the result carries the error
    // alone.
    if (!state.answered) {
        fail(r, noConnection(state.failure));
        return r;
    }
    r.output = address + u'\t' + state.model + u'\t' + state.serial + u'\n';
    r.json[QStringLiteral("model")] = state.model;
    r.json[QStringLiteral("serial")] = state.serial;
    return r;
}

RegisterResult readJob(const QString& address, const JobEnvironment& env,
                       const QString& outputFile) {
    RegisterSession s(address, env);
    RegisterResult r;
    const ReadOutcome read = readPluTable(s.ctx);
    if (!read.answered) {
        fail(r, noConnection(read.failure));
        return r;
    }
    // Codes that found no room in the table are not in its rows: 120 codes with 20 not fitted
    // leave 100 items. The job is then marked failed, but those 100 are still saved or returned.
    const int items = read.codes - read.notFitted;
    if (read.notFitted > 0)
        fail(r, QStringLiteral("Не поместилось в таблицу: %1").arg(read.notFitted));
    r.json[QStringLiteral("items")] = items;
    if (!outputFile.isEmpty()) {
        saveTable(s.table, items, outputFile, QStringLiteral("PLU"));
        r.json[QStringLiteral("file")] = outputFile;
    } else {
        // The table goes into the JSON or into the text output, not both; with an output file it
        // goes into neither.
        if (env.json)
            r.json[QStringLiteral("table")] = tableRows(s.table, items);
        else
            r.output = tableToTsv(s.table, items);
    }
    return r;
}

RegisterResult writeJob(const QString& address, const JobEnvironment& env,
                        const WorkbookGrid& items, bool verify) {
    RegisterSession s(address, env);
    importGrid(s.table, items);
    // The total is set before the write starts, so the display can show "done/total" from the
    // first update.
    if (env.progress) env.progress->setTotal(address, rowsToWrite(s.table));
    RegisterResult r;
    // runOnRegisters() fills in the address only after the job returns, but reportVerify() is
    // handed this result before that.
    r.address = address;
    BackupRecord backup;
    const WriteOutcome write = writePluTable(s.ctx, backupHook(s, env, backup));
    reportBackup(r, backup);
    // The backup was reported just above, so its error is already in the result when the job ends
    // here.
    if (write.stoppedBeforeChange) return r;
    // The checks do not exclude each other: a write can lose packets and have records refused, and
    // each adds its own error.
    if (write.failure.failed()) fail(r, noConnection(write.failure));
    if (write.requestsFailed > 0)
        fail(r, QStringLiteral("Не записано пакетов: %1").arg(write.requestsFailed));
    if (write.recordsRefused > 0)
        fail(r,
             QStringLiteral("РРО отказал в записях: %1").arg(write.recordsRefused) + write.summary);
    if (!write.tableFetched) {
        r.errors << QStringLiteral("запись не выполнена: коды РРО не прочитаны");
        return r;
    }
    // Reached after a partly failed write as well, so the counts tell how much went through even
    // when the result is not ok.
    r.output = address + u'\t' + write.summary + u'\n';
    r.json[QStringLiteral("rows")] = write.rowsWritten;
    r.json[QStringLiteral("failedRequests")] = write.requestsFailed;
    r.json[QStringLiteral("refused")] = write.recordsRefused;
    r.json[QStringLiteral("summary")] = write.summary;
    // Every refusal as data, the code (null when the record named none) with its error code.
    QJsonArray refusals;
    for (const Refusal& refusal : write.refusals)
        refusals.append(QJsonObject{
            {QStringLiteral("code"), refusal.code.isNull() ? QJsonValue() : refusal.code},
            {QStringLiteral("error"), refusal.error.isNull() ? QJsonValue() : refusal.error}});
    r.json[QStringLiteral("refusals")] = refusals;
    // Failed requests and refused records do not prevent the check; only the two early returns
    // above skip it.
    if (verify) reportVerify(r, verifyWrite(s.ctx));
    return r;
}

RegisterResult dryRunJob(const QString& address, const JobEnvironment& env,
                         const WorkbookGrid& items) {
    RegisterSession s(address, env);
    importGrid(s.table, items);
    RegisterResult r;
    r.address = address;
    Failure failure;
    // The register's table is fetched as text and kept apart from the session's table, which holds
    // the items of the grid; the plan compares the two.
    const std::optional<QString> held = fetchPluTable(s.ctx, failure);
    if (!held) {
        fail(r, noConnection(failure));
        return r;
    }
    printPlan(r, planWrite(s.table, *held));
    return r;
}

RegisterResult deleteAllJob(const QString& address, const JobEnvironment& env) {
    RegisterSession s(address, env);
    RegisterResult r;
    BackupRecord backup;
    const DeleteAllOutcome deleted = deleteAllPlu(s.ctx, backupHook(s, env, backup));
    reportBackup(r, backup);
    // A stop before the change has two sources: a failed request, reported here, or a failed
    // backup, which reportBackup() has already added. Without the test the latter would also be
    // shown as a lost connection.
    if (deleted.stoppedBeforeChange) {
        if (deleted.failure.failed()) fail(r, noConnection(deleted.failure));
        return r;
    }
    if (!deleted.answered)
        fail(r, noConnection(deleted.failure));
    else
        r.output = address + QStringLiteral("\tзавершено\n");
    return r;
}

RegisterResult registrationJob(const QString& address, const JobEnvironment& env, bool cancel) {
    RegisterSession s(address, env);
    RegisterResult r;
    try {
        const RegistrationOutcome outcome =
            cancel ? unregisterThisPc(s.ctx) : registerThisPc(s.ctx);
        // The same flag tells success for both directions, adding and removing. The list is
        // returned even when the change failed, so the user sees what the register holds.
        if (!outcome.registered) fail(r, noConnection(outcome.failure));
        r.output = address + u'\t' + outcome.list + u'\n';
        r.json[QStringLiteral("list")] = outcome.list;
    } catch (const HttpError& error) {
        // The list request is not guarded: the window shows the client's own words in its error
        // box; here it is the register's error line.
        fail(r, noConnection(failureOf(error)));
    }
    return r;
}

RegisterResult restoreJob(const QString& address, const JobEnvironment& env,
                          const WorkbookGrid& items, const QString& restoreFile) {
    RegisterSession s(address, env);
    importGrid(s.table, items);
    RegisterResult r;
    r.address = address;
    // The table held now is kept whatever the options say: a restore always has a way back.
    const BackupSettings settings = env.backup.value_or(BackupSettings{backupFolder(QString())});
    const RestoreOutcome restore = restoreItems(s.ctx, settings);
    reportBackup(r, restore.backup);
    // Nothing has been deleted at this point, so the job ends with an ordinary error and without
    // the recovery details given below.
    if (restore.deleted.stoppedBeforeChange) {
        if (restore.deleted.failure.failed()) fail(r, noConnection(restore.deleted.failure));
        return r;
    }
    // From here on the register may hold an empty or partial table. A delete that did not go out,
    // an unread table or failed packets each count as an interrupted restore.
    if (!restore.deleteSent || !restore.written.tableFetched ||
        restore.written.requestsFailed > 0) {
        // The write's failure says something only once the delete was sent; before that the cause
        // lies with the delete.
        const Failure& cause =
            !restore.deleteSent ? restore.deleted.failure : restore.written.failure;
        const QString held = restore.heldKnown
                                 ? QStringLiteral("РРО хранит товаров: %1").arg(restore.itemsHeld)
                                 : QStringLiteral("что хранит РРО, прочитать не удалось");
        // The message names both files, the backup of the former table and the one being restored,
        // so the user can go either way by hand.
        fail(r, QStringLiteral("восстановление прервано (%1); %2; прежняя таблица РРО: %3; "
                               "восстанавливаемые товары: %4")
                    .arg(noConnection(cause), held, restore.backup.file, restoreFile));
        // In the JSON -1 means that the count could not be read, as distinct from 0 for an empty
        // register.
        r.json[QStringLiteral("itemsHeld")] = restore.heldKnown ? restore.itemsHeld : -1;
        return r;
    }
    // Refused records fail the job but do not end it: the row count and the verification are still
    // reported.
    if (restore.written.recordsRefused > 0)
        fail(r, QStringLiteral("РРО отказал в записях: %1").arg(restore.written.recordsRefused) +
                    restore.written.summary);
    r.output = address + QStringLiteral("\tвосстановлено товаров: %1 из %2\n")
                             .arg(restore.written.rowsWritten)
                             .arg(restoreFile);
    r.json[QStringLiteral("rows")] = restore.written.rowsWritten;
    reportVerify(r, restore.verified);
    return r;
}

}  // namespace korslenta::cli
