#pragma once

// A tmpfs mounted over a folder for a test's lifetime, for a full or read-only disk of the
// test's own; tests skip where mounting is not permitted.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/mount.h>

namespace korslenta::testing {

class TmpfsMount {
public:
    TmpfsMount(const QString& at, const char* options, unsigned long flags = 0)
        : path_(QFile::encodeName(at)) {
        mounted_ = ::mount("tmpfs", path_.constData(), "tmpfs", flags, options) == 0;
    }
    ~TmpfsMount() {
        if (mounted_) ::umount2(path_.constData(), MNT_DETACH);
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool mounted() const { return mounted_; }
    // Write-protects a mount made writable, so that it can be filled first.
    bool remountReadOnly() {
        return ::mount("tmpfs", path_.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    QByteArray path_;
    bool mounted_ = false;
};

}  // namespace korslenta::testing
