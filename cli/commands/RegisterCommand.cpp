#include "cli/commands/RegisterCommand.h"

#include "cli/JobLines.h"
#include "cli/Texts.h"
#include "register/ConnectCommands.h"

namespace korslenta::cli {

RegisterCommand::RegisterCommand(CLI::App& app)
    : RegisterCommand(app, "register", text::kRegister, text::kRegisterFooter, false) {}

RegisterCommand::RegisterCommand(CLI::App& app, const char* name, const char* description,
                                 const char* footer, bool cancel)
    : FleetCommand(app, name, description, footer), cancel_(cancel) {}

RegisterResult RegisterCommand::runOn(const QString& address, const JobEnvironment& env) const {
    RegisterSession s(address, env);
    RegisterResult r;
    try {
        const RegistrationOutcome outcome =
            cancel_ ? unregisterThisPc(s.ctx) : registerThisPc(s.ctx);
        if (!outcome.registered) fail(r, noConnection(outcome.failure));
        r.output = address + u'\t' + outcome.list + u'\n';
        r.json[QStringLiteral("list")] = outcome.list;
    } catch (const HttpError& error) {
        // The list request is not guarded: the window shows the client's own words in its error
        // box; here it is the register's error line.
        fail(r, noConnection(failureOf(error)));
    }
    return r;
}

}  // namespace korslenta::cli
