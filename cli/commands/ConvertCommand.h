#pragma once

#include <string>

#include "cli/ListOptions.h"
#include "cli/commands/Command.h"

namespace korslenta::cli {

// `convert FILE [-o OUT] [--fill COLUMN=VALUE] [--columns LIST]`: the table an import of FILE
// gives, without a register: tab-separated text on standard output, or OUT by its suffix (.tsv,
// .csv with ";" in UTF-8, .xlsx). To check a file before a write, and to turn an old .xls into
// .xlsx.
class ConvertCommand : public Command {
public:
    explicit ConvertCommand(CLI::App& app);

    // The exit status as write gives it: 0 done, 1 a file a write would send nothing of (the
    // table is shown or saved all the same, the reason goes to standard error), 2 a file that
    // cannot be read or an output that cannot be written.
    int run(const GlobalOptions& globals) override;

private:
    std::string input_;
    std::string output_;
    ListOptions list_;
};

}  // namespace korslenta::cli
