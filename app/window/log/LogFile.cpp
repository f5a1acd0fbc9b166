#include "app/window/log/LogFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace korslenta {

LogFile::LogFile(const QString& path) : path_(path), file_(path) {}

bool LogFile::open() {
    if (file_.isOpen()) return true;
    if (failed_) return false;
    constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;
    failed_ = !QDir().mkpath(QFileInfo(path_).absolutePath()) ||
              !file_.open(QIODevice::WriteOnly | QIODevice::Append, kOwnerOnly);
    // A file left by an older version may be readable by others.
    if (!failed_ && file_.permissions() != kOwnerOnly) file_.setPermissions(kOwnerOnly);
    return !failed_;
}

void LogFile::rotate() {
    file_.close();
    const auto rotated = [this](int n) { return path_ + u'.' + QString::number(n); };
    QFile::remove(rotated(kKeptRotations));
    for (int n = kKeptRotations - 1; n >= 1; --n) QFile::rename(rotated(n), rotated(n + 1));
    QFile::rename(path_, rotated(1));
}

void LogFile::append(const QString& line, const QString& address) {
    if (!open()) return;
    if (file_.size() >= kRotateBytes) {
        rotate();
        if (!open()) return;
    }
    QString text = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss "));
    if (!address.isEmpty() && (line.startsWith(QStringLiteral("Get запрос ")) ||
                               line.startsWith(QStringLiteral("Post запрос "))))
        text += QStringLiteral("РРО ") + address + QStringLiteral(": ");
    text += line;
    text += u'\n';
    file_.write(text.toUtf8());
    file_.flush();
}

}  // namespace korslenta
