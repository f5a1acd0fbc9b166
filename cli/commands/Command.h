#pragma once

#include <CLI/CLI.hpp>

namespace korslenta::cli {

class GlobalOptions;

// Exit statuses of every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitRegisterFailed = 1;  // a register failed, refused records, or none found
inline constexpr int kExitUsage = 2;           // the command line or a file it names is not usable

// One command of korslenta-cli: its subcommand with its own options, the checks of what it was
// given, and its run.
class Command {
public:
    virtual ~Command() = default;
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    bool parsed() const { return command_->parsed(); }
    // Runs the command once the command line is parsed; gives the exit status.
    virtual int run(const GlobalOptions& globals) = 0;

protected:
    Command(CLI::App& app, const char* name, const char* description, const char* footer);

    CLI::App* command_;
};

}  // namespace korslenta::cli
