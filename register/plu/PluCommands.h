#pragma once

#include "register/RegisterLink.h"

namespace korslenta {

struct ReadOutcome {
    bool answered = false;  // the register's table arrived
    int codes = 0;          // codes found in the answer
    int notFitted = 0;      // records that did not fit into the table's item rows
};

struct WriteOutcome {
    int rowsWritten = 0;     // item rows walked, up to the first empty code
    int requestsFailed = 0;  // batches that did not reach the register
    int recordsRefused = 0;  // records the register named as refused
    QString summary;         // the closing message
};

ReadOutcome readPluTable(CommandContext& ctx);
WriteOutcome writePluTable(CommandContext& ctx);
// Returns false when the request failed.
bool deleteAllPlu(CommandContext& ctx);

// "Считать": replaces the item rows with the register's PLU table, sorted by code.
void считатьClick(CommandContext& ctx);
// "Записать": writes the item rows to the register in batches of 100.
void ЗаписатьClick(CommandContext& ctx);
// "Удалить всё": empties the register's PLU table.
void Button3Click(CommandContext& ctx);

}  // namespace korslenta
