#pragma once

#include <string>

#include "cli/commands/FleetCommand.h"

namespace korslenta::cli {

// `read [-o FILE]`: the PLU table of each register, into a file per register or as tab-separated
// text on standard output.
class ReadCommand : public FleetCommand {
public:
    explicit ReadCommand(CLI::App& app);

private:
    std::optional<Stop> prepare(const QStringList& addresses,
                                const GlobalOptions& globals) override;
    RegisterResult runOn(const QString& address, const JobEnvironment& env) const override;
    bool showsProgress() const override { return true; }

    std::string outputFile_;
    bool severalRegisters_ = false;
};

}  // namespace korslenta::cli
