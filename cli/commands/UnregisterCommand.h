#pragma once

#include "cli/commands/RegisterCommand.h"

namespace korslenta::cli {

// `unregister`: removes this PC from each register's permitted addresses and prints the list.
class UnregisterCommand : public RegisterCommand {
public:
    explicit UnregisterCommand(CLI::App& app);
};

}  // namespace korslenta::cli
