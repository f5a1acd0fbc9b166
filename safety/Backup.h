#pragma once

#include <QDateTime>
#include <QString>

#include "register/RegisterLink.h"
#include "register/plu/BeforeChange.h"

namespace korslenta {

// Where backups go and how many of one register are kept.
struct BackupSettings {
    QString folder;
    int keep = 0;  // the newest this many of a register are kept; 0: all
};

// KORSLENTA_BACKUP_DIR when set, else "backups" in the start folder (where prog.ini lies).
QString backupFolder(const QString& startDir);

// What names a register's backups: its serial number made safe for a file name, else its address
// with ':' as '_'.
QString backupTag(const QString& serial, const QString& address);

// Saves the register's PLU table text as an .xlsx workbook in the folder (created when missing)
// under "<tag>-<yyyyMMdd-HHmmss>.xlsx", never over an existing file (-1, -2... are added). The
// sheet is named after the serial when a sheet can bear it, else "PLU". Gives the file written;
// throws std::runtime_error with the reason in Russian when nothing could be saved.
QString writeBackup(const QString& registerTable, const QString& folder, const QString& tag,
                    const QString& serial, const QDateTime& at = QDateTime::currentDateTime());

// Deletes all but the newest `keep` backups of the tag in the folder; gives how many went.
int pruneBackups(const QString& folder, const QString& tag, int keep);

// The line that names the backup written: this text, then the file.
inline const QString kBackupWrittenLine = QStringLiteral("резервная копия: ");

// What the backup hook did.
struct BackupRecord {
    QString file;         // the backup written
    QString error;        // why none could be written: the command then sent nothing
    int errorNumber = 0;  // the errno behind that, named in the log; else 0
};

// The hook for writePluTable and deleteAllPlu: asks the register for its serial (GET /cgi/state),
// writes the backup, logs "резервная копия: <file>". When the backup cannot be written it logs
// the reason, shows it in a box captioned "Ошибка" and stops the command. record must outlive
// the command.
BeforeChange backupBeforeChange(CommandContext& ctx, const BackupSettings& settings,
                                BackupRecord& record);

}  // namespace korslenta
