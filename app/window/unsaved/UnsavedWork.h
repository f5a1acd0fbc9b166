#pragma once

#include <QObject>
#include <QTimer>

#include "app/window/unsaved/UnsavedTableFile.h"
#include "table/ItemTable.h"
#include "table/TableHistory.h"

namespace korslenta {

// What closing the window would lose: the table as it differs from the one last read from the
// register, saved to a workbook or written to the register, or from the table at start (its
// clean state). Typed edits, pastes, imports and clears count; a table taken back to the clean
// state by undo is clean again. Meanwhile the table is kept in an UnsavedTableFile, soon after
// every change, and the file goes as soon as the table is clean.
class UnsavedWork : public QObject {
public:
    static constexpr int kKeepDelayMs = 2000;

    // The table as it stands now is the clean state.
    UnsavedWork(const ItemTable& table, const QString& stateFolder,
                UnsavedTableFile::SaveReport report);

    bool hasChanges();
    // The table as it stands is safe: read from the register, saved or written.
    void markClean();
    // The window closes, the user has answered for the table: its file goes.
    void closing();
    UnsavedTableFile& file() { return file_; }

private:
    void changed();
    void keep();

    const ItemTable& table_;
    ItemTable::Contents clean_;  // shares the texts with the table while they stay the same
    bool dirty_ = false;
    bool changedSinceCompared_ = false;
    QTimer keepTimer_;
    UnsavedTableFile file_;
};

// The cells that carry the edit mark, at any row and column.
int markedCells(const ItemTable& table);

}  // namespace korslenta
