#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QFile;
class QFileDevice;
class QIODevice;

namespace korslenta {

// How reading or writing a file went: on failure the cause in the user's words, and the errno
// behind it, named in the log.
struct FileResult {
    QString failure;      // empty: it went well
    int errorNumber = 0;  // 0 when the failure had no errno (Qt's own refusal)

    explicit operator bool() const { return failure.isEmpty(); }
    // The failure with the errno's name, for a log line or standard error.
    QString logText() const;
};

// The failure of the device's last call, with errno cleared before that call: errno is the
// failed call's, or 0 when Qt refused by itself. Call right after the failure.
FileResult failureOf(const QFileDevice& file);

struct FileContent {
    QByteArray bytes;
    FileResult result;
};

// Opens the file for reading.
FileResult openForReading(QFile& file);
// The whole content of a file, or why it could not be read.
FileContent readWholeFile(const QString& fileName);
// The rest of a file that is open for reading.
FileContent readRest(QFile& file);
// All of standard input.
FileContent readStandardInput();

// Writes the file whole or not at all: `write` fills a file beside it, which takes its name only
// once every byte is on disk, so a failed write leaves an existing file as it was and no
// temporary behind. A failed write inside `write` needs no check there: it fails the whole.
FileResult writeWholeFile(const QString& fileName, const std::function<void(QIODevice&)>& write);

// Writes to standard output through `write`, flushed to the end.
FileResult writeStandardOutput(const std::function<void(QIODevice&)>& write);

// Makes the folder and the missing ones above it.
FileResult makeFolder(const QString& path);

}  // namespace korslenta
