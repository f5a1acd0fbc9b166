/*
 * Turns the results of the steps around a register write (the plan, the read-back check, the
 * backup) into two forms side by side: Russian lines for people and JSON members for programs. The
 * functions keep no state; they add to the RegisterResult they are given, so the lines come out in
 * the order of the calls. A check that could not be done, a difference found or a backup error
 * also goes through fail(), while printing a plan never does. backupHook stands apart: it hands
 * out the hook whose BackupRecord type reportBackup reads.
 */
#include "cli/SafetyReport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include "cli/JobLines.h"
#include "core/FileErrors.h"
#include "register/plu/WritePluTable.h"
#include "table/ItemTable.h"

#include "cli/Texts.h"

namespace korslenta::cli {

namespace {

QString columnName(int column) {
    // The header is read as null-terminated UTF-16, so column has to be a valid index into
    // kColumnHeaders.
    return QString::fromUtf16(kColumnHeaders[column]);
}

// One arg() call fills all three places at once, so a cell text that itself holds "%3" is shown as
// it is. A price going from 10 to 12 ends in "10 -> 12"; several changes are joined by "; ".
QString changesText(const QList<FieldChange>& changes) {
    QStringList parts;
    for (const FieldChange& c : changes)
        parts << QStringLiteral("%1: %2 -> %3").arg(columnName(c.column), c.held, c.sent);
    return parts.join(QStringLiteral("; "));
}

// The caller names the two value keys because the same pair means different things: "old" and
// "new" in a plan, "held" and "sent" in a verify.
QJsonArray changesJson(const QList<FieldChange>& changes, const QString& heldKey,
                       const QString& sentKey) {
    QJsonArray fields;
    for (const FieldChange& c : changes)
        fields.append(QJsonObject{
            {QStringLiteral("field"), columnName(c.column)}, {heldKey, c.held}, {sentKey, c.sent}});
    return fields;
}

}  // namespace

// Builds the text and the JSON items in one pass over the plan, so both list the rows in the same
// order. changedOnly adds the notes and counts about skipped items; without it the "skipped" keys
// are absent, not false.
void printPlan(RegisterResult& r, const WritePlan& plan, bool changedOnly) {
    QString& out = r.output;
    out += r.address + ru(text::kPlanHeader);
    QJsonArray items;
    for (const PlannedItem& item : plan.items) {
        // The row goes in first, then code and kind together, so a "%3" inside a code is not taken
        // for a placeholder.
        out += ru(text::kPlanItem).arg(item.row).arg(item.code, plannedKindText(item.kind));
        if (!item.changes.isEmpty()) out += QStringLiteral(": ") + changesText(item.changes);
        // An unchanged item is still sent when its code is repeated in the file, as another row
        // with that code may change what the register holds. The text must agree with "skipped"
        // below, which asks sentWhenChangedOnly().
        if (changedOnly && item.kind == PlannedKind::Unchanged)
            out += ru(item.codeRepeated ? text::kPlanSentRepeated : text::kPlanSkipped);
        out += u'\n';
        QJsonObject o{{QStringLiteral("row"), item.row},
                      {QStringLiteral("code"), item.code},
                      {QStringLiteral("kind"), item.kind == PlannedKind::New       ? "new"
                                               : item.kind == PlannedKind::Changed ? "changed"
                                                                                   : "unchanged"}};
        if (!item.changes.isEmpty())
            o[QStringLiteral("changes")] =
                changesJson(item.changes, QStringLiteral("old"), QStringLiteral("new"));
        if (changedOnly) o[QStringLiteral("skipped")] = !item.sentWhenChangedOnly();
        items.append(o);
    }
    for (const QString& code : plan.heldOnly) out += ru(text::kPlanHeldOnly).arg(code);
    if (plan.rowsNotSent > 0)
        out += ru(text::kPlanNotSent).arg(plan.firstRowWithoutCode).arg(plan.rowsNotSent);
    // Chained arg() calls fill the lowest number still open, so this order has to match %1 to %5
    // in kPlanTotals.
    out += ru(text::kPlanTotals)
               .arg(plan.count(PlannedKind::New))
               .arg(plan.count(PlannedKind::Changed))
               .arg(plan.count(PlannedKind::Unchanged))
               .arg(plan.heldOnly.size())
               .arg(plan.rowsNotSent);
    if (changedOnly) out += ru(text::kPlanSkippedTotal).arg(plan.countSkippedWhenChangedOnly());
    if (!plan.cellsNotNumbers.isEmpty()) {
        out += kNotNumbersStop + QStringLiteral(":\n");
        for (const QString& line : listedCells(plan.cellsNotNumbers)) out += line + u'\n';
    }
    QJsonArray notNumbers;
    for (const NotANumber& cell : plan.cellsNotNumbers)
        notNumbers.append(QJsonObject{{QStringLiteral("row"), cell.row},
                                      {QStringLiteral("field"), columnName(cell.column)},
                                      {QStringLiteral("text"), cell.text}});
    // From here the keys are set even when their lists are empty, so a reader of the JSON finds
    // them in any plan.
    r.json[QStringLiteral("notNumbers")] = notNumbers;
    r.json[QStringLiteral("items")] = items;
    r.json[QStringLiteral("heldOnly")] = QJsonArray::fromStringList(plan.heldOnly);
    r.json[QStringLiteral("notSent")] =
        QJsonObject{{QStringLiteral("firstRowWithoutCode"), plan.firstRowWithoutCode},
                    {QStringLiteral("rows"), plan.rowsNotSent}};
    // "heldOnly" and "notSent" are counts here, but a list and an object one level up. The cast
    // gives QJsonValue an exact int, since qsizetype may match none of its number constructors.
    r.json[QStringLiteral("totals")] =
        QJsonObject{{QStringLiteral("new"), plan.count(PlannedKind::New)},
                    {QStringLiteral("changed"), plan.count(PlannedKind::Changed)},
                    {QStringLiteral("unchanged"), plan.count(PlannedKind::Unchanged)},
                    {QStringLiteral("heldOnly"), static_cast<int>(plan.heldOnly.size())},
                    {QStringLiteral("notSent"), plan.rowsNotSent}};
    if (changedOnly) {
        // toObject() returns a copy, so the extended totals have to be stored back under the key.
        QJsonObject totals = r.json[QStringLiteral("totals")].toObject();
        totals[QStringLiteral("skipped")] = plan.countSkippedWhenChangedOnly();
        r.json[QStringLiteral("totals")] = totals;
    }
}

void reportVerify(RegisterResult& r, const VerifyOutcome& verify) {
    // Without a table read back there is nothing to compare: the register fails and no "verify"
    // key is written, which tells this case from a check with zero differences.
    if (!verify.tableRead) {
        fail(r, ru(text::kVerifyNotDone) + noConnection(verify.failure));
        return;
    }
    QJsonArray mismatches;
    for (const PlannedItem& item : verify.mismatches) {
        r.output += r.address + ru(text::kVerifyItem).arg(item.row).arg(item.code);
        QJsonObject o{{QStringLiteral("row"), item.row}, {QStringLiteral("code"), item.code}};
        // In a verify, New means that the register lacks the item, so there are no fields to list.
        // kVerifyMissing brings its own line end; the other branch adds one.
        if (item.kind == PlannedKind::New) {
            r.output += ru(text::kVerifyMissing);
            o[QStringLiteral("missing")] = true;
        } else {
            // The sent value comes before the held one here, the reverse of changesText, because
            // kVerifyField reads "written, then in the register".
            QStringList parts;
            for (const FieldChange& c : item.changes)
                parts << ru(text::kVerifyField).arg(columnName(c.column), c.sent, c.held);
            r.output += parts.join(QStringLiteral("; ")) + u'\n';
            o[QStringLiteral("fields")] =
                changesJson(item.changes, QStringLiteral("held"), QStringLiteral("sent"));
        }
        mismatches.append(o);
    }
    r.output +=
        r.address + ru(text::kVerifyTotals).arg(verify.itemsCompared).arg(verify.mismatches.size());
    r.json[QStringLiteral("verify")] =
        QJsonObject{{QStringLiteral("compared"), verify.itemsCompared},
                    {QStringLiteral("mismatches"), mismatches}};
    // Comes after the lines and the JSON are stored, so a failed register still carries its full
    // list of differences.
    if (!verify.mismatches.isEmpty())
        fail(r, ru(text::kVerifyFailed).arg(verify.mismatches.size()));
}

BeforeChange backupHook(RegisterSession& s, const JobEnvironment& env, BackupRecord& record) {
    // An empty hook stands for no backup; env.backup is dereferenced only past this test.
    if (!env.backup) return {};
    return backupBeforeChange(s.ctx, *env.backup, record);
}

void reportBackup(RegisterResult& r, const BackupRecord& record) {
    // The two tests are independent: a record with both a file and an error gives both, and an
    // empty record, as when no hook ran, leaves r untouched.
    if (!record.file.isEmpty()) {
        r.notes << kBackupWrittenLine + record.file;
        r.json[QStringLiteral("backup")] = record.file;
    }
    if (!record.error.isEmpty()) fail(r, withSystemErrorName(record.error, record.errorNumber));
}

}  // namespace korslenta::cli
