#pragma once

#include <CLI/CLI.hpp>

#include <memory>
#include <vector>

#include "cli/commands/Command.h"

namespace korslenta::cli {

using CommandList = std::vector<std::unique_ptr<Command>>;

// Every command of korslenta-cli, each added to the app with its options, in the order of the
// help.
CommandList addCommands(CLI::App& app);

}  // namespace korslenta::cli
