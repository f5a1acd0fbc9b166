#pragma once

#include "cli/commands/FleetCommand.h"

namespace korslenta::cli {

// `register`: enters this PC into each register's permitted addresses and prints the list.
class RegisterCommand : public FleetCommand {
public:
    explicit RegisterCommand(CLI::App& app);

protected:
    // For `unregister`, which removes this PC again and prints the list the same way.
    RegisterCommand(CLI::App& app, const char* name, const char* description, const char* footer,
                    bool cancel);

private:
    RegisterResult runOn(const QString& address, const JobEnvironment& env) const override;

    bool cancel_ = false;
};

}  // namespace korslenta::cli
