/*
 * Shows a finished write plan and gives true only when the user presses the write button; the
 * sending itself is not done here. The plan is only read: totals() sums it up with its warnings,
 * and the tree lists the table's items first, then the codes found only in the register. The same
 * counts decide whether the button is enabled and which explanation stands below the list. The
 * check box hides rows from view and has no effect on what the plan holds.
 */
#include "app/window/dialogs/WritePlanDialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "safety/WritePlan.h"
#include "table/ItemTable.h"

namespace korslenta {

namespace {

constexpr QSize kPlanSize(760, 520);

// Joins the changed fields into one line: a price going from 10 to 12 reads "header: 10 → 12",
// with "; " before the next field. An empty list gives an empty text.
QString changesText(const QList<FieldChange>& changes) {
    QStringList parts;
    for (const FieldChange& c : changes)
        parts << QStringLiteral("%1: %2 → %3")
                     .arg(QString::fromUtf16(kColumnHeaders[c.column]), c.held, c.sent);
    return parts.join(QStringLiteral("; "));
}

QString totals(const WritePlan& plan, const QString& address) {
    QString text = QStringLiteral(
                       "Запись в РРО %1 (ничего не отправлено): новых %2, изменится %3, без "
                       "изменений %4; только в РРО %5 (остаются).")
                       .arg(address)
                       .arg(plan.count(PlannedKind::New))
                       .arg(plan.count(PlannedKind::Changed))
                       .arg(plan.count(PlannedKind::Unchanged))
                       .arg(plan.heldOnly.size());
    // This warning does not block the write, since the rows before the gap can still go; the one
    // about cells that are not numbers comes with a disabled button.
    if (plan.rowsNotSent > 0)
        text += QStringLiteral(
                    "\nСтрока %1 без кода: заполненные строки после неё (%2) не будут записаны.")
                    .arg(plan.firstRowWithoutCode)
                    .arg(plan.rowsNotSent);
    if (!plan.cellsNotNumbers.isEmpty())
        text += QStringLiteral("\nЗапись не будет выполнена: в ячейках чисел не числа:\n") +
                plan.cellsNotNumbersListed().join(u'\n');
    return text;
}

}  // namespace

bool showWritePlan(QWidget* parent, const WritePlan& plan, const QString& address) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("writePlanDialog"));
    dialog.setWindowTitle(QStringLiteral("Проверить запись"));
    auto* summary = new QLabel(totals(plan, address), &dialog);
    summary->setObjectName(QStringLiteral("planTotals"));
    summary->setWordWrap(true);

    auto* items = new QTreeWidget(&dialog);
    items->setObjectName(QStringLiteral("planItems"));
    items->setRootIsDecorated(false);
    // Lets the tree measure one row for all, which keeps long plans quick; it holds because each
    // row is a single line of text.
    items->setUniformRowHeights(true);
    items->setHeaderLabels({QStringLiteral("строка"), QStringLiteral("код"),
                            QStringLiteral("что будет"), QStringLiteral("изменения")});
    // The rows are gathered and added in one call, which is cheaper than adding them singly. The
    // tree then owns them, and the pointers in both lists stay valid.
    QList<QTreeWidgetItem*> rows;
    QList<QTreeWidgetItem*> staying;  // rows the write leaves as the register holds them
    for (const PlannedItem& item : plan.items) {
        rows << new QTreeWidgetItem({QString::number(item.row), item.code,
                                     plannedKindText(item.kind), changesText(item.changes)});
        if (item.kind == PlannedKind::Unchanged) staying << rows.back();
    }
    // These codes have no row in the table, hence the empty first cell.
    for (const QString& code : plan.heldOnly) {
        rows << new QTreeWidgetItem(
            {QString(), code, QStringLiteral("только в РРО, остаётся"), QString()});
        staying << rows.back();
    }
    items->addTopLevelItems(rows);
    items->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto* changesOnly =
        new QCheckBox(QStringLiteral("Показывать только новые и изменённые"), &dialog);
    changesOnly->setObjectName(QStringLiteral("planChangesOnly"));
    // The lambda holds its own copy of the list. With 2 new, 1 changed, 40 unchanged and 3
    // register-only rows, ticking the box hides 43 and leaves 3.
    QObject::connect(changesOnly, &QCheckBox::toggled, items, [staying](bool only) {
        for (QTreeWidgetItem* row : staying) row->setHidden(only);
    });

    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* write =
        buttons->addButton(QStringLiteral("Записать"), QDialogButtonBox::AcceptRole);
    write->setObjectName(QStringLiteral("planWrite"));
    const bool changes = plan.count(PlannedKind::New) + plan.count(PlannedKind::Changed) > 0;
    // Cells that are no number stop the write before anything is sent: they are listed above.
    write->setEnabled(changes && plan.cellsNotNumbers.isEmpty());
    // The text is chosen in every case, but the label and the tooltip use it only when nothing is
    // new or changed. No items at all gives the first text; items that are all unchanged give the
    // second.
    auto* reason =
        new QLabel(plan.items.isEmpty()
                       ? QStringLiteral("Записать нечего: в таблице нет ни одной строки с кодом.")
                       : QStringLiteral("Записать нечего: РРО уже хранит каждый товар таблицы."),
                   &dialog);
    reason->setObjectName(QStringLiteral("planNothingToWrite"));
    reason->setVisible(!changes);
    write->setToolTip(changes ? QString() : reason->text());
    // Closing is the default button, so a stray Enter does not start a write.
    buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(summary);
    layout->addWidget(changesOnly);
    layout->addWidget(items, 1);
    layout->addWidget(reason);
    layout->addWidget(buttons);
    dialog.resize(kPlanSize);
    // Esc and the title bar's close button count as a refusal, just like the closing button.
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace korslenta
