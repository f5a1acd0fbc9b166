#pragma once

#include <CLI/CLI.hpp>

#include <QStringList>

#include <optional>
#include <string>
#include <vector>

#include "core/Settings.h"

namespace korslenta::cli {

// The options every command takes, before or after the command's name. An option added here
// reaches every command.
class GlobalOptions {
public:
    static constexpr int kDefaultJobs = 8;

    explicit GlobalOptions(CLI::App& app);
    GlobalOptions(const GlobalOptions&) = delete;
    GlobalOptions& operator=(const GlobalOptions&) = delete;

    // The register settings of the environment with the options' credentials, time limits and
    // Digest pause. Throws std::runtime_error with a Russian sentence for a password given on the
    // command line, a password file that cannot be read or that others may read, and an empty
    // password.
    RegisterSettings settings() const;
    bool connectTimeoutGiven() const { return connectTimeout_ > 0; }
    bool readTimeoutGiven() const { return readTimeout_ > 0; }

    // The registers named by -a and -A, each once; without either, the address of prog.ini in the
    // current folder. Throws std::runtime_error with a Russian sentence for an -A file that cannot
    // be read or an address that is none ("неверный адрес РРО: …").
    QStringList registerAddresses() const;
    bool addressesGiven() const { return !addresses_.empty() || !addressFiles_.empty(); }

    int jobs() const { return jobs_; }
    bool jobsGiven() const;
    bool verbose() const { return verbose_; }
    bool json() const { return json_; }

private:
    std::vector<std::string> addresses_;
    std::vector<std::string> addressFiles_;
    std::string user_;
    std::string passwordOnCommandLine_;  // never used: its presence is refused
    std::string passwordFile_;
    mutable std::optional<QString> filePassword_;  // read once (standard input cannot be twice)
    double connectTimeout_ = 0;
    double readTimeout_ = 0;
    double answerTimeout_ = 0;
    int digestPause_ = -1;  // none given
    int jobs_ = kDefaultJobs;
    CLI::Option* jobsOption_ = nullptr;
    bool verbose_ = false;
    bool json_ = false;
};

// Prints what the environment got wrong (a log line each) to standard error once, and takes it
// off the settings so that no register's log repeats it.
void printEnvironmentProblems(RegisterSettings& settings);

}  // namespace korslenta::cli
