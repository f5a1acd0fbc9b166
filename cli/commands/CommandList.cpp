/*
 * Builds the command objects against one parser app and hands them to the caller, who later finds
 * the parsed one and runs it.
 */
#include "cli/commands/CommandList.h"

#include "cli/commands/ConvertCommand.h"
#include "cli/commands/DeleteAllCommand.h"
#include "cli/commands/DiscoverCommand.h"
#include "cli/commands/ReadCommand.h"
#include "cli/commands/RegisterCommand.h"
#include "cli/commands/RestoreCommand.h"
#include "cli/commands/StateCommand.h"
#include "cli/commands/UnregisterCommand.h"
#include "cli/commands/WriteCommand.h"

namespace korslenta::cli {

// The constructors bind options to members by reference, so the returned list must live until
// parsing and running are done. Growing the vector moves pointers, not commands, and the bindings
// stay valid.
CommandList addCommands(CLI::App& app) {
    CommandList commands;
    commands.push_back(std::make_unique<StateCommand>(app));
    commands.push_back(std::make_unique<ReadCommand>(app));
    commands.push_back(std::make_unique<WriteCommand>(app));
    commands.push_back(std::make_unique<DeleteAllCommand>(app));
    commands.push_back(std::make_unique<RestoreCommand>(app));
    commands.push_back(std::make_unique<RegisterCommand>(app));
    commands.push_back(std::make_unique<UnregisterCommand>(app));
    commands.push_back(std::make_unique<DiscoverCommand>(app));
    commands.push_back(std::make_unique<ConvertCommand>(app));
    return commands;
}

}  // namespace korslenta::cli
