#pragma once

#include <string>
#include <vector>

#include "cli/commands/Command.h"

namespace korslenta::cli {

// `discover RANGE... [--port P] [--force]`: which registers answer on a network segment.
class DiscoverCommand : public Command {
public:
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
