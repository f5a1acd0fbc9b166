#include "core/FileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>

#include "core/FileErrors.h"

namespace korslenta {

namespace {

// Hands every write on to the file and keeps the first that fell short. Qt reports a write that
// got only part of its bytes onto a full disk as a success of fewer bytes, and a writer that
// streams lines does not look.
class WholeWrites : public QIODevice {
public:
    explicit WholeWrites(QFileDevice& file) : file_(file) { open(WriteOnly | Unbuffered); }

    const FileResult& result() const { return result_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (!result_) return -1;
        errno = 0;
        if (file_.write(data, size) == size) return size;
        result_ = failureOf(file_);
        return -1;
    }

private:
    QFileDevice& file_;
    FileResult result_;
};

// Writes through `write`, then flushes what waits in Qt's buffer.
FileResult writeWhole(QFileDevice& file, const std::function<void(QIODevice&)>& write) {
    WholeWrites out(file);
    write(out);
    if (!out.result()) return out.result();
    errno = 0;
    if (!file.flush()) return failureOf(file);
    return {};
}

}  // namespace

FileResult failureOf(const QFileDevice& file) {
    const int errorNumber = errno;
    return {fileErrorText(file, errorNumber), errorNumber};
}

QString FileResult::logText() const {
    return withSystemErrorName(failure, errorNumber);
}

FileResult openForReading(QFile& file) {
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) return failureOf(file);
    return {};
}

FileContent readWholeFile(const QString& fileName) {
    QFile file(fileName);
    if (FileResult opened = openForReading(file); !opened) return {{}, std::move(opened)};
    return readRest(file);
}

FileContent readRest(QFile& file) {
    errno = 0;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return {{}, failureOf(file)};
    return {std::move(bytes), {}};
}

FileContent readStandardInput() {
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) return {{}, failureOf(in)};
    return readRest(in);
}

FileResult writeWholeFile(const QString& fileName, const std::function<void(QIODevice&)>& write) {
    QSaveFile file(fileName);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) return failureOf(file);
    // An unfinished file is never committed: the save file's destructor drops it. A commit whose
    // own flush fails would still put the short file in the old one's place, so the flush of the
    // last bytes is checked first.
    if (FileResult written = writeWhole(file, write); !written) return written;
    errno = 0;
    if (!file.commit()) return failureOf(file);
    return {};
}

FileResult writeStandardOutput(const std::function<void(QIODevice&)>& write) {
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly)) return failureOf(out);
    return writeWhole(out, write);
}

FileResult makeFolder(const QString& path) {
    const QFileInfo info(path);
    if (info.exists() && !info.isDir()) return {QStringLiteral("это файл, а не папка"), EEXIST};
    errno = 0;
    if (QDir().mkpath(path)) return {};
    const int errorNumber = errno;
    return {errorNumber ? systemErrorText(errorNumber) : QStringLiteral("папка не создана"),
            errorNumber};
}

}  // namespace korslenta
