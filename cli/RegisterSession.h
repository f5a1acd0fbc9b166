#pragma once

#include <memory>
#include <optional>

#include "cli/CliUi.h"
#include "cli/ProcessEnd.h"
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
    bool onlyJob = false;                  // the run's only register: nothing comes after its job
};

// The per-register state: its own table, link and user interface, as one window would have.
// The table of the run's only register is left to the process's end (keepToProcessEnd).
struct RegisterSession {
    RegisterSession(const QString& address, const JobEnvironment& env)
        : ui(address, env.log,
             [progress = env.progress](const QString& a, int value) {
                 if (progress) progress->update(a, value);
             }),
          ownTable(std::make_unique<ItemTable>()),
          table(*ownTable),
          link(env.settings),
          ctx{ui, table, link},
          onlyJob(env.onlyJob) {
        appendHeaders(table);
    }
    ~RegisterSession() {
        if (onlyJob) keepToProcessEnd(std::move(ownTable));
    }
    RegisterSession(const RegisterSession&) = delete;
    RegisterSession& operator=(const RegisterSession&) = delete;

    CliUi ui;
    std::unique_ptr<ItemTable> ownTable;
    ItemTable& table;
    RegisterLink link;
    CommandContext ctx;
    bool onlyJob;
};

}  // namespace korslenta::cli
