#include "cli/GlobalOptions.h"

#include <QDir>

#include "cli/AddressFile.h"
#include "cli/RussianParser.h"
#include "cli/Texts.h"

namespace korslenta::cli {

namespace {

std::chrono::milliseconds milliseconds(double seconds) {
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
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
    app.add_option("--password", password_, text::kPassword);
    app.add_option("--connect-timeout", connectTimeout_, text::kConnectTimeout)
        ->check(positiveNumber());
    app.add_option("--read-timeout", readTimeout_, text::kReadTimeout)->check(positiveNumber());
    app.add_option("--answer-timeout", answerTimeout_, text::kAnswerTimeout)
        ->check(positiveNumber());
    jobsOption_ = app.add_option("-j,--jobs", jobs_, text::kJobs)
                      ->check(numberRange(1, 256))
                      ->capture_default_str();
    app.add_flag("-v,--verbose", verbose_, text::kVerbose);
    app.add_flag("--json", json_, text::kJson);
}

RegisterSettings GlobalOptions::settings() const {
    RegisterSettings s = RegisterSettings::fromEnvironment();
    if (!user_.empty()) s.user = QString::fromStdString(user_);
    if (!password_.empty()) s.password = QString::fromStdString(password_);
    if (connectTimeout_ > 0) s.connectTimeout = milliseconds(connectTimeout_);
    if (readTimeout_ > 0) s.readTimeout = milliseconds(readTimeout_);
    if (answerTimeout_ > 0) s.answerTimeout = milliseconds(answerTimeout_);
    return s;
}

QStringList GlobalOptions::registerAddresses() const {
    QStringList list;
    for (const std::string& a : addresses_) list << QString::fromStdString(a);
    for (const std::string& f : addressFiles_) list << readAddressFile(QString::fromStdString(f));
    if (list.isEmpty() && addressFiles_.empty()) list << readAddress(QDir::currentPath());
    return list;
}

bool GlobalOptions::jobsGiven() const {
    return jobsOption_->count() > 0;
}

}  // namespace korslenta::cli
