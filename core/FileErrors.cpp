#include "core/FileErrors.h"

#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>
#include <system_error>

namespace korslenta {

QString systemErrorText(int errorNumber) {
    switch (errorNumber) {
        // Files and folders.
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
        case ENOTEMPTY:
            return QStringLiteral("папка не пуста");
        case EXDEV:
            return QStringLiteral("файл и папка на разных дисках");
        case ENXIO:
        case ENODEV:
            return QStringLiteral("нет такого устройства");
        case ESTALE:
            return QStringLiteral("файл на сетевом диске больше не доступен");
        case ENOMEM:
        case ENOBUFS:
            return QStringLiteral("не хватает памяти");
        case EAGAIN:
            return QStringLiteral("ресурс временно занят");
        case EINTR:
            return QStringLiteral("прервано сигналом");
        case EINVAL:
            return QStringLiteral("недопустимое значение");
        case EOPNOTSUPP:
            return QStringLiteral("операция не поддерживается");
        // Connections.
        case ECONNREFUSED:
            return QStringLiteral("соединение отклонено");
        case ECONNRESET:
            return QStringLiteral("другая сторона сбросила соединение");
        case EPIPE:
            return QStringLiteral("другая сторона закрыла соединение");
        case ECONNABORTED:
            return QStringLiteral("соединение разорвано");
        case ETIMEDOUT:
            return QStringLiteral("время ожидания истекло");
        case EHOSTUNREACH:
            return QStringLiteral("узел недоступен");
        case EHOSTDOWN:
            return QStringLiteral("узел выключен");
        case ENETUNREACH:
            return QStringLiteral("сеть недоступна");
        case ENETDOWN:
            return QStringLiteral("сеть отключена");
        case ENETRESET:
            return QStringLiteral("сеть сбросила соединение");
        case EADDRNOTAVAIL:
            return QStringLiteral("адрес недоступен на этом компьютере");
        case EADDRINUSE:
            return QStringLiteral("адрес уже занят");
        case EAFNOSUPPORT:
            return QStringLiteral("вид адреса не поддерживается");
        case ENOTCONN:
            return QStringLiteral("нет соединения");
        case EPROTO:
            return QStringLiteral("ошибка протокола");
    }
    const QString name = systemErrorName(errorNumber);
    return QStringLiteral("системная ошибка %1")
        .arg(name.isEmpty() ? QString::number(errorNumber) : name);
}

QString systemErrorName(int errorNumber) {
    if (errorNumber == 0) return {};
    const char* name = strerrorname_np(errorNumber);
    return name ? QString::fromLatin1(name) : QString::number(errorNumber);
}

QString withSystemErrorName(const QString& text, int errorNumber) {
    if (errorNumber == 0) return text;
    return text + QStringLiteral(" (") + systemErrorName(errorNumber) + u')';
}

QString fileErrorText(const QFileDevice& file, int errorNumber) {
    if (errorNumber != 0) return systemErrorText(errorNumber);
    // Qt refuses a folder itself, before any call could leave an errno.
    if (!file.fileName().isEmpty() && QFileInfo(file.fileName()).isDir())
        return systemErrorText(EISDIR);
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
        default:
            break;
    }
    return QStringLiteral("ошибка файла");
}

QString exceptionText(const std::exception& error) {
    // A container asked to grow beyond what it can address has run out of memory as well.
    if (dynamic_cast<const std::bad_alloc*>(&error) ||
        dynamic_cast<const std::length_error*>(&error))
        return systemErrorText(ENOMEM);
    if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
        const std::error_code& code = system->code();
        if (code.category() == std::generic_category() || code.category() == std::system_category())
            return systemErrorText(code.value());
    }
    return QString::fromUtf8(error.what());
}

}  // namespace korslenta
