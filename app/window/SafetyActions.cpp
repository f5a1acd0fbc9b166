// The safety net of the window: the plan of a write before anything is sent, and a register's
// table put back from a backup workbook.
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

#include <optional>

#include "app/window/MainWindow.h"
#include "app/window/dialogs/WritePlanDialog.h"
#include "register/plu/FetchPluTable.h"
#include "safety/Backup.h"
#include "safety/Restore.h"
#include "safety/WritePlan.h"
#include "workbook/GridImport.h"
#include "workbook/WorkbookCommands.h"
#include "workbook/WorkbookReader.h"

namespace korslenta {

namespace {

// The closing message of a restore, from its outcome; the steps have logged their own lines.
QString restoreSummary(const RestoreOutcome& restore, const QString& file) {
    if (restore.deleted.stoppedBeforeChange)
        return QStringLiteral(
            "восстановление не начато: таблица РРО не прочитана или её копия "
            "не сохранена; РРО не изменён");
    const Failure& cause = !restore.deleteSent ? restore.deleted.failure : restore.written.failure;
    if (const QString stopped = restoreStoppedText(restore, cause.reason, file); !stopped.isEmpty())
        return stopped;
    QString text =
        QStringLiteral("восстановлено товаров: %1 из %2").arg(restore.written.rowsSent).arg(file);
    if (restore.written.recordsRefused > 0)
        text += QStringLiteral("\nРРО отказал в записях: %1").arg(restore.written.recordsRefused);
    if (!restore.verified.tableRead)
        text += QStringLiteral("\nпроверка не выполнена: таблица РРО не прочитана");
    else if (!restore.verified.mismatches.isEmpty())
        text +=
            QStringLiteral("\nпроверка: расхождений %1").arg(restore.verified.mismatches.size());
    return text;
}

}  // namespace

void MainWindow::checkWrite() {
    std::optional<WritePlan> plan;
    runInBackground(TableUse::Reads, [&plan](CommandContext& ctx) {
        Failure failure;  // reported by the read itself
        if (const std::optional<QString> held = fetchPluTable(ctx, failure))
            plan = planWrite(ctx.table, *held);
    });
    if (plan && !closePending_ && showWritePlan(this, *plan, addressEdit_->text())) writeTable();
}

void MainWindow::restoreFromBackup() {
    QString file;
    ItemTable items;
    bool confirmed = false;
    runCommand([&] {
        file = restoreDialog_.choose(this, backupFolder(state_->startDir));
        if (file.isEmpty()) return;
        // Read before the question: a file that is no workbook stops here, nothing asked.
        try {
            importGrid(items, readWorkbook(file));
        } catch (const std::exception& error) {
            reportUnreadWorkbook(ui(), workbookFailure(error));
            return;
        }
        confirmed = options_.ask(
            this,
            QStringLiteral("Восстановить таблицу товаров %1 из копии «%2»?\n\nТаблица, "
                           "которую РРО хранит сейчас, будет сохранена в резервную копию, затем "
                           "удалена, и товары из файла (%3) будут записаны и проверены.")
                .arg(registerName(), QFileInfo(file).fileName())
                .arg(rowsToWrite(items)),
            kCaptionProgram);
    });
    if (!confirmed) return;
    runInBackground(TableUse::None, [&](CommandContext& ctx) {
        // The backup's items, not the window's table: what the user has there stays as it is.
        CommandContext restoreCtx{ctx.ui, items, ctx.link};
        const QString summary =
            restoreSummary(restoreItems(restoreCtx, {backupFolder(state_->startDir)}), file);
        ctx.ui.log(summary);
        ctx.ui.messageBox(summary, kCaptionProgram);
    });
}

}  // namespace korslenta
