#pragma once

#include <QByteArray>
#include <QFile>

// A line of /proc/self/status ("VmRSS:", "VmHWM:") in KiB; 0 where there is none.
inline long statusKib(const QByteArray& key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ')[0].toLong();
    return 0;
}
