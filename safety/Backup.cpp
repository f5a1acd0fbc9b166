#include "safety/Backup.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <stdexcept>

#include "core/FileAccess.h"
#include "core/FileErrors.h"
#include "register/AddressTag.h"
#include "register/StateRequest.h"
#include "register/StateValues.h"
#include "register/plu/PluTableAnswer.h"
#include "register/plu/PluTableFill.h"
#include "table/ItemTable.h"
#include "workbook/write/WorkbookWriter.h"

namespace korslenta {

namespace {

const QString kSuffix = QStringLiteral(".xlsx");
constexpr int kStampLength = 15;  // yyyyMMdd-HHmmss

// Registers of a fleet back up at the same second: the choice of a free name and the save are
// one step.
std::mutex& nameMutex() {
    static std::mutex m;
    return m;
}

// The register's serial; empty when it cannot be had (the backup is then named after the
// address). Throws when the user stopped the command meanwhile, with the cause as its text.
QString serialOf(CommandContext& ctx) {
    try {
        const QStringList serials = readStateAnswer(requestState(ctx.link, ctx.ui)).serials;
        return serials.isEmpty() ? QString() : serials.last();
    } catch (const HttpError& e) {
        // A throw inside one handler is not caught by the handlers beside it, so a cancellation
        // leaves this function while the other failures caught here give an empty serial.
        if (e.cause() == HttpFailure::Cancelled)
            throw std::runtime_error(failureOf(e).reason.toStdString());
        return {};
    } catch (const std::exception&) {
        return {};
    }
}

// A backup that could not be written, with the errno behind it for the log.
class BackupNotWritten : public std::runtime_error {
public:
    BackupNotWritten(const QString& text, int errorNumber)
        : std::runtime_error(text.toStdString()), errorNumber_(errorNumber) {}
    int errorNumber() const { return errorNumber_; }

private:
    int errorNumber_;
};

// Stamp and counter of a backup's name, for ordering by age; false for other files.
bool ageOf(const QString& name, const QString& tag, QString& stamp, int& counter) {
    if (!name.startsWith(tag + u'-') || !name.endsWith(kSuffix)) return false;
    const QString rest = name.mid(tag.size() + 1).chopped(kSuffix.size());
    stamp = rest.left(kStampLength);
    // The length test comes first so that stamp[8] exists. For tag T, "T-yyyyMMdd-HHmmss-2.xlsx"
    // leaves a stamp of 15 characters and counter 2; without a counter part it is 0.
    if (stamp.size() != kStampLength || stamp[8] != u'-') return false;
    counter = 0;
    if (rest.size() == kStampLength) return true;
    if (rest[kStampLength] != u'-') return false;
    bool ok = false;
    counter = rest.mid(kStampLength + 1).toInt(&ok);
    return ok;
}

// Why a folder could not be made, naming the part of its path in the way: a file where a folder
// must be, or the nearest folder above it that exists and takes no new folder.
QString whyNoFolder(const QString& folder, int error) {
    QString existing = QDir::cleanPath(QDir(folder).absolutePath());
    while (!QFileInfo::exists(existing)) {
        const QString parent = QFileInfo(existing).path();
        if (parent == existing) break;
        existing = parent;
    }
    if (QFileInfo(existing).exists() && !QFileInfo(existing).isDir())
        return QStringLiteral("«%1» — файл, а не папка").arg(existing);
    if (error == EACCES || error == EPERM)
        return QStringLiteral("нет прав на запись в папку %1").arg(existing);
    if (error == EROFS) return QStringLiteral("папка %1 на диске только для чтения").arg(existing);
    return systemErrorText(error);
}

}  // namespace

QString backupFolder(const QString& startDir) {
    const QString configured = qEnvironmentVariable("KORSLENTA_BACKUP_DIR");
    if (!configured.isEmpty()) return configured;
    return QDir(startDir.isEmpty() ? QDir::currentPath() : startDir)
        .filePath(QStringLiteral("backups"));
}

QString backupTag(const QString& serial, const QString& address) {
    QString tag;
    for (const QChar c : serial)
        tag += c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u'.' ? c : QChar(u'_');
    // A leading dot would make the file hidden on Unix, and the listing in pruneBackups, which
    // does not ask for hidden files, would not return it.
    if (!tag.isEmpty() && !tag.startsWith(u'.')) return tag;
    return addressTag(address);
}

QString writeBackup(const QString& registerTable, const QString& folder, const QString& tag,
                    const QString& serial, const QDateTime& at) {
    if (const FileResult made = makeFolder(folder); !made)
        throw BackupNotWritten(
            QStringLiteral("не удалось создать папку резервных копий %1: %2; задайте папку в "
                           "KORSLENTA_BACKUP_DIR или запустите программу из папки, в которую "
                           "можно писать")
                .arg(folder, whyNoFolder(folder, made.errorNumber)),
            made.errorNumber);

    ItemTable table;
    appendHeaders(table);
    PluTableReading held = readPluTableAnswer(registerTable);
    if (!held.read())
        throw std::runtime_error(
            (kAnswerNotRead + QStringLiteral(": ") + held.fault).toStdString());
    // A register may hold more items than the window's table has rows: the backup takes them all.
    const int codes = static_cast<int>(held.records());
    table.setRowCount(std::max(ItemTable::kDefaultRowCount, codes + 1));
    const FillResult filled = fillTableFromMembers(table, std::move(held.columns));
    table.setRowCount(filled.codes + 1);
    if (filled.notFitted > 0)
        throw std::runtime_error(QStringLiteral("таблица РРО больше таблицы программы (%1 кодов)")
                                     .arg(filled.codes)
                                     .toStdString());
    QString sheet = serial;
    try {
        checkSheetName(sheet);
    } catch (const std::invalid_argument&) {
        sheet = QStringLiteral("PLU");
    }

    std::lock_guard lock(nameMutex());
    const QDir dir(folder);
    const QString base = tag + u'-' + at.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString file = dir.filePath(base + kSuffix);
    for (int n = 1; QFileInfo::exists(file); ++n)
        file = dir.filePath(base + u'-' + QString::number(n) + kSuffix);
    const QString notWritten = QStringLiteral("резервная копия %1 не записана: %2");
    FileResult saved;
    try {
        saved = saveGridToWorkbook(table, sheet, file, filled.codes + 1);
    } catch (const std::exception& e) {
        throw std::runtime_error(notWritten.arg(file, exceptionText(e)).toStdString());
    }
    if (!saved) throw BackupNotWritten(notWritten.arg(file, saved.failure), saved.errorNumber);
    return file;
}

int pruneBackups(const QString& folder, const QString& tag, int keep) {
    if (keep <= 0) return 0;
    struct Aged {
        QString name;
        QString stamp;
        int counter;
    };
    std::vector<Aged> backups;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files)) {
        Aged a{name, {}, 0};
        if (ageOf(name, tag, a.stamp, a.counter)) backups.push_back(a);
    }
    // Stamps have a fixed width with the largest unit first, so comparing them as text orders them
    // by time. Counters are compared as numbers, which puts 10 ahead of 9.
    std::sort(backups.begin(), backups.end(), [](const Aged& x, const Aged& y) {
        return x.stamp != y.stamp ? x.stamp > y.stamp : x.counter > y.counter;
    });
    int removed = 0;
    // The list is newest first, so with keep 3 and five backups, indexes 3 and 4 are removed. A
    // file that cannot be deleted is left out of the count.
    for (std::size_t i = static_cast<std::size_t>(keep); i < backups.size(); ++i)
        removed += QFile::remove(dir.filePath(backups[i].name)) ? 1 : 0;
    return removed;
}

BeforeChange backupBeforeChange(CommandContext& ctx, const BackupSettings& settings,
                                BackupRecord& record) {
    return [&ctx, settings, &record](const QString& registerTable) {
        try {
            // A user who stops the command while the serial is asked for stops the change too.
            const QString serial = serialOf(ctx);
            const QString tag = backupTag(serial, ctx.ui.address());
            record.file = writeBackup(registerTable, settings.folder, tag, serial);
            ctx.ui.log(kBackupWrittenLine + record.file);
            pruneBackups(settings.folder, tag, settings.keep);
            return true;
        } catch (const std::exception& e) {
            record.error =
                QStringLiteral("Изменение РРО отменено, ничего не отправлено: ") + exceptionText(e);
            const auto* notWritten = dynamic_cast<const BackupNotWritten*>(&e);
            record.errorNumber = notWritten ? notWritten->errorNumber() : 0;
            ctx.ui.log(withSystemErrorName(record.error, record.errorNumber));
            ctx.ui.messageBox(record.error, kCaptionError);
            return false;
        }
    };
}

}  // namespace korslenta
