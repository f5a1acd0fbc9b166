#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "register/plu/PluRecord.h"
#include "register/plu/RowComparison.h"

namespace korslenta {

class ItemTable;

// One row the write sends, as the plan shows it.
using PlannedItem = RowComparison;

// What a write of the table would do to a register holding registerTable.
struct WritePlan {
    QList<PlannedItem> items;     // rows 1 .. up to the first row without a code, in row order
    QStringList heldOnly;         // codes the register holds and the rows do not name: they stay
    int firstRowWithoutCode = 0;  // where the walk stops; 0 when no filled row lies behind it
    int rowsNotSent = 0;          // filled rows from that row on: the write does not reach them
    // Number cells of those rows that hold no number: the write would send nothing.
    QList<NotANumber> cellsNotNumbers;

    int count(PlannedKind kind) const;
    // Those cells as the write names them: the first 20, one a line, then "и ещё N".
    QStringList cellsNotNumbersListed() const { return listedCells(cellsNotNumbers); }
    // Rows a write of only what changed leaves out: the register holds them already.
    int countSkippedWhenChangedOnly() const;
};

// How a row's kind is named: "новый", "изменится", "без изменений".
QString plannedKindText(PlannedKind kind);

// Pure: the walk of the write over the rows (up to the first empty code) against the register's
// table (compareTable), and the filled rows the walk does not reach.
WritePlan planWrite(const ItemTable& table, const QString& registerTable);

}  // namespace korslenta
