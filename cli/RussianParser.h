#pragma once

#include <CLI/CLI.hpp>

#include <QString>
#include <QStringList>

namespace korslenta::cli {

// CLI11's help in Russian: its labels ("Usage", "Options", "REQUIRED", "TEXT"…) and the names of
// its groups; the descriptions are ours already.
class RussianHelp : public CLI::Formatter {
public:
    RussianHelp();
    std::string make_group(std::string group, bool isPositional,
                           std::vector<const CLI::Option*> options) const override;
    // The type of an option in Russian, with the descriptions of its checks.
    std::string make_option_opts(const CLI::Option* option) const override;
    // Names and descriptions in columns counted in characters, not in bytes of UTF-8.
    std::string make_option(const CLI::Option* option, bool isPositional) const override;
    std::string make_subcommand(const CLI::App* command) const override;
};

// Sets the app up to speak Russian: the help formatter, the help option, the group of commands.
// Before any option or command is added, so that they inherit it.
void speakRussian(CLI::App& app);

// Checks for numbers with Russian descriptions and messages.
CLI::Validator positiveNumber();
CLI::Validator numberRange(int first, int last);
// A time limit: a finite number of seconds from kShortestLimitSeconds to kLongestLimitSeconds.
CLI::Validator limitInSeconds();

// What went wrong in the command line, in one Russian line, by the kind of CLI11's error.
QString usageErrorText(const CLI::ParseError& error, const CLI::App& app);

// Parses the command line. Help goes to standard output; a usage error goes to standard error as
// one Russian line and a pointer to the help. Gives the exit status when the program is done
// (0 after help, 2 after a usage error), -1 when a command is to run.
int parseCommandLine(CLI::App& app, int argc, char** argv);

}  // namespace korslenta::cli
