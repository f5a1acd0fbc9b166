#pragma once

#include <CLI/CLI.hpp>

#include <chrono>
#include <string>
#include <vector>

#include "core/Settings.h"

namespace korslenta::cli {

// `discover RANGE... [--port P] [--force]`: which registers answer on a network segment.
class DiscoverCommand {
public:
    // Scans are many short knocks: most addresses hold nothing, so waits are kept short.
    static constexpr std::chrono::milliseconds kConnectTimeout{500};
    static constexpr std::chrono::milliseconds kReadTimeout{2000};
    static constexpr int kJobs = 64;

    explicit DiscoverCommand(CLI::App& app);

    bool parsed() const { return command_->parsed(); }

    // What the global options say. Zero time limits and jobs mean "not given": this command's
    // defaults apply.
    struct Globals {
        RegisterSettings settings;
        bool connectTimeoutGiven = false;
        bool readTimeoutGiven = false;
        int jobs = 0;
        bool verbose = false;
        bool json = false;
        bool addressesGiven = false;  // -a or -A, which this command does not take
    };
    // Scans and prints. Returns the exit status: 0 when a register was found, 1 when none, 2 for
    // a range that cannot be scanned.
    int run(const Globals& globals) const;

private:
    CLI::App* command_;
    std::vector<std::string> ranges_;
    int port_ = 80;
    bool force_ = false;
};

}  // namespace korslenta::cli
