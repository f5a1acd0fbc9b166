#include "core/Settings.h"

#include <QDir>
#include <QLocale>
#include <QSettings>

#include <cerrno>
#include <cmath>
#include <stdexcept>

#include "core/FileErrors.h"

namespace korslenta {

namespace {

const QString kIpKey = QStringLiteral("Section/IP");

QString settingsPath(const QString& directory) {
    return QDir(directory).filePath(kSettingsFileName);
}

QString russianNumber(double value) {
    QLocale russian(QLocale::Russian);
    // The bounds appear in messages as 0,1 and 86400: a decimal comma, no group separator, and six
    // significant digits are enough to avoid an exponent.
    russian.setNumberOptions(QLocale::OmitGroupSeparator);
    return russian.toString(value, 'g', 6);
}

// The variable's value, or none when it is not set. A value that is no finite number of seconds
// in the range leaves the fallback and a line saying so.
std::chrono::milliseconds secondsFromEnvironment(const char* name,
                                                 std::chrono::milliseconds fallback,
                                                 QStringList& problems) {
    if (!qEnvironmentVariableIsSet(name)) return fallback;
    const QString text = qEnvironmentVariable(name);
    // The limit is rounded to whole milliseconds, so "1.5" becomes 1500 and the smallest accepted
    // value, 0.1, becomes 100.
    if (const std::optional<double> seconds = limitSeconds(text))
        return std::chrono::milliseconds(std::llround(*seconds * 1000));
    problems << QStringLiteral("%1=«%2»: нужно число секунд от %3 до %4; взято %5 с")
                    .arg(QLatin1String(name), text, russianNumber(kShortestLimitSeconds),
                         russianNumber(kLongestLimitSeconds),
                         russianNumber(double(fallback.count()) / 1000));
    return fallback;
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
        errno = 0;
        ini.sync();
        if (ini.status() == QSettings::NoError) return;
        // QSettings names no cause; the errno of its failed call (its lock file, the file beside
        // prog.ini, a write or the rename) does.
        const int errorNumber = errno;
        cause = errorNumber ? systemErrorText(errorNumber) : QStringLiteral("файл не записан");
    }
    throw std::runtime_error(QStringLiteral("Не удалось сохранить prog.ini: %1 (%2)")
                                 .arg(QDir::toNativeSeparators(path), cause)
                                 .toStdString());
}

std::optional<double> limitSeconds(const QString& text) {
    bool ok = false;
    const double seconds = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds < kShortestLimitSeconds ||
        seconds > kLongestLimitSeconds)
        return std::nullopt;
    return seconds;
}

std::optional<int> digestPauseMs(const QString& text) {
    bool ok = false;
    // toInt clears ok for a fraction such as "1.5" and for a number too large for int, so both
    // give none.
    const int pause = text.trimmed().toInt(&ok);
    if (!ok || pause < 0 || pause > kLongestDigestPauseMs) return std::nullopt;
    return pause;
}

RegisterSettings RegisterSettings::fromEnvironment() {
    RegisterSettings s;
    if (qEnvironmentVariableIsSet("KORSLENTA_USER"))
        s.user = qEnvironmentVariable("KORSLENTA_USER");
    if (qEnvironmentVariableIsSet("KORSLENTA_PASSWORD"))
        s.password = qEnvironmentVariable("KORSLENTA_PASSWORD");
    // The default password is not empty, so this line appears only when the variable is set to an
    // empty text. That empty password stays in force.
    if (s.password.isEmpty())
        s.environmentProblems << QStringLiteral(
            "KORSLENTA_PASSWORD пуст: РРО не примет пустой пароль");
    // The struct's own default goes in as the fallback, so each default is written in one place
    // only.
    s.connectTimeout = secondsFromEnvironment("KORSLENTA_CONNECT_TIMEOUT", s.connectTimeout,
                                              s.environmentProblems);
    s.readTimeout =
        secondsFromEnvironment("KORSLENTA_READ_TIMEOUT", s.readTimeout, s.environmentProblems);
    s.answerTimeout =
        secondsFromEnvironment("KORSLENTA_ANSWER_TIMEOUT", s.answerTimeout, s.environmentProblems);
    if (qEnvironmentVariableIsSet("KORSLENTA_DIGEST_PAUSE")) {
        const QString text = qEnvironmentVariable("KORSLENTA_DIGEST_PAUSE");
        if (const std::optional<int> pause = digestPauseMs(text))
            s.digestPause = std::chrono::milliseconds(*pause);
        else
            s.environmentProblems << QStringLiteral(
                                         "KORSLENTA_DIGEST_PAUSE=«%1»: нужно целое число "
                                         "миллисекунд от 0 до %2; взято %3 мс")
                                         .arg(text)
                                         .arg(kLongestDigestPauseMs)
                                         .arg(s.digestPause.count());
    }
    return s;
}

}  // namespace korslenta
