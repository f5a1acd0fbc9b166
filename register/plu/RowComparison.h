#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "register/plu/PluTableAnswer.h"

namespace korslenta {

class ItemTable;

// One field whose value the register holds differently from the row.
struct FieldChange {
    int column = 0;  // the item table's column
    QString held;    // as the register gives it
    QString sent;    // as the row holds it
};

enum class PlannedKind { New, Changed, Unchanged };

// One row the write walks, against what the register holds.
struct RowComparison {
    int row = 0;
    QString code;
    PlannedKind kind = PlannedKind::New;  // New: the register does not hold the code
    QList<FieldChange> changes;           // for Changed
    bool codeRepeated = false;            // the code stands in another row the write walks too

    // Whether a write of only what changed sends the row: new and changed rows, and every row of
    // a code that stands in several rows, so that the register ends with the values a full write
    // would leave, whatever the order of those rows' values.
    bool sentWhenChangedOnly() const { return kind != PlannedKind::Unchanged || codeRepeated; }
};

// The rows the write walks (1 .. up to the first empty code), each against the register's table.
struct TableComparison {
    QList<RowComparison> rows;
    QStringList heldOnly;  // codes the register holds that no walked row names, in its order
};

// The register's records from its PLU table text (readPluTableAnswer); none when it is no table.
QList<QStringList> registerRecords(const QString& registerTable);

// True when the register keeps `sent`, a cell of the column as the write sends it, as `held`, the
// value its answer gives: the name as text, an empty one being kept as a single space; the other
// members as numbers when both read as numbers (after the comma rule: "12,5" equals 12.5, "012"
// equals 12, "10.50" equals the 10.5 the register answers), else as text.
bool sameValue(int column, const QString& sent, const QString& held);

// The one comparison of rows with the register's records, for the plan of a write, the write of
// only what changed and the check after a write. A code counts as held when the register names
// exactly that text, as the write decides between adding and updating.
TableComparison compareTable(const ItemTable& table, const QString& registerTable);
// The same against the register's records as readPluTableAnswer gives them.
TableComparison compareTable(const ItemTable& table, const MemberColumns& held);

}  // namespace korslenta
