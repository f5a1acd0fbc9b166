#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace korslenta {

inline const QString kDefaultAddress = QStringLiteral("192.168.0.2");
inline const QString kSettingsFileName = QStringLiteral("prog.ini");

// The register's address kept in prog.ini ([Section] IP=...) in the given directory. A missing
// file, section or key gives the default address; a key present with an empty value gives "".
QString readAddress(const QString& directory);

// Writes the address as [Section] IP. The file is replaced in one step, so a crash during the
// write leaves the old file. Throws std::runtime_error("Не удалось сохранить prog.ini: <path>
// (<cause>)") on failure.
void writeAddress(const QString& directory, const QString& address);

// A time limit is a finite number of seconds in this range.
inline constexpr double kShortestLimitSeconds = 0.1;
inline constexpr double kLongestLimitSeconds = 86400;
// The pause before answering a Digest challenge of a write, in milliseconds, at most this.
inline constexpr int kLongestDigestPauseMs = 60000;

// How the client answers the register's authentication and how long it waits. Credentials come
// from KORSLENTA_USER / KORSLENTA_PASSWORD, time limits from KORSLENTA_CONNECT_TIMEOUT /
// KORSLENTA_READ_TIMEOUT / KORSLENTA_ANSWER_TIMEOUT (seconds), the Digest pause from
// KORSLENTA_DIGEST_PAUSE (milliseconds).
struct RegisterSettings {
    QString user = QStringLiteral("1");
    QString password = QStringLiteral("0");
    std::chrono::milliseconds connectTimeout{5000};
    std::chrono::milliseconds readTimeout{30000};     // each wait for the register
    std::chrono::milliseconds answerTimeout{120000};  // one whole answer
    // Whether a Basic challenge is answered. A scan of a network turns it off: Basic hands the
    // password in clear text to every device that asks for it.
    bool answerBasic = true;
    // How long a write waits before it answers a Digest challenge: some registers refuse an
    // answer that follows their challenge too closely.
    std::chrono::milliseconds digestPause{500};
    // What was wrong in the environment, one Russian log line each; the default stands instead.
    QStringList environmentProblems;

    static RegisterSettings fromEnvironment();
};

// A time limit as the user writes it, in seconds ("1.5"): a finite number from
// kShortestLimitSeconds to kLongestLimitSeconds, or none.
std::optional<double> limitSeconds(const QString& text);
// A Digest pause in whole milliseconds from 0 to kLongestDigestPauseMs, or none.
std::optional<int> digestPauseMs(const QString& text);

}  // namespace korslenta
