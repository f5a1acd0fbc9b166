#pragma once

#include <QString>

#include "register/plu/DeleteAllPlu.h"
#include "register/plu/WritePluTable.h"
#include "safety/Backup.h"
#include "safety/Verify.h"

namespace korslenta {

struct RestoreOutcome {
    BackupRecord backup;      // the backup of the table held before the restore
    bool deleteSent = false;  // the register's table was emptied (its answer arrived)
    DeleteAllOutcome deleted;
    WriteOutcome written;
    VerifyOutcome verified;
    bool heldKnown = false;  // after a failure: the register's table could be read back
    int itemsHeld = 0;       // after a failure: how many items the register holds
    bool done = false;       // every step went through and the register holds every item sent
};

// Puts the table's items (a backup loaded into the item table) back onto the register: a backup
// of what it holds now, delete-all, a write of the items, a verify. A failure after delete-all
// reads the register's table back to say what it holds. The steps log as they go but show no
// box: the caller closes with one summary from the outcome.
RestoreOutcome restoreItems(CommandContext& ctx, const BackupSettings& settings);

// Why a restore stopped after it began to change the register, for the user: the cause in
// words, what the register holds now, the backup of the replaced table and the file to restore
// again. Empty when it did not stop so (done, refused records, or stopped before any change).
QString restoreStoppedText(const RestoreOutcome& restore, const QString& cause,
                           const QString& restoreFile);

}  // namespace korslenta
