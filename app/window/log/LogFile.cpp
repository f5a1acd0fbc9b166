#include "app/window/log/LogFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace korslenta {

QString defaultLogFilePath() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::home().filePath(QStringLiteral(".local/state"));
    return QDir(state).filePath(QStringLiteral("korslenta/korslenta.log"));
}

LogFile::LogFile(const QString& path) : path_(path), file_(path) {}

bool LogFile::open() {
    if (file_.isOpen()) return true;
    if (failed_) return false;
    failed_ = !QDir().mkpath(QFileInfo(path_).absolutePath()) ||
              !file_.open(QIODevice::WriteOnly | QIODevice::Append);
    return !failed_;
}

void LogFile::rotate() {
    file_.close();
    const QString previous = path_ + QStringLiteral(".1");
    QFile::remove(previous);
    QFile::rename(path_, previous);
}

void LogFile::append(const QString& line) {
    if (!open()) return;
    if (file_.size() >= kRotateBytes) {
        rotate();
        if (!open()) return;
    }
    QString text = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss "));
    text += line;
    text += u'\n';
    file_.write(text.toUtf8());
    file_.flush();
}

}  // namespace korslenta
