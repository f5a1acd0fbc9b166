// "Открыть" of a price list in a shop program's layout: the dialog that maps its columns, as the
// user answers it, and the answer kept for the next file with the same headers.
#include <QCheckBox>
#include <QComboBox>
#include <QTableWidget>
#include <QtTest>

#include "app/window/dialogs/ColumnMappingDialog.h"
#include "table/Columns.h"
#include "table/TableHistory.h"
#include "tests/window/TestWindow.h"

using korslenta::ColumnMappingDialog;
using korslenta::TableSnapshot;

namespace {

// The path is joined at compile time, so KORSLENTA_WORKBOOK_FIXTURES must be defined as a string
// literal without a trailing slash.
QString fixture(const char* name) {
    return QStringLiteral(KORSLENTA_WORKBOOK_FIXTURES "/") + QString::fromUtf8(name);
}

// Looks a child widget up by type and object name together. A missing one ends the whole run
// through qFatal, so callers can use the result without a null check.
template <class T>
T* part(ColumnMappingDialog* dialog, const QString& name) {
    T* found = dialog->findChild<T*>(name);
    if (!found) qFatal("the dialog has no %s", qPrintable(name));
    return found;
}

// The number is a column of the item table, not of the file. The file's column is the data of the
// chosen entry, counted from 0, with -1 when no column of the file is taken.
QComboBox* source(ColumnMappingDialog* dialog, int column) {
    return part<QComboBox>(dialog, QStringLiteral("columnSource%1").arg(column));
}

// The value given to a table column that takes nothing from the file. The field is enabled only
// while that column's source is -1.
QLineEdit* fill(ColumnMappingDialog* dialog, int column) {
    return part<QLineEdit>(dialog, QStringLiteral("columnFill%1").arg(column));
}

// Opens the file through the menu; the dialog, if one comes, gets answered by answer.
void open(TestWindow& w, const QString& file,
          std::function<void(ColumnMappingDialog*)> answer = {}) {
    // Both answers have to be armed before the trigger, because the dialogs run inside it and
    // control comes back here only after they close.
    if (answer) whenModal<ColumnMappingDialog>(answer);
    chooseInFileDialog(file);
    w.action("openWorkbookAction").trigger();
}

}  // namespace

