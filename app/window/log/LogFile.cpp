#include "app/window/log/LogFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <utility>

namespace korslenta {

LogFile::LogFile(const QString& path) : path_(path), file_(path) {}

bool LogFile::open() {
    if (file_.isOpen()) return true;
    if (failed_) return false;
    constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;
    written_ = makeFolder(QFileInfo(path_).absolutePath());
    if (written_) {
        errno = 0;
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Append, kOwnerOnly))
            written_ = failureOf(file_);
    }
    failed_ = !written_;
    // A file left by an older version may be readable by others.
    if (!failed_ && file_.permissions() != kOwnerOnly) file_.setPermissions(kOwnerOnly);
    return !failed_;
}

std::optional<QString> LogFile::failure() {
    if (written_ || std::exchange(failureTold_, true)) return std::nullopt;
    return QStringLiteral("журнал не записывается в файл %1: %2").arg(path_, written_.logText());
}

void LogFile::rotate() {
    file_.close();
    const auto rotated = [this](int n) { return path_ + u'.' + QString::number(n); };
    QFile::remove(rotated(kKeptRotations));
    // From the highest number down, since QFile::rename does not overwrite: .4 becomes .5, then .3
    // becomes .4, and so on to .1.
    for (int n = kKeptRotations - 1; n >= 1; --n) QFile::rename(rotated(n), rotated(n + 1));
    QFile::rename(path_, rotated(1));
}

std::optional<QString> LogFile::append(const QString& line, const QString& address) {
    if (!open()) return failure();
    if (file_.size() >= kRotateBytes) {
        rotate();
        if (!open()) return failure();
    }
    QString head = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss "));
    if (!address.isEmpty() && (line.startsWith(QStringLiteral("Get запрос ")) ||
                               line.startsWith(QStringLiteral("Post запрос "))))
        head += QStringLiteral("РРО ") + address + QStringLiteral(": ");
    // A register's answer is a line of more than a megabyte: encoded once, never copied first.
    const QByteArray start = head.toUtf8();
    const QByteArray text = line.toUtf8();
    errno = 0;
    if (file_.write(start) == start.size() && file_.write(text) == text.size() &&
        file_.write("\n", 1) == 1 && file_.flush())
        return std::nullopt;
    written_ = failureOf(file_);
    // A full disk may take the next line again; the file stays open for it, and the pane says
    // once why lines are missing.
    file_.unsetError();
    return failure();
}

}  // namespace korslenta
