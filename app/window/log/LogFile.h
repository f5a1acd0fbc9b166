#pragma once

#include <QFile>
#include <QString>

namespace korslenta {

// The log kept on disk for support: every log line, with its date and time, appended to
// ~/.local/state/korslenta/korslenta.log ($XDG_STATE_HOME/korslenta/korslenta.log), readable by
// its owner alone (0600): it holds every register's answers. A request line names the register
// it went to. Once the file passes kRotateBytes it becomes korslenta.log.1, the older ones move
// up to korslenta.log.kKeptRotations (the oldest is dropped), and a new file starts. The program
// logs no password, so none reaches the file. A file that cannot be written costs the program
// nothing: the lines then go to the log pane only.
class LogFile {
public:
    static constexpr qint64 kRotateBytes = 4 * 1024 * 1024;
    static constexpr int kKeptRotations = 5;

    explicit LogFile(const QString& path);

    // `address`: the register's address, named on a request line.
    void append(const QString& line, const QString& address = {});
    const QString& path() const { return path_; }

private:
    bool open();
    void rotate();

    QString path_;
    QFile file_;
    bool failed_ = false;
};

// Its name in the user's state folder.
inline const QString kLogFileName = QStringLiteral("korslenta.log");

}  // namespace korslenta
