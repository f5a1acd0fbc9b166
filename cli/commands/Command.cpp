/*
 * Registers a subcommand with its footer and keeps a pointer; the app owns it.
 */
#include "cli/commands/Command.h"

namespace korslenta::cli {

Command::Command(CLI::App& app, const char* name, const char* description, const char* footer)
    : command_(app.add_subcommand(name, description)) {
    command_->footer(footer);
}

}  // namespace korslenta::cli
