#include "register/plu/RowComparison.h"

#include <QHash>

#include "register/plu/PluRecord.h"
#include "table/ItemTable.h"

namespace korslenta {

namespace {

// A value as the register keeps a number: the first comma is the decimal point, blanks around
// it are not part of the number.
bool asNumber(const QString& text, double& value) {
    const QString t = applyCommaRule(text.trimmed());
    bool ok = false;
    value = t.toDouble(&ok);
    return ok && !t.isEmpty();
}

}  // namespace

QList<QStringList> registerRecords(const QString& registerTable) {
    const std::array<QStringList, 8> columns = allMemberValues(registerTable);
    QList<QStringList> records;
    records.reserve(columns[kCodeColumn].size());
    for (qsizetype n = 0; n < columns[kCodeColumn].size(); ++n) {
        QStringList record;
        for (const QStringList& values : columns) record << values.value(n);
        records << record;
    }
    return records;
}

bool sameValue(int column, const QString& sent, const QString& held) {
    if (sent == held) return true;
    // The register keeps an empty name as one blank.
    if (column == kNameColumn) return sent.isEmpty() && held == u" ";
    double a = 0;
    double b = 0;
    return asNumber(sent, a) && asNumber(held, b) && a == b;
}

TableComparison compareTable(const ItemTable& table, const QString& registerTable) {
    TableComparison result;
    QHash<QString, QStringList> held;
    QStringList heldOrder;
    for (QStringList& record : registerRecords(registerTable)) {
        if (!held.contains(record[kCodeColumn])) heldOrder << record[kCodeColumn];
        held.insert(record[kCodeColumn], std::move(record));
    }

    QHash<QString, qsizetype> firstRowOfCode;  // index into result.rows
    for (int row = 1; row < table.rowCount() && !table.textRef(kCodeColumn, row).isEmpty(); ++row) {
        RowComparison item;
        item.row = row;
        item.code = table.text(kCodeColumn, row);
        const auto first = firstRowOfCode.constFind(item.code);
        if (first != firstRowOfCode.cend()) {
            item.codeRepeated = true;
            result.rows[*first].codeRepeated = true;
        } else {
            firstRowOfCode.insert(item.code, result.rows.size());
        }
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
        result.rows << std::move(item);
    }
    for (const QString& code : heldOrder)
        if (!firstRowOfCode.contains(code)) result.heldOnly << code;
    return result;
}

}  // namespace korslenta
