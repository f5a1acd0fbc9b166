#pragma once

#include "cli/Fleet.h"
#include "cli/RegisterSession.h"
#include "safety/Backup.h"
#include "safety/Verify.h"
#include "safety/WritePlan.h"

namespace korslenta::cli {

// The plan of a write as lines for standard output (each row new, changed with its fields, or
// unchanged; codes only the register holds; rows not sent; totals) and as --json data.
void printPlan(RegisterResult& r, const WritePlan& plan);
// The differences a verify found, one line each, then the count; any difference fails the
// register.
void reportVerify(RegisterResult& r, const VerifyOutcome& verify);

// The backup hook of a command that changes the register; none with --no-backup.
BeforeChange backupHook(RegisterSession& s, const JobEnvironment& env, BackupRecord& record);
// Where the backup went (a line for standard error), or why none was written (an error).
void reportBackup(RegisterResult& r, const BackupRecord& record);

}  // namespace korslenta::cli
