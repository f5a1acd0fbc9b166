#include "core/Settings.h"

#include <QDir>
#include <QSettings>

#include <stdexcept>

namespace korslenta {

namespace {

const QString kIpKey = QStringLiteral("Section/IP");

QString settingsPath(const QString& directory) {
    return QDir(directory).filePath(kSettingsFileName);
}

std::chrono::milliseconds secondsFromEnvironment(const char* name,
                                                 std::chrono::milliseconds fallback) {
    bool ok = false;
    const double seconds = qEnvironmentVariable(name).toDouble(&ok);
    if (!ok || seconds <= 0) return fallback;
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

}  // namespace

QString readAddress(const QString& directory) {
    QSettings ini(settingsPath(directory), QSettings::IniFormat);
    return ini.value(kIpKey, kDefaultAddress).toString();
}

void writeAddress(const QString& directory, const QString& address) {
    const QString path = settingsPath(directory);
    QString cause = QStringLiteral("папки нет");
    if (QDir(directory).exists()) {  // QSettings would create a missing folder
        // QSettings writes through a temporary file that replaces the old one only when complete.
        QSettings ini(path, QSettings::IniFormat);
        ini.setValue(kIpKey, address);
        ini.sync();
        if (ini.status() == QSettings::NoError) return;
        cause = QStringLiteral("нет права на запись или нет места");
    }
    throw std::runtime_error(QStringLiteral("Не удалось сохранить prog.ini: %1 (%2)")
                                 .arg(QDir::toNativeSeparators(path), cause)
                                 .toStdString());
}

RegisterSettings RegisterSettings::fromEnvironment() {
    RegisterSettings s;
    if (qEnvironmentVariableIsSet("KORSLENTA_USER"))
        s.user = qEnvironmentVariable("KORSLENTA_USER");
    if (qEnvironmentVariableIsSet("KORSLENTA_PASSWORD"))
        s.password = qEnvironmentVariable("KORSLENTA_PASSWORD");
    s.connectTimeout = secondsFromEnvironment("KORSLENTA_CONNECT_TIMEOUT", s.connectTimeout);
    s.readTimeout = secondsFromEnvironment("KORSLENTA_READ_TIMEOUT", s.readTimeout);
    s.answerTimeout = secondsFromEnvironment("KORSLENTA_ANSWER_TIMEOUT", s.answerTimeout);
    return s;
}

}  // namespace korslenta