class PriceListTest : public QObject {
    Q_OBJECT

private slots:
    void dialogPrefilledFromTheHeadersFillsTheGridInOneStep() {
        TestWindow w;
        w.askAnswers = [](const QString&) { return true; };  // replace what the test typed
        w.table().setText(0, 1, QStringLiteral("999"));
        // Taken after "999" is typed, so the undo at the end has to bring back that cell and not
        // merely an empty table.
        const TableSnapshot before = TableSnapshot::of(w.table());
        // The checks in the callback run only if the dialog appears; without this flag a dialog
        // that never came would go unnoticed there.
        bool asked = false;
        open(w, fixture("price_list.xlsx"), [&](ColumnMappingDialog* dialog) {
            asked = true;
            // The file's first rows down to a few below the header row, as they are.
            auto* preview = part<QTableWidget>(dialog, QStringLiteral("mappingPreview"));
            // Preview cells are addressed row first, the table's text() column first. Row 3,
            // column 2 is the header cell C4, which matches "C: Код" below.
            QCOMPARE(preview->item(3, 2)->text(), QStringLiteral("Код"));
            QCOMPARE(preview->item(0, 0)->text(),
                     QStringLiteral("Прайс-лист ООО «Ромашка» на 15.03.2024"));
            QCOMPARE(source(dialog, korslenta::kCodeColumn)->currentText(),
                     QStringLiteral("C: Код"));
            QCOMPARE(source(dialog, korslenta::kNameColumn)->currentText(),
                     QStringLiteral("B: Наименование"));
            QCOMPARE(source(dialog, korslenta::kPriceColumn)->currentText(),
                     QStringLiteral("E: Цена"));
            QCOMPARE(source(dialog, korslenta::kTaxColumn)->currentData().toInt(), -1);
            QVERIFY(fill(dialog, korslenta::kTaxColumn)->isEnabled());
            QVERIFY(!fill(dialog, korslenta::kPriceColumn)->isEnabled());
            fill(dialog, korslenta::kTaxColumn)->setText(QStringLiteral("1"));
            dialog->accept();
        });
        QVERIFY(asked);
        auto& t = w.table();
        QCOMPARE(t.text(0, 1), QStringLiteral("7"));
        QCOMPARE(t.text(1, 1), QStringLiteral("Молоко 3,2%"));
        QCOMPARE(t.text(2, 3), QStringLiteral("1234.50"));
        QCOMPARE(t.text(0, 4), QStringLiteral("124"));
        QCOMPARE(t.text(5, 4), QStringLiteral("1"));
        // The header is in row 4 of the file and rows 5, 8 and 11 have no code, so rows 6, 7, 9
        // and 10 become table rows 1 to 4. Row 5 being empty shows that skipped rows leave no
        // gaps.
        QCOMPARE(t.text(0, 5), QString());
        const QString log = w.logPane().toPlainText();
        QVERIFY2(log.contains(QStringLiteral("нет в файле: отдел, группа, налог = 1")),
                 qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("пропущено строк без кода: 3 (строки 5, 8, 11)")));
        // One undo step takes the whole list back.
        w.action("undoAction").trigger();
        QVERIFY(TableSnapshot::of(w.table()) == before);
    }

    void cancelLeavesTheTableAsItWas() {
        TestWindow w;
        w.askAnswers = [](const QString&) { return true; };  // replace what the test typed
        w.table().setText(0, 1, QStringLiteral("999"));
        const TableSnapshot before = TableSnapshot::of(w.table());
        open(w, fixture("price_list.ods"), [](ColumnMappingDialog* dialog) { dialog->reject(); });
        QVERIFY(TableSnapshot::of(w.table()) == before);
        // Setting a cell through the table records no undo step, so an enabled undo here could
        // come only from the cancelled opening.
        QVERIFY(!w.action("undoAction").isEnabled());
        QVERIFY(w.boxes.empty());
        QVERIFY(w.logPane().toPlainText().contains(
            QStringLiteral("отменено пользователем: таблица не изменена")));
    }

    void aMappingKeptOpensTheNextSuchFileWithoutTheDialog() {
        TestWindow w;
        open(w, fixture("price_list.xls"), [](ColumnMappingDialog* dialog) {
            // The barcode for the name, to tell the kept mapping from the headers' one.
            QComboBox* name = source(dialog, korslenta::kNameColumn);
            // setCurrentIndex wants a position in the list, not a column number, so the entry is
            // found by its data: 5 is column F, the one named in the log at the end.
            name->setCurrentIndex(name->findData(5));
            fill(dialog, korslenta::kDepartmentColumn)->setText(QStringLiteral("2"));
            part<QCheckBox>(dialog, QStringLiteral("rememberMapping"))->setChecked(true);
            dialog->accept();
        });
        QCOMPARE(w.table().text(1, 1), QStringLiteral("4600000000036"));

        // Emptied so that the values checked below can come only from the second opening.
        w.table().clearItemRows();
        w.askAnswers = [](const QString&) { return true; };  // replace what the test typed
        bool asked = false;
        // Expected never to fire. If the dialog does come, it is rejected instead of blocking the
        // test, and the flag reports it.
        whenModal<ColumnMappingDialog>([&](ColumnMappingDialog* dialog) {
            asked = true;
            dialog->reject();
        });
        chooseInFileDialog(fixture("price_list_1251.csv"));  // the same headers in another form
        w.action("openWorkbookAction").trigger();
        QVERIFY(!asked);
        QCOMPARE(w.table().text(1, 1), QStringLiteral("4600000000036"));
        // The typed department is remembered along with the chosen columns, not just the columns.
        QCOMPARE(w.table().text(3, 1), QStringLiteral("2"));
        const QString log = w.logPane().toPlainText();
        QVERIFY2(log.contains(QStringLiteral("столбцы как запомнено для этих заголовков")),
                 qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("название ← «Штрихкод» (F)")));
    }

    void aFileInTheTablesLayoutOpensWithoutTheDialog() {
        TestWindow w;
        bool asked = false;
        whenModal<ColumnMappingDialog>([&](ColumnMappingDialog* dialog) {
            asked = true;
            dialog->reject();
        });
        open(w, fixture("typed.xlsx"));
        QVERIFY(!asked);
        // Checked first because back() on an empty list is undefined; a failed QVERIFY leaves the
        // test before reaching it.
        QVERIFY(!w.boxes.empty());
        QCOMPARE(w.boxes.back().text, QStringLiteral("Данные считаны"));
        QVERIFY(!w.logPane().toPlainText().contains(QStringLiteral("столбцы:")));
    }
};

// The class with Q_OBJECT is declared in this .cpp, so its moc output has to be included after it.
QTEST_MAIN(PriceListTest)
#include "WindowPriceListTest.moc"
