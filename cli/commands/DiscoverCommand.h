#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "cli/commands/Command.h"

namespace korslenta::cli {

// `discover RANGE... [--port P] [--force]`: which registers answer on a network segment.
class DiscoverCommand : public Command {
public:
    // Scans are many short knocks: most addresses hold nothing, so waits are kept short.
    static constexpr std::chrono::milliseconds kConnectTimeout{500};
    static constexpr std::chrono::milliseconds kReadTimeout{2000};
    static constexpr int kJobs = 64;

    explicit DiscoverCommand(CLI::App& app);

    // Scans and prints. Returns the exit status: 0 when a register was found, 1 when none, 2 for
    // a range that cannot be scanned.
    int run(const GlobalOptions& globals) override;

private:
    std::vector<std::string> ranges_;
    int port_ = 80;
    bool force_ = false;
};

}  // namespace korslenta::cli
