#pragma once

#include <optional>

#include "cli/CliUi.h"
#include "cli/Progress.h"
#include "register/RegisterLink.h"
#include "safety/Backup.h"
#include "table/ItemTable.h"

namespace korslenta::cli {

// What every register job gets: the settings it is set up with, where log lines go and the
// progress display.
struct JobEnvironment {
    RegisterSettings settings;
    CliUi::LineSink log;
    Progress* progress = nullptr;
    bool json = false;  // results are printed as JSON: fill RegisterResult::json with the data
    std::optional<BackupSettings> backup;  // a backup before every change; none with --no-backup
};

// The per-register state: its own table, link and user interface, as one window would have.
struct RegisterSession {
    RegisterSession(const QString& address, const JobEnvironment& env)
        : ui(address, env.log,
             [progress = env.progress](const QString& a, int value) {
                 if (progress) progress->update(a, value);
             }),
          link(env.settings),
          ctx{ui, table, link} {
        appendHeaders(table);
    }

    CliUi ui;
    ItemTable table;
    RegisterLink link;
    CommandContext ctx;
};

}  // namespace korslenta::cli
