/*
 * Asks a register for its model and serial number through connectRegister and returns them both as
 * a tab-separated line and as JSON fields.
 */
#include "cli/commands/StateCommand.h"

#include "cli/JobLines.h"
#include "cli/Texts.h"
#include "register/ConnectCommands.h"

namespace korslenta::cli {

StateCommand::StateCommand(CLI::App& app)
    : FleetCommand(app, "state", text::kState, text::kStateFooter) {}

RegisterResult StateCommand::runOn(const QString& address, const JobEnvironment& env) const {
    RegisterSession s(address, env);
    RegisterResult r;
    const ConnectOutcome state = connectRegister(s.ctx);
    // Without an answer output stays empty, and the JSON has no model or serial keys.
    if (!state.answered) {
        fail(r, noConnection(state.failure));
        return r;
    }
    r.output = address + u'\t' + state.model + u'\t' + state.serial + u'\n';
    r.json[QStringLiteral("model")] = state.model;
    r.json[QStringLiteral("serial")] = state.serial;
    return r;
}

}  // namespace korslenta::cli
