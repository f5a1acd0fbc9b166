#include "cli/GlobalOptions.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "cli/AddressFile.h"
#include "cli/PrintLine.h"
#include "cli/RussianParser.h"
#include "cli/Texts.h"
#include "core/FileAccess.h"
#include "core/FileErrors.h"
#include "register/RegisterLink.h"

namespace korslenta::cli {

namespace {

[[noreturn]] void refusePasswordFile(const QString& fileName, const FileResult& failure) {
    throw std::runtime_error(
        ru(text::kPasswordFileUnreadable).arg(fileName, failure.logText()).toStdString());
}

// The first line of standard input, read byte by byte so that nothing after it is taken from
// a command that reads the rest (write -).
QByteArray firstLineOfStdin() {
    QByteArray line;
    char c = 0;
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) refusePasswordFile(QStringLiteral("-"), {systemErrorText(errno), errno});
        if (got == 0 || c == '\n') return line;
        line.append(c);
    }
}

// The password of a file: one line, its line end dropped. Like ssh with a key, a file that the
// group or others may read is refused: the password would not be the user's secret.
QString readPasswordFile(const QString& fileName) {
    QByteArray content;
    if (fileName == u"-") {
        content = firstLineOfStdin();
    } else {
        QFile file(fileName);
        if (const FileResult opened = openForReading(file); !opened)
            refusePasswordFile(fileName, opened);
        struct stat status {};
        if (::fstat(file.handle(), &status) == 0 && (status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
            throw std::runtime_error(
                ru(text::kPasswordFileOpen)
                    .arg(fileName,
                         QString::number(status.st_mode & 0777, 8).rightJustified(4, u'0'))
                    .toStdString());
        FileContent read = readRest(file);
        if (!read.result) refusePasswordFile(fileName, read.result);
        content = std::move(read.bytes);
        if (content.endsWith('\n')) content.chop(1);
        if (content.contains('\n'))
            throw std::runtime_error(ru(text::kPasswordFileLines).arg(fileName).toStdString());
    }
    if (content.endsWith('\r')) content.chop(1);
    return QString::fromUtf8(content);
}

std::chrono::milliseconds milliseconds(double seconds) {
    return std::chrono::milliseconds(std::llround(seconds * 1000));
}

}  // namespace

GlobalOptions::GlobalOptions(CLI::App& app) {
    // The options are taken after the command too ("state -a 10.0.0.5").
    app.fallthrough();
    app.add_option("-a,--address", addresses_, text::kAddress)
        // One address per -a, so that "write -a HOST FILE" leaves FILE to the command.
        ->allow_extra_args(false);
    app.add_option("-A,--address-file", addressFiles_, text::kAddressFile)->allow_extra_args(false);
    app.add_option("--user", user_, text::kUser);
    app.add_option("--password-file", passwordFile_, text::kPasswordFile);
    // Kept, so that its use is told why it is refused rather than that it is unknown.
    app.add_option("--password", passwordOnCommandLine_, text::kPasswordRefused);
    app.add_option("--connect-timeout", connectTimeout_, text::kConnectTimeout)
        ->check(limitInSeconds());
    app.add_option("--read-timeout", readTimeout_, text::kReadTimeout)->check(limitInSeconds());
    app.add_option("--answer-timeout", answerTimeout_, text::kAnswerTimeout)
        ->check(limitInSeconds());
    app.add_option("--digest-pause", digestPause_, text::kDigestPause)
        ->check(numberRange(0, kLongestDigestPauseMs));
    jobsOption_ = app.add_option("-j,--jobs", jobs_, text::kJobs)
                      ->check(numberRange(1, 256))
                      ->capture_default_str();
    app.add_flag("-v,--verbose", verbose_, text::kVerbose);
    app.add_flag("--json", json_, text::kJson);
}

RegisterSettings GlobalOptions::settings() const {
    RegisterSettings s = RegisterSettings::fromEnvironment();
    if (!user_.empty()) s.user = QString::fromStdString(user_);
    if (!passwordOnCommandLine_.empty()) throw std::runtime_error(text::kPasswordOnCommandLine);
    if (!passwordFile_.empty()) {
        if (!filePassword_) filePassword_ = readPasswordFile(QString::fromStdString(passwordFile_));
        s.password = *filePassword_;
        if (s.password.isEmpty())
            throw std::runtime_error(
                ru(text::kEmptyPassword)
                    .arg(QStringLiteral("--password-file ") + QString::fromStdString(passwordFile_))
                    .toStdString());
    } else if (s.password.isEmpty()) {
        throw std::runtime_error(
            ru(text::kEmptyPassword).arg(QStringLiteral("KORSLENTA_PASSWORD")).toStdString());
    }
    // The environment's password problem is the usage error above; its others are log lines.
    s.environmentProblems.removeIf(
        [](const QString& line) { return line.startsWith(u"KORSLENTA_PASSWORD"); });
    if (digestPause_ >= 0) s.digestPause = std::chrono::milliseconds(digestPause_);
    if (connectTimeout_ > 0) s.connectTimeout = milliseconds(connectTimeout_);
    if (readTimeout_ > 0) s.readTimeout = milliseconds(readTimeout_);
    if (answerTimeout_ > 0) s.answerTimeout = milliseconds(answerTimeout_);
    return s;
}

QStringList GlobalOptions::registerAddresses() const {
    QStringList list;
    for (const std::string& a : addresses_) list << QString::fromStdString(a);
    for (const QString& address : list)
        if (const std::optional<QString> error = addressError(address))
            throw std::runtime_error(error->toStdString());
    for (const std::string& f : addressFiles_) list << readAddressFile(QString::fromStdString(f));
    // A register named twice is worked on once: two jobs would write it at the same time.
    list.removeDuplicates();
    if (list.isEmpty() && addressFiles_.empty()) {
        const QString kept = readAddress(QDir::currentPath());
        if (const std::optional<QString> error = addressError(kept))
            throw std::runtime_error(
                (error.value() + QStringLiteral(" (") + kSettingsFileName + u')').toStdString());
        list << kept;
    }
    return list;
}

bool GlobalOptions::jobsGiven() const {
    return jobsOption_->count() > 0;
}

void printEnvironmentProblems(RegisterSettings& settings) {
    for (const QString& line : std::exchange(settings.environmentProblems, {}))
        printLine(stderr, line);
}

}  // namespace korslenta::cli
