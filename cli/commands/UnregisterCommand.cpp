/*
 * Shares RegisterCommand's runOn; the final true makes it call unregisterThisPc.
 */
#include "cli/commands/UnregisterCommand.h"

#include "cli/Texts.h"

namespace korslenta::cli {

UnregisterCommand::UnregisterCommand(CLI::App& app)
    : RegisterCommand(app, "unregister", text::kUnregister, text::kUnregisterFooter, true) {}

}  // namespace korslenta::cli
