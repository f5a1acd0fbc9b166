#pragma once

#include <QFile>
#include <QString>

namespace korslenta {

// The log kept on disk for support: every log line, with its date and time, appended to
// ~/.local/state/korslenta/korslenta.log ($XDG_STATE_HOME/korslenta/korslenta.log). Once the file
// passes kRotateBytes it becomes korslenta.log.1 (the one before that is dropped) and a new file
// starts. The program logs no password, so none reaches the file. A file that cannot be written
// costs the program nothing: the lines then go to the log pane only.
class LogFile {
public:
    static constexpr qint64 kRotateBytes = 4 * 1024 * 1024;

    explicit LogFile(const QString& path);

    void append(const QString& line);
    const QString& path() const { return path_; }

private:
    bool open();
    void rotate();

    QString path_;
    QFile file_;
    bool failed_ = false;
};

// Where the log file lies for this user.
QString defaultLogFilePath();

}  // namespace korslenta
