// korslenta-cli: the register commands of the window for scripts and for many registers at once.
#include <CLI/CLI.hpp>

#include "cli/GlobalOptions.h"
#include "cli/ProcessEnd.h"
#include "cli/RussianParser.h"
#include "cli/Texts.h"
#include "cli/commands/CommandList.h"
#include "startup/HeapReserve.h"

using namespace korslenta;
using namespace korslenta::cli;

int main(int argc, char** argv) {
    reserveHeapForTables();
    CLI::App app{text::kProgram, "korslenta-cli"};
    speakRussian(app);
    app.require_subcommand(1);
    app.footer(text::kProgramFooter);
    const GlobalOptions globals(app);
    const CommandList commands = addCommands(app);

    // Everything a command prints is written and checked, and every file it writes committed,
    // before it returns: what is left then is memory.
    const auto end = [](int status) {
        if (endsWithoutFreeing()) endProcess(status);
        return status;
    };
    if (const int status = parseCommandLine(app, argc, argv); status >= 0) return end(status);
    for (const auto& command : commands) {
        if (!command->parsed()) continue;
        leaveMemoryToProcessEnd();
        return end(command->run(globals));
    }
    return kExitUsage;
}
