#pragma once

#include <QDateTime>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

#include "table/TableHistory.h"

namespace korslenta {

// The file in which a window keeps the table it has not saved, so that a crash or a kill loses
// nothing typed: one file per window in the user's state folder, unsaved-<pid>-<n>.json (the
// table as SnapshotFile writes it), readable by its owner alone and replaced in one step at every
// save. Beside each file lies its lock (unsaved-<pid>-<n>.lock, a QLockFile) for as long as its
// window lives. A file without a live lock was left by a window that ended without closing, and
// the next window that starts offers it back; a file whose lock a running window holds is never
// read, replaced or removed by another.
class UnsavedTableFile : public QObject {
public:
    // Told why a save failed, once for each run of failed saves; and when one succeeds again.
    using SaveReport = std::function<void(const QString& error)>;

    UnsavedTableFile(QString folder, SaveReport report);
    // Waits for a save on its way and lets go of the lock. The file stays: a window that ends
    // without its close leaves its table to the next start.
    ~UnsavedTableFile() override;

    // Writes the table on a thread of its own, so that typing goes on meanwhile. A save asked for
    // while another is on its way follows it, with the newest table.
    void save(TableSnapshot snapshot);
    // The table is nowhere to be lost: the file goes, once a save on its way has ended.
    void remove();
    // The file of this window; empty until its first save.
    const QString& path() const { return path_; }

    // A file another window left, its lock now held by this one so that no other window offers it
    // meanwhile.
    struct LeftFile {
        QString path;
        QDateTime saved;
        std::unique_ptr<QLockFile> lock;
    };
    // The newest file left by a window that is no longer running, if any.
    std::optional<LeftFile> takeLeftFile();
    // Its table, or why it cannot be read.
    static std::optional<TableSnapshot> read(const LeftFile& left, QString& error);
    // The left file becomes this window's own: its saves go there from now on.
    void adopt(LeftFile left);
    // Not wanted: the file goes with its lock.
    static void discard(LeftFile& left);
    // Unreadable: kept for a look under the name `path` + ".damaged", and never offered again.
    // Gives that name, or an empty text when it could not be renamed (the file is then removed).
    static QString setAside(LeftFile& left);

private:
    bool claimOwnFile();
    void startSave(TableSnapshot snapshot);
    void saved(const QString& error);

    QString folder_;
    SaveReport report_;
    QString path_;
    std::unique_ptr<QLockFile> lock_;
    QThreadPool writer_;
    bool writing_ = false;
    std::optional<TableSnapshot> waiting_;
    bool failing_ = false;
};

}  // namespace korslenta
