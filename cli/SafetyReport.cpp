#include "cli/SafetyReport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include "cli/JobLines.h"
#include "table/ItemTable.h"

namespace korslenta::cli {

namespace {

QString columnName(int column) {
    return QString::fromUtf16(kColumnHeaders[column]);
}

QString changesText(const QList<FieldChange>& changes) {
    QStringList parts;
    for (const FieldChange& c : changes)
        parts << QStringLiteral("%1: %2 -> %3").arg(columnName(c.column), c.held, c.sent);
    return parts.join(QStringLiteral("; "));
}

QJsonArray changesJson(const QList<FieldChange>& changes, const QString& heldKey,
                       const QString& sentKey) {
    QJsonArray fields;
    for (const FieldChange& c : changes)
        fields.append(QJsonObject{
            {QStringLiteral("field"), columnName(c.column)}, {heldKey, c.held}, {sentKey, c.sent}});
    return fields;
}

}  // namespace

void printPlan(RegisterResult& r, const WritePlan& plan) {
    QString& out = r.output;
    out += r.address +
           QStringLiteral(
               "\tплан записи (ничего не отправлено; строки таблицы после сортировки по коду)\n");
    QJsonArray items;
    for (const PlannedItem& item : plan.items) {
        out += QStringLiteral("  строка %1, код %2: %3")
                   .arg(item.row)
                   .arg(item.code, plannedKindText(item.kind));
        if (!item.changes.isEmpty()) out += QStringLiteral(": ") + changesText(item.changes);
        out += u'\n';
        QJsonObject o{{QStringLiteral("row"), item.row},
                      {QStringLiteral("code"), item.code},
                      {QStringLiteral("kind"), item.kind == PlannedKind::New       ? "new"
                                               : item.kind == PlannedKind::Changed ? "changed"
                                                                                   : "unchanged"}};
        if (!item.changes.isEmpty())
            o[QStringLiteral("changes")] =
                changesJson(item.changes, QStringLiteral("old"), QStringLiteral("new"));
        items.append(o);
    }
    for (const QString& code : plan.heldOnly)
        out += QStringLiteral("  код %1: есть в РРО, нет в файле (остаётся)\n").arg(code);
    if (plan.rowsNotSent > 0)
        out += QStringLiteral(
                   "  строка %1: нет кода, запись останавливается на ней; не будет "
                   "записано строк: %2\n")
                   .arg(plan.firstRowWithoutCode)
                   .arg(plan.rowsNotSent);
    out += QStringLiteral(
               "  итого: новых %1, изменится %2, без изменений %3, только в РРО %4, не "
               "будет записано %5\n")
               .arg(plan.count(PlannedKind::New))
               .arg(plan.count(PlannedKind::Changed))
               .arg(plan.count(PlannedKind::Unchanged))
               .arg(plan.heldOnly.size())
               .arg(plan.rowsNotSent);
    r.json[QStringLiteral("items")] = items;
    r.json[QStringLiteral("heldOnly")] = QJsonArray::fromStringList(plan.heldOnly);
    r.json[QStringLiteral("notSent")] =
        QJsonObject{{QStringLiteral("firstRowWithoutCode"), plan.firstRowWithoutCode},
                    {QStringLiteral("rows"), plan.rowsNotSent}};
    r.json[QStringLiteral("totals")] =
        QJsonObject{{QStringLiteral("new"), plan.count(PlannedKind::New)},
                    {QStringLiteral("changed"), plan.count(PlannedKind::Changed)},
                    {QStringLiteral("unchanged"), plan.count(PlannedKind::Unchanged)},
                    {QStringLiteral("heldOnly"), static_cast<int>(plan.heldOnly.size())},
                    {QStringLiteral("notSent"), plan.rowsNotSent}};
}

void reportVerify(RegisterResult& r, const VerifyOutcome& verify) {
    if (!verify.tableRead) {
        fail(r, QStringLiteral("проверка не выполнена: ") + noConnection(verify.failure));
        return;
    }
    QJsonArray mismatches;
    for (const PlannedItem& item : verify.mismatches) {
        r.output +=
            r.address +
            QStringLiteral("\tрасхождение: строка %1, код %2: ").arg(item.row).arg(item.code);
        QJsonObject o{{QStringLiteral("row"), item.row}, {QStringLiteral("code"), item.code}};
        if (item.kind == PlannedKind::New) {
            r.output += QStringLiteral("нет в РРО\n");
            o[QStringLiteral("missing")] = true;
        } else {
            QStringList parts;
            for (const FieldChange& c : item.changes)
                parts << QStringLiteral("%1: записано %2, в РРО %3")
                             .arg(columnName(c.column), c.sent, c.held);
            r.output += parts.join(QStringLiteral("; ")) + u'\n';
            o[QStringLiteral("fields")] =
                changesJson(item.changes, QStringLiteral("held"), QStringLiteral("sent"));
        }
        mismatches.append(o);
    }
    r.output += r.address + QStringLiteral("\tпроверка: сверено %1, расхождений %2\n")
                                .arg(verify.itemsCompared)
                                .arg(verify.mismatches.size());
    r.json[QStringLiteral("verify")] =
        QJsonObject{{QStringLiteral("compared"), verify.itemsCompared},
                    {QStringLiteral("mismatches"), mismatches}};
    if (!verify.mismatches.isEmpty())
        fail(r, QStringLiteral("проверка: РРО хранит не то, что записано (расхождений: %1)")
                    .arg(verify.mismatches.size()));
}

}  // namespace korslenta::cli
