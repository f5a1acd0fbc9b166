#include "register/plu/RowComparison.h"

#include <QHash>
#include <QSet>

#include "register/plu/PluRecord.h"
#include "register/plu/PluTableAnswer.h"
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
    const MemberColumns columns = readPluTableAnswer(registerTable).columns;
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
    return compareTable(table, readPluTableAnswer(registerTable).columns);
}

TableComparison compareTable(const ItemTable& table, const MemberColumns& held) {
    TableComparison result;
    // Each held code with the index of its record in the member columns; a code the register
    // names twice counts with its last record, as a lookup of the read table would find it.
    const QStringList& heldCodes = held[kCodeColumn];
    QHash<QString, qsizetype> recordOfCode;
    recordOfCode.reserve(heldCodes.size());
    // Codes meet as the numbers sent: "012" in a row is the register's 12.
    for (qsizetype n = 0; n < heldCodes.size(); ++n) recordOfCode.insert(sentCode(heldCodes[n]), n);

    QHash<QString, qsizetype> firstRowOfCode;  // index into result.rows
    firstRowOfCode.reserve(heldCodes.size());
    result.rows.reserve(heldCodes.size());
    for (int row = 1; row < table.rowCount() && !table.textRef(kCodeColumn, row).isEmpty(); ++row) {
        RowComparison item;
        item.row = row;
        item.code = table.textRef(kCodeColumn, row);
        const QString code = sentCode(item.code);
        const auto first = firstRowOfCode.constFind(code);
        if (first != firstRowOfCode.cend()) {
            item.codeRepeated = true;
            result.rows[*first].codeRepeated = true;
        } else {
            firstRowOfCode.insert(code, result.rows.size());
        }
        const auto found = recordOfCode.constFind(code);
        if (found == recordOfCode.cend()) {
            item.kind = PlannedKind::New;
        } else {
            for (int col = kNameColumn; col < kColumnCount; ++col) {
                const QString& sent = table.textRef(col, row);
                const QString& value = held[col].at(*found);
                if (!sameValue(col, sent, value)) item.changes << FieldChange{col, value, sent};
            }
            item.kind = item.changes.isEmpty() ? PlannedKind::Unchanged : PlannedKind::Changed;
        }
        result.rows << std::move(item);
    }
    QSet<QString> listed;
    for (const QString& code : heldCodes)
        if (!firstRowOfCode.contains(sentCode(code)) && !listed.contains(code)) {
            listed.insert(code);
            result.heldOnly << code;
        }
    return result;
}

}  // namespace korslenta
