#include "app/window/unsaved/UnsavedTableFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <atomic>
#include <cerrno>

#include "core/FileErrors.h"
#include "table/SnapshotFile.h"

namespace korslenta {

namespace {

const QString kPrefix = QStringLiteral("unsaved-");
const QString kTableSuffix = QStringLiteral(".json");
const QString kLockSuffix = QStringLiteral(".lock");
constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;
// Numbers the files of the windows of one process.
std::atomic<int> windowsOfThisProcess{0};

QString lockPathOf(const QString& tablePath) {
    return tablePath.chopped(kTableSuffix.size()) + kLockSuffix;
}

// A lock that only its holder's end frees: no age makes it stale while its process runs.
std::unique_ptr<QLockFile> tryLock(const QString& tablePath) {
    auto lock = std::make_unique<QLockFile>(lockPathOf(tablePath));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) return nullptr;
    return lock;
}

// The bytes of the table, replaced in one step: a crash while writing leaves the file before.
QString writeTable(const QString& path, const TableSnapshot& snapshot) {
    const QByteArray bytes = snapshotFileBytes(snapshot);
    if (bytes.size() > kSnapshotFileMaxBytes)
        return QStringLiteral("таблица больше %1 МБ").arg(kSnapshotFileMaxBytes >> 20);
    QSaveFile file(path);
    errno = 0;
    // Owner only before the first byte: the table may hold what others are not to read.
    const bool written = file.open(QIODevice::WriteOnly) && file.setPermissions(kOwnerOnly) &&
                         file.write(bytes) == bytes.size() && file.commit();
    if (written) return {};
    const int errorNumber = errno;
    file.cancelWriting();
    return fileErrorText(file, errorNumber);
}

}  // namespace

UnsavedTableFile::UnsavedTableFile(QString folder, SaveReport report)
    : folder_(std::move(folder)), report_(std::move(report)) {
    writer_.setMaxThreadCount(1);
}

UnsavedTableFile::~UnsavedTableFile() {
    waiting_.reset();
    writer_.waitForDone();
}

bool UnsavedTableFile::claimOwnFile() {
    if (lock_) return true;
    if (!QDir().mkpath(folder_)) return false;
    const QString pid = QString::number(QCoreApplication::applicationPid());
    // The numbers of windows that ended in this process before, or of another process that had
    // this process's number, may still be held by their files: the next free one is taken.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = QDir(folder_).filePath(
            kPrefix + pid + u'-' + QString::number(++windowsOfThisProcess) + kTableSuffix);
        if (QFileInfo::exists(path)) continue;
        if (auto lock = tryLock(path)) {
            path_ = path;
            lock_ = std::move(lock);
            return true;
        }
    }
    return false;
}

void UnsavedTableFile::save(TableSnapshot snapshot) {
    if (writing_) {
        waiting_ = std::move(snapshot);
        return;
    }
    startSave(std::move(snapshot));
}

void UnsavedTableFile::startSave(TableSnapshot snapshot) {
    if (!claimOwnFile()) {
        saved(QStringLiteral("не удалось создать файл в папке %1").arg(folder_));
        return;
    }
    writing_ = true;
    writer_.start([this, path = path_, snapshot = std::move(snapshot)] {
        const QString error = writeTable(path, snapshot);
        QMetaObject::invokeMethod(
            this, [this, error] { saved(error); }, Qt::QueuedConnection);
    });
}

void UnsavedTableFile::saved(const QString& error) {
    writing_ = false;
    const bool failed = !error.isEmpty();
    if (failed != failing_) {
        failing_ = failed;
        if (report_) report_(error);
    }
    if (waiting_) {
        TableSnapshot next = std::move(*waiting_);
        waiting_.reset();
        startSave(std::move(next));
    }
}

void UnsavedTableFile::remove() {
    waiting_.reset();
    writer_.waitForDone();
    if (!path_.isEmpty()) QFile::remove(path_);
}

std::optional<UnsavedTableFile::LeftFile> UnsavedTableFile::takeLeftFile() {
    // The locks of windows that ended before their first save: nothing to offer, only to clear.
    for (const QFileInfo& lock :
         QDir(folder_).entryInfoList({kPrefix + u'*' + kLockSuffix}, QDir::Files)) {
        const QString table = lock.absoluteFilePath().chopped(kLockSuffix.size()) + kTableSuffix;
        if (table != path_ && !QFileInfo::exists(table)) tryLock(table);
    }
    const QFileInfoList files =
        QDir(folder_).entryInfoList({kPrefix + u'*' + kTableSuffix}, QDir::Files, QDir::Time);
    for (const QFileInfo& file : files) {
        const QString path = file.absoluteFilePath();
        if (path == path_) continue;
        if (auto lock = tryLock(path)) {
            // Removed meanwhile by the window that held it, at its close.
            if (!QFileInfo::exists(path)) continue;
            return LeftFile{path, file.lastModified(), std::move(lock)};
        }
    }
    return std::nullopt;
}

std::optional<TableSnapshot> UnsavedTableFile::read(const LeftFile& left, QString& error) {
    QFile file(left.path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        error = fileErrorText(file, errno);
        return std::nullopt;
    }
    if (file.size() > kSnapshotFileMaxBytes) {
        error = QStringLiteral("файл больше %1 МБ").arg(kSnapshotFileMaxBytes >> 20);
        return std::nullopt;
    }
    SnapshotFileRead read = readSnapshotFile(file.readAll());
    error = read.error;
    return std::move(read.snapshot);
}

void UnsavedTableFile::adopt(LeftFile left) {
    remove();
    lock_.reset();
    path_ = left.path;
    lock_ = std::move(left.lock);
}

void UnsavedTableFile::discard(LeftFile& left) {
    QFile::remove(left.path);
    left.lock.reset();
}

QString UnsavedTableFile::setAside(LeftFile& left) {
    const QString aside = left.path + QStringLiteral(".damaged");
    QFile::remove(aside);
    const bool renamed = QFile::rename(left.path, aside);
    if (!renamed) QFile::remove(left.path);
    left.lock.reset();
    return renamed ? aside : QString();
}

}  // namespace korslenta
