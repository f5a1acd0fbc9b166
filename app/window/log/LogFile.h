#pragma once

#include <QFile>
#include <QString>

#include <optional>

#include "core/FileAccess.h"

namespace korslenta {

// The log kept on disk for support: every log line, with its date and time, appended to
// ~/.local/state/korslenta/korslenta.log ($XDG_STATE_HOME/korslenta/korslenta.log), readable by
// its owner alone (0600): it holds every register's answers. A request line names the register
// it went to. Once the file passes kRotateBytes it becomes korslenta.log.1, the older ones move
// up to korslenta.log.kKeptRotations (the oldest is dropped), and a new file starts. The program
// logs no password, so none reaches the file. A file that cannot be written costs the program
// nothing: the lines then go to the log pane only, and the first failure says why.
class LogFile {
public:
    static constexpr qint64 kRotateBytes = 4 * 1024 * 1024;
    static constexpr int kKeptRotations = 5;

    explicit LogFile(const QString& path);

    // `address`: the register's address, named on a request line. Gives the line for the log
    // pane that tells why the file cannot be written, at its first failure only.
    std::optional<QString> append(const QString& line, const QString& address = {});
    const QString& path() const { return path_; }

private:
    bool open();
    void rotate();
    std::optional<QString> failure();

    QString path_;
    QFile file_;
    bool failed_ = false;
    FileResult written_;  // how the last open or write went
    bool failureTold_ = false;
};

// Its name in the user's state folder.
inline const QString kLogFileName = QStringLiteral("korslenta.log");

}  // namespace korslenta
