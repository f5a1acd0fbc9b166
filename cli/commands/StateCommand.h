#pragma once

#include "cli/commands/FleetCommand.h"

namespace korslenta::cli {

// `state`: model and serial number of each register, ADDRESS<TAB>MODEL<TAB>SERIAL.
class StateCommand : public FleetCommand {
public:
    explicit StateCommand(CLI::App& app);

private:
    RegisterResult runOn(const QString& address, const JobEnvironment& env) const override;
};

}  // namespace korslenta::cli
