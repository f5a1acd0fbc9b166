// korslenta-cli: the register commands of the window for scripts and for many registers at once.
#include <CLI/CLI.hpp>

#include "cli/GlobalOptions.h"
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

    if (const int status = parseCommandLine(app, argc, argv); status >= 0) return status;
    for (const auto& command : commands)
        if (command->parsed()) return command->run(globals);
    return kExitUsage;
}
