#pragma once

#include <QString>

#include <optional>

#include "cli/CliUi.h"
#include "cli/Fleet.h"
#include "core/Settings.h"
#include "safety/Backup.h"
#include "workbook/WorkbookGrid.h"

namespace korslenta::cli {

class Progress;

// What every register job gets: the settings it is set up with, where log lines go and the
// progress display.
struct JobEnvironment {
    RegisterSettings settings;
    CliUi::LineSink log;
    Progress* progress = nullptr;
    bool json = false;  // results are printed as JSON: fill RegisterResult::json with the data
    std::optional<BackupSettings> backup;  // a backup before every change; none with --no-backup
};

RegisterResult stateJob(const QString& address, const JobEnvironment& env);
// Reads the register's table; writes it to outputFile (.xlsx, .csv, .tsv) or, when that is empty,
// returns it as tab-separated text.
RegisterResult readJob(const QString& address, const JobEnvironment& env,
                       const QString& outputFile);
// Why a write of these items would send nothing (no item rows, or the first item row after the
// import's sort has no code, where the write's walk stops); nothing when it would send something.
std::optional<QString> nothingToWrite(const WorkbookGrid& items);
// Writes the items of the grid (as the window's import would load them) to the register; with
// verify the register's table is read back and every item sent compared with it.
RegisterResult writeJob(const QString& address, const JobEnvironment& env,
                        const WorkbookGrid& items, bool verify = false);
// What a write of the grid would do to the register, without sending anything.
RegisterResult dryRunJob(const QString& address, const JobEnvironment& env,
                         const WorkbookGrid& items);
RegisterResult deleteAllJob(const QString& address, const JobEnvironment& env);
// Puts the items of a backup back: a backup of the table held now, delete-all, write, verify.
RegisterResult restoreJob(const QString& address, const JobEnvironment& env,
                          const WorkbookGrid& items, const QString& restoreFile);
// Enters this PC into the register's permitted addresses (or removes it) and returns the list.
RegisterResult registrationJob(const QString& address, const JobEnvironment& env, bool cancel);

// The file a register's table is written to when several registers are read into one name:
// "out.xlsx" for 10.0.0.5:8080 becomes "out-10.0.0.5_8080.xlsx".
QString perRegisterFileName(const QString& fileName, const QString& address);

}  // namespace korslenta::cli
