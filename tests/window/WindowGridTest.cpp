// The item grid driven through real key and mouse events on the real window.
#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QtTest>

#include "app/window/grid/ItemTableModel.h"
#include "table/ClipboardText.h"
#include "table/ShellSort.h"
#include "tests/window/TestWindow.h"

using korslenta::ItemTable;

// Sends key, mouse and menu input to the item grid and checks the result in the ItemTable behind
// it, in the Qt model or in painted pixels. init() gives every test and every data row a fresh
// window with the focus in the grid, and cleanup() destroys it. The table and moveCurrent() take
// column before row, while model indexes take row before column. Row 0 holds the headers, so item
// data starts at row 1. Typing leaves a pending edit, which Enter confirms by marking the cell and
// moving on.
class GridTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestWindow> w;

    // Swaps the arguments into the model's order. The result is in viewport coordinates and
    // follows the scroll position, so it suits mouse events sent to the viewport and
    // mapToGlobal().
    QPoint cellCentre(int col, int row) {
        return w->grid().visualRect(w->grid().itemModel().index(row, col)).center();
    }

    // Scrolls first, because the grab holds just the visible part of the grid. The cell's centre
    // is computed after the scroll and used directly as an image pixel, which fits a device pixel
    // ratio of 1.
    QColor paintedColour(int col, int row) {
        w->grid().scrollTo(w->grid().itemModel().index(row, col));
        const QImage image = w->grid().viewport()->grab().toImage();
        return image.pixelColor(cellCentre(col, row) + QPoint(0, 6));  // below the text
    }

