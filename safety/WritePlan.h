#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace korslenta {

class ItemTable;

// One field whose value the register holds differently from the row.
struct FieldChange {
    int column = 0;  // 0..7, the item table's column
    QString held;    // as the register gives it
    QString sent;    // as the row holds it
};

enum class PlannedKind { New, Changed, Unchanged };

// One row the write sends.
struct PlannedItem {
    int row = 0;
    QString code;
    PlannedKind kind = PlannedKind::New;
    QList<FieldChange> changes;  // for Changed
};

// What a write of the table would do to a register holding registerTable.
struct WritePlan {
    QList<PlannedItem> items;     // rows 1 .. up to the first row without a code, in row order
    QStringList heldOnly;         // codes the register holds and the rows do not name: they stay
    int firstRowWithoutCode = 0;  // where the walk stops; 0 when no filled row lies behind it
    int rowsNotSent = 0;          // filled rows from that row on: the write does not reach them

    int count(PlannedKind kind) const;
};

// How a row's kind is named: "новый", "изменится", "без изменений".
QString plannedKindText(PlannedKind kind);

// The register's records from its PLU table text, matched by position as the read does: record
// n holds the n-th value of each member. Only as many records as codes.
QList<QStringList> registerRecords(const QString& registerTable);

// True when the register stores sent and held as the same value of the column: the name is
// compared as text; the other members as numbers when both read as numbers (after the comma rule:
// "12,5" equals 12.5, "012" equals 12), else as text.
bool sameValue(int column, const QString& sent, const QString& held);

// Pure: the walk of the write over the rows (up to the first empty code) against the register's
// table. A code counts as held when the register names exactly that text, as the write decides.
WritePlan planWrite(const ItemTable& table, const QString& registerTable);

}  // namespace korslenta
