/*
 * Turns errno values and Qt file errors into short Russian phrases. fileErrorText relies on errno
 * first and falls back to the device's error category only when errno is 0. Both functions end in
 * a general phrase, so callers always get some text.
 */
#include "core/FileErrors.h"

#include <QFileDevice>

#include <cerrno>

namespace korslenta {

QString systemErrorText(int errorNumber) {
    switch (errorNumber) {
        case ENOENT:
            return QStringLiteral("нет такого файла или папки");
        case EACCES:
        case EPERM:
            return QStringLiteral("нет доступа");
        case EISDIR:
            return QStringLiteral("это папка, а не файл");
        case ENOTDIR:
            return QStringLiteral("часть пути не папка");
        case ENOSPC:
            return QStringLiteral("нет места на диске");
        case EDQUOT:
            return QStringLiteral("превышена квота диска");
        case EROFS:
            return QStringLiteral("диск только для чтения");
        case ENAMETOOLONG:
            return QStringLiteral("слишком длинное имя");
        case EMFILE:
        case ENFILE:
            return QStringLiteral("открыто слишком много файлов");
        case EIO:
            return QStringLiteral("ошибка ввода-вывода");
        case EEXIST:
            return QStringLiteral("файл уже есть");
        case ELOOP:
            return QStringLiteral("слишком много символических ссылок");
        case EFBIG:
            return QStringLiteral("файл слишком велик");
        case ETXTBSY:
        case EBUSY:
            return QStringLiteral("файл занят");
    }
    // Keeps the number of an unlisted error, so it can still be looked up: 32 gives "системная
    // ошибка 32".
    return QStringLiteral("системная ошибка %1").arg(errorNumber);
}

QString fileErrorText(const QFileDevice& file, int errorNumber) {
    // errno is the more exact of the two: a failed write with ENOSPC reads "нет места на диске",
    // not just "ошибка записи". A stale nonzero value would hide the device's own error, so pass 0
    // when no system call failed.
    if (errorNumber != 0) return systemErrorText(errorNumber);
    switch (file.error()) {
        case QFileDevice::ReadError:
            return QStringLiteral("ошибка чтения");
        case QFileDevice::WriteError:
            return QStringLiteral("ошибка записи");
        case QFileDevice::PermissionsError:
            return QStringLiteral("нет доступа");
        case QFileDevice::ResourceError:
            return QStringLiteral("нет места на диске или других ресурсов");
        case QFileDevice::OpenError:
            return QStringLiteral("файл не открывается");
        // Categories without a phrase of their own, NoError among them, get the general text
        // below.
        default:
            break;
    }
    return QStringLiteral("ошибка файла");
}

}  // namespace korslenta