private slots:
    void init() {
        w = std::make_unique<TestWindow>();
        QVERIFY(w->showActive());
        w->grid().setFocus();
    }
    // QtTest calls this after a failed test too, so no open editor or table content reaches the
    // next one.
    void cleanup() { w.reset(); }

    // Each row starts from a cell holding "7" and a clipboard holding "99", so an expected "7"
    // means the key was refused. In "5a,6" the 5 opens the editor and replaces the 7, the letter
    // is dropped, and "5,6" remains. Ctrl+V after a 5 gives "599" in the name column but leaves
    // "5" in a numeric one.
    void typingRules_data() {
        QTest::addColumn<int>("col");
        QTest::addColumn<bool>("editingOn");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ctrlV");
        QTest::addColumn<QString>("expected");
        const QString was = QStringLiteral("7");
        QTest::newRow("numeric: digit replaces") << 2 << true << "5" << false << "5";
        QTest::newRow("numeric: comma") << 2 << true << "," << false << ",";
        QTest::newRow("numeric: date separator") << 2 << true << "." << false << ".";
        QTest::newRow("numeric: latin letter") << 2 << true << "a" << false << was;
        QTest::newRow("numeric: cyrillic letter") << 2 << true << "ж" << false << was;
        QTest::newRow("numeric: minus") << 2 << true << "-" << false << was;
        QTest::newRow("numeric: space") << 2 << true << " " << false << was;
        QTest::newRow("numeric: backspace empties") << 2 << true << "\b" << false << "";
        QTest::newRow("numeric: letter in editor") << 6 << true << "5a,6" << false << "5,6";
        QTest::newRow("numeric: ctrl+V in editor") << 0 << true << "5" << true << "5";
        QTest::newRow("name: cyrillic") << 1 << true << "ж" << false << "ж";
        QTest::newRow("name: brace") << 1 << true << "{" << false << was;
        QTest::newRow("name: marks in editor") << 1 << true << "а\":;[]{}б" << false << "аб";
        QTest::newRow("name: ctrl+V in editor") << 1 << true << "5" << true << "599";
        QTest::newRow("editing off") << 2 << false << "5" << false << was;
    }
    void typingRules() {
        QFETCH(int, col);
        QFETCH(bool, editingOn);
        QFETCH(QString, typed);
        QFETCH(bool, ctrlV);
        QFETCH(QString, expected);
        QGuiApplication::clipboard()->setText(QStringLiteral("99"));
        w->table().setText(col, 5, QStringLiteral("7"));
        w->grid().moveCurrent(col, 5);
        // Must follow moveCurrent(), which switches editing on and would undo a false set earlier.
        w->table().setEditing(editingOn);

        w->type(typed);
        // Character 22 is the control code that Ctrl+V carries as its text.
        if (ctrlV) w->press(Qt::Key_V, QString(QChar(22)), Qt::ControlModifier);
        // Read without pressing Enter: typed text has to reach the table while the edit is still
        // pending.
        QCOMPARE(w->table().text(col, 5), expected);
    }

    void enterMarksAndMoves_data() {
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("nextCol");
        QTest::addColumn<int>("nextRow");
        // With 8 columns and 15000 rows, Enter in column 7 wraps to column 0 of the next row, but
        // from the last cell (7, 14999) it goes to (1, 1), not (0, 1).
        QTest::newRow("next column") << 3 << 5 << 4 << 5;
        QTest::newRow("last column") << 7 << 5 << 0 << 6;
        QTest::newRow("last cell") << 7 << 14999 << 1 << 1;
    }
    void enterMarksAndMoves() {
        QFETCH(int, col);
        QFETCH(int, row);
        QFETCH(int, nextCol);
        QFETCH(int, nextRow);
        w->grid().moveCurrent(col, row);
        QVERIFY(w->table().editing());  // a move is a click

        w->type(QStringLiteral("1"));
        w->enter();
        QVERIFY(w->table().marked(col, row));
        QCOMPARE(w->table().text(col, row), QStringLiteral("1"));
        QCOMPARE(w->grid().currentCol(), nextCol);
        QCOMPARE(w->grid().currentRow(), nextRow);
        // A column of -1 means that no edit is pending any more.
        QCOMPARE(w->table().editedCol(), -1);
        // In the last case the current cell is now in row 1, so paintedColour() has to scroll back
        // to row 14999.
        QCOMPARE(paintedColour(col, row), QColor(255, 255, 74));

        // No pending edit: Enter neither marks nor moves (it opens the editor).
        w->enter();
        QCOMPARE(w->grid().currentCol(), nextCol);
        QCOMPARE(w->grid().currentRow(), nextRow);
        QVERIFY(!w->table().marked(nextCol, nextRow));
    }

    void escapeAndClicksSwitchEditing() {
        w->grid().moveCurrent(2, 3);
        QVERIFY(w->table().editing());
        w->press(Qt::Key_Escape, QStringLiteral("\x1b"));
        QVERIFY(!w->table().editing());
        w->type(QStringLiteral("5"));
        QCOMPARE(w->table().text(2, 3), QString());  // no editor while editing is off

        // The click lands on the cell that is already current, so editing must come back without a
        // change of cell.
        QTest::mouseClick(w->grid().viewport(), Qt::LeftButton, {}, cellCentre(2, 3));
        QVERIFY(w->table().editing());
        // Sent straight to the central widget, this counts as a click outside the grid.
        QTest::mouseClick(w->form->centralWidget(), Qt::LeftButton, {}, QPoint(600, 30));
        QVERIFY(!w->table().editing());
    }

    void marksMoveWithTheirRowsInASort() {
        // Sorted as numbers these give 9, 10, 100, so the marked row goes from 1 to 3. As text,
        // "100" would come before "9".
        const QStringList codes{"100", "9", "10"};
        for (int i = 0; i < codes.size(); ++i) w->table().setText(0, i + 1, codes[i]);
        w->table().setMarked(1, 1, true);  // the name cell of the row with code 100

        korslenta::sortRowsByNumber(w->table(), 0, 1, 3);
        QCOMPARE(w->table().text(0, 3), QStringLiteral("100"));
        QVERIFY(w->table().marked(1, 3));
        QVERIFY(!w->table().marked(1, 1));
        QCOMPARE(paintedColour(1, 3), QColor(255, 255, 74));
        QVERIFY(paintedColour(1, 1) != QColor(255, 255, 74));
    }

    void clearKeepsHeadersAndPendingEdit() {
        for (QAction* clear : {&w->action("clearAction"), &w->action("gridClearAction")}) {
            w->grid().moveCurrent(2, 4);
            w->type(QStringLiteral("5"));  // pending edit (2, 4)
            // The last row shows that clearing reaches the end of the table.
            w->table().setText(0, 14999, QStringLiteral("last"));
            w->table().setMarked(0, 3, true);

            clear->trigger();
            QCOMPARE(w->table().text(2, 4), QString());
            QCOMPARE(w->table().text(0, 14999), QString());
            QVERIFY(!w->table().marked(0, 3));
            // The cell's text is gone, but the edit stays pending at the same place.
            QCOMPARE(w->table().editedCol(), 2);
            QCOMPARE(w->table().editedRow(), 4);
            for (int col = 0; col < ItemTable::kDefaultColCount; ++col) {
                // Row 0 of the table and the model's horizontal header must both still give the
                // column titles.
                const QString header = QString::fromUtf16(korslenta::kColumnHeaders[col]);
                QCOMPARE(w->table().text(col, 0), header);
                QCOMPARE(w->grid().itemModel().headerData(col, Qt::Horizontal).toString(), header);
            }
        }
    }

    void modelFollowsCountsAndFixedRow() {
        korslenta::ItemTableModel& model = w->grid().itemModel();
        // Attached before any change, so that each model signal below is checked and a broken
        // model rule fails the test.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        ItemTable& table = w->table();
        // Row 500 lies outside the 10 rows set next. Shrinking must hide the text, not drop it,
        // since it is expected back at 15000 rows.
        table.setText(3, 500, QStringLiteral("keep"));
        QVERIFY(w->grid().isRowHidden(0));
        QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsSelectable));

        table.setRowCount(10);
        QCOMPARE(model.rowCount(), 10);
        table.setColCount(5);
        QCOMPARE(model.columnCount(), 5);
        table.setColCount(8);
        table.setRowCount(15000);
        QCOMPARE(model.index(500, 3).data().toString(), QStringLiteral("keep"));
        // Pasting goes to the table, not through the model, yet the model must show "b" one column
        // right of the start cell.
        korslenta::pasteText(table, 0, 2, QStringLiteral("a\tb\r\n"));
        QCOMPARE(model.index(2, 1).data().toString(), QStringLiteral("b"));

        table.setRowCount(1);  // the header row becomes an ordinary row, for good
        table.setRowCount(15000);
        QCOMPARE(model.fixedRows(), 0);
        QVERIFY(!w->grid().isRowHidden(0));
        QVERIFY(!w->grid().horizontalHeader()->isVisible());
        QVERIFY(model.flags(model.index(0, 0)) & Qt::ItemIsSelectable);
        QCOMPARE(model.index(500, 3).data().toString(), QStringLiteral("keep"));
    }

    void copyAndPasteThroughTheClipboard() {
        const QStringList rows[] = {{"1", "Хлеб", "12"}, {"2", "Молоко", "20"}};
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c) w->table().setText(c, r + 1, rows[r][c]);
        // Two steps right and one down with Shift extend the selection from (0, 1) to columns 0 to
        // 2 of rows 1 and 2.
        w->grid().moveCurrent(0, 1);
        w->press(Qt::Key_Right, {}, Qt::ShiftModifier);
        w->press(Qt::Key_Right, {}, Qt::ShiftModifier);
        w->press(Qt::Key_Down, {}, Qt::ShiftModifier);

        w->action("copyAction").trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("1\tХлеб\t12\r\n2\tМолоко\t20\r\n"));

        // The mark is set on the paste target to show that pasting replaces the text and leaves
        // the mark.
        w->table().setMarked(6, 3, true);
        // From (6, 3) the tab leads to column 7, and each line end goes one row down and back to
        // column 6.
        QGuiApplication::clipboard()->setText(QStringLiteral("a\tb\r\nc\r\nlast"));
        w->grid().moveCurrent(6, 3);
        w->action("gridPasteAction").trigger();
        QCOMPARE(w->table().text(6, 3), QStringLiteral("a"));
        QCOMPARE(w->table().text(7, 3), QStringLiteral("b"));
        QCOMPARE(w->table().text(6, 4), QStringLiteral("c"));
        QCOMPARE(w->table().text(6, 5), QStringLiteral("last"));  // a last line needs no line end
        QCOMPARE(w->table().text(6, 6), QString());
        QVERIFY(w->table().marked(6, 3));
    }

    void contextMenuOpensOnRightRelease() {
        w->grid().moveCurrent(0, 1);
        const QPoint at = cellCentre(3, 4);
        QTest::mousePress(w->grid().viewport(), Qt::RightButton, {}, at);
        // The press alone must not open the menu; the release does.
        QVERIFY(!w->child<QMenu>("gridMenu").isVisible());
        QTest::mouseRelease(w->grid().viewport(), Qt::RightButton, {}, at);
        QVERIFY(w->child<QMenu>("gridMenu").isVisible());
        QCOMPARE(w->child<QMenu>("gridMenu").pos(), w->grid().viewport()->mapToGlobal(at));
        QCOMPARE(w->grid().currentRow(), 1);  // the right button does not move the current cell
        w->child<QMenu>("gridMenu").hide();
    }

    void contextMenuFromTheKeyboard() {
        for (const QKeyCombination key :
             {QKeyCombination(Qt::Key_Menu), QKeyCombination(Qt::ShiftModifier, Qt::Key_F10)}) {
            w->grid().moveCurrent(2, 4);
            QTest::keyClick(&w->grid(), key.key(), key.keyboardModifiers());
            QMenu& menu = w->child<QMenu>("gridMenu");
            QVERIFY(menu.isVisible());
            // A key press has no mouse position, so the menu opens at the centre of the current
            // cell.
            QCOMPARE(menu.pos(), w->grid().viewport()->mapToGlobal(cellCentre(2, 4)));
            // Hidden so that the second key has to open the menu itself to pass the visibility
            // check.
            menu.hide();
        }
    }
};

QTEST_MAIN(GridTest)
#include "WindowGridTest.moc"
