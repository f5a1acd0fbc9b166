#include "safety/WritePlan.h"

#include <QHash>
#include <QSet>

#include "register/plu/PluRecord.h"
#include "table/ItemTable.h"

namespace korslenta {

namespace {

// A value as the register keeps a number: the first comma is the decimal point, blanks around
// it are not part of the number.
bool asNumber(const QString& text, double& value) {
    QString t = text.trimmed();
    const qsizetype comma = t.indexOf(u',');
    if (comma >= 0) t[comma] = u'.';
    bool ok = false;
    value = t.toDouble(&ok);
    return ok && !t.isEmpty();
}

}  // namespace

int WritePlan::count(PlannedKind kind) const {
    int n = 0;
    for (const PlannedItem& item : items) n += item.kind == kind ? 1 : 0;
    return n;
}

QList<QStringList> registerRecords(const QString& registerTable) {
    const std::array<QStringList, 8> columns = allMemberValues(registerTable);
    QList<QStringList> records;
    for (qsizetype n = 0; n < columns[kCodeColumn].size(); ++n) {
        QStringList record;
        for (const QStringList& values : columns) record << values.value(n);
        records << record;
    }
    return records;
}

bool sameValue(int column, const QString& sent, const QString& held) {
    if (sent == held) return true;
    if (column == kNameColumn) return false;
    double a = 0;
    double b = 0;
    return asNumber(sent, a) && asNumber(held, b) && a == b;
}

WritePlan planWrite(const ItemTable& table, const QString& registerTable) {
    WritePlan plan;
    QHash<QString, QStringList> held;
    QStringList heldOrder;
    for (const QStringList& record : registerRecords(registerTable)) {
        if (!held.contains(record[kCodeColumn])) heldOrder << record[kCodeColumn];
        held.insert(record[kCodeColumn], record);
    }

    QSet<QString> named;
    int row = 1;
    for (; row < table.rowCount() && !table.textRef(kCodeColumn, row).isEmpty(); ++row) {
        PlannedItem item;
        item.row = row;
        item.code = table.text(kCodeColumn, row);
        named.insert(item.code);
        const auto found = held.constFind(item.code);
        if (found == held.cend()) {
            item.kind = PlannedKind::New;
        } else {
            for (int col = kNameColumn; col < kColumnCount; ++col) {
                const QString sent = table.text(col, row);
                if (!sameValue(col, sent, found->value(col)))
                    item.changes << FieldChange{col, found->value(col), sent};
            }
            item.kind = item.changes.isEmpty() ? PlannedKind::Unchanged : PlannedKind::Changed;
        }
        plan.items << item;
    }
    for (const QString& code : heldOrder)
        if (!named.contains(code)) plan.heldOnly << code;

    const int gap = row;
    for (int r = gap; r < table.rowCount(); ++r) {
        for (int col = 0; col < table.colCount(); ++col) {
            if (!table.textRef(col, r).isEmpty()) {
                ++plan.rowsNotSent;
                break;
            }
        }
    }
    if (plan.rowsNotSent > 0) plan.firstRowWithoutCode = gap;
    return plan;
}

}  // namespace korslenta
