// The window as a technician used to Linux desktop programs expects it: the keys, files from the
// command line and dropped on the window, the questions before work is lost, the layout as the
// window grows and as the user left it, the search in the grid, the registers reached before.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QSettings>
#include <QTextBrowser>
#include <QtTest>

#include "app/window/grid/ItemTableModel.h"
#include "tests/window/TestWindow.h"

namespace {

QString writeCsv(const QDir& dir, const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(file.fileName()));
    return file.fileName();
}

QStringList recentMenuItems(TestWindow& w) {
    auto& menu = w.child<QMenu>("recentMenu");
    emit menu.aboutToShow();
    QStringList items;
    for (QAction* action : menu.actions()) items << action->text();
    return items;
}

}  // namespace

class HomeTest : public QObject {
    Q_OBJECT

private slots:
    // Enter in the address field connects: a closed port gives the connect command's error box.
    void enterInTheAddressFieldConnects() {
        TestWindow w;
        QVERIFY(w.showActive());
        w.address().setText(QStringLiteral("127.0.0.1:1"));
        w.address().setFocus();
        QTest::keyClick(&w.address(), Qt::Key_Return);
        QCOMPARE(w.boxes.size(), size_t(1));
        QCOMPARE(w.boxes[0].caption, QStringLiteral("Ошибка"));
    }

    void windowKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("opens");
        QTest::newRow("Ctrl+O") << int(Qt::Key_O) << int(Qt::ControlModifier) << "Открыть";
        QTest::newRow("Ctrl+S") << int(Qt::Key_S) << int(Qt::ControlModifier) << "Сохранить как";
        QTest::newRow("F1") << int(Qt::Key_F1) << 0 << "help:Help";
        QTest::newRow("F10") << int(Qt::Key_F10) << 0 << "fileMenu";
        QTest::newRow("Ctrl+Q") << int(Qt::Key_Q) << int(Qt::ControlModifier) << "closed";
    }
    void windowKeys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, opens);
        TestWindow w;
        QVERIFY(w.showActive());
        w.grid().setFocus();
        QString dialogCaption;
        const bool opensDialog = !opens.contains(u':') && opens != "fileMenu" && opens != "closed";
        if (opensDialog)
            whenModal<QFileDialog>([&](QFileDialog* dialog) {
                dialogCaption = dialog->windowTitle();
                dialog->reject();
            });
        QTest::keyClick(&w.grid(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        if (opens == "help:Help") {
            auto* browser = w.form->findChild<QTextBrowser*>(opens);
            QVERIFY(browser && browser->isVisible());
            QTest::keyClick(browser, Qt::Key_Escape);
            QVERIFY(!browser->isVisible());
        } else if (opens == "fileMenu") {
            QCOMPARE(w.form->menuBar()->activeAction(), w.child<QMenu>("fileMenu").menuAction());
        } else if (opens == "closed") {
            QVERIFY(!w.form->isVisible());
        } else {
            QTRY_COMPARE(dialogCaption, opens);
        }
    }

    // A file named on the command line (relative to the current folder) and a file dropped on the
    // window open as "Открыть" does, and both head the recent files, which open them again.
    void filesFromTheCommandLineADropAndTheRecentMenu() {
        TestWindow w;
        const QDir dir(w.dir.path());
        const QString first = writeCsv(dir, "first.csv", "код;название\n7;Соль\n");
        const QString second = writeCsv(dir, "second.csv", "код;название\n8;Перец\n");
        QCOMPARE(recentMenuItems(w), QStringList{"(нет)"});

        const QString before = QDir::currentPath();
        QDir::setCurrent(dir.path());
        w.form->openFile(QStringLiteral("first.csv"));
        QDir::setCurrent(before);
        QCOMPARE(w.table().text(1, 1), QStringLiteral("Соль"));

        QMimeData dropped;
        dropped.setUrls({QUrl::fromLocalFile(second)});
        QDragEnterEvent enter(QPoint(400, 300), Qt::CopyAction, &dropped, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(w.form.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(400, 300), Qt::CopyAction, &dropped, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(w.form.get(), &drop);
        QTRY_COMPARE(w.table().text(1, 1), QStringLiteral("Перец"));

        QCOMPARE(recentMenuItems(w), (QStringList{second, first}));
        w.child<QMenu>("recentMenu").actions().at(1)->trigger();
        QCOMPARE(w.table().text(1, 1), QStringLiteral("Соль"));
        QCOMPARE(recentMenuItems(w), (QStringList{first, second}));

        QStringList filters;
        whenModal<QFileDialog>([&](QFileDialog* dialog) {
            filters = dialog->nameFilters();
            dialog->reject();
        });
        w.action("openWorkbookAction").trigger();
        QCOMPARE(filters,
                 (QStringList{"Книги Excel (*.xlsx *.xlsm *.xls)", "Таблицы OpenDocument (*.ods)",
                              "Текст (*.csv *.tsv *.txt)", "Все файлы (*)"}));
    }

    // At the design's size every control stands where the design puts it; a grown window grows
    // the grid and the log pane behind it, and nothing else moves.
    void layoutAtDesignSizeAndGrown() {
        TestWindow w;
        QVERIFY(w.showActive());
        const struct {
            const char* name;
            QRect rect;
        } controls[] = {
            {"connectButton", {152, 8, 75, 25}},   {"readButton", {448, 8, 75, 25}},
            {"logPane", {8, 360, 809, 217}},       {"itemGrid", {8, 46, 809, 533}},
            {"deleteAllButton", {726, 8, 75, 25}}, {"writeButton", {561, 8, 74, 25}},
            {"addressEdit", {25, 8, 121, 25}},     {"addressHistoryButton", {4, 8, 20, 25}},
        };
        QCOMPARE(w.form->centralWidget()->size(), QSize(828, 587));
        for (const auto& c : controls) QCOMPARE(w.child<QWidget>(c.name).geometry(), c.rect);
        QCOMPARE(w.label("modelLabel").pos(), QPoint(256, 8));
        QCOMPARE(w.label("counterLabel").pos(), QPoint(384, 12));
        QCOMPARE(w.label("serialLabel").pos(), QPoint(256, 27));

        w.form->resize(w.form->size() + QSize(300, 200));
        QTRY_COMPARE(w.form->centralWidget()->size(), QSize(1128, 787));
        for (const auto& c : controls) {
            const bool grows = QByteArray(c.name) == "logPane" || QByteArray(c.name) == "itemGrid";
            QCOMPARE(w.child<QWidget>(c.name).geometry(),
                     grows ? c.rect.adjusted(0, 0, 300, 200) : c.rect);
        }
    }

    // The place and size of the window and the widths of the columns the user left are the next
    // window's; a place off every screen there is now gives the design's size, centred.
    void layoutIsKeptForTheNextWindow() {
        QTemporaryDir home;
        const QRect place(60, 40, 1000, 700);
        {
            TestWindow first(TestWindow::UserHome{home.path()});
            QVERIFY(first.showActive());
            first.form->setGeometry(place);
            first.grid().horizontalHeader()->resizeSection(1, 420);
            first.grid().horizontalHeader()->resizeSection(7, 90);
            QTRY_COMPARE(first.form->geometry(), place);
            QVERIFY(first.form->close());
        }
        {
            TestWindow second(TestWindow::UserHome{home.path()});
            QVERIFY(second.showActive());
            QCOMPARE(second.form->geometry(), place);
            QCOMPARE(second.grid().columnWidth(0), 64);
            QCOMPARE(second.grid().columnWidth(1), 420);
            QCOMPARE(second.grid().columnWidth(7), 90);
            QCOMPARE(second.child<QWidget>("itemGrid").size(),
                     place.size() - QSize(19, 54) - QSize(0, second.form->menuBar()->height()));
        }
        QSettings(QDir(home.path()).filePath("user.ini"), QSettings::IniFormat)
            .setValue("window/geometry", QRect(-5000, -4000, 1000, 700));
        TestWindow third(TestWindow::UserHome{home.path()});
        QVERIFY(third.showActive());
        QCOMPARE(third.form->centralWidget()->size(), QSize(828, 587));
        const QPoint screenCentre = third.form->screen()->availableGeometry().center();
        QVERIFY((third.form->frameGeometry().center() - screenCentre).manhattanLength() <= 2);
        QCOMPARE(third.grid().columnWidth(1), 420);
    }

    // Ctrl+F opens the search bar: codes and names in any case, an exact code first; Enter and
    // F3 go on, Shift+Enter and Shift+F3 back, round the ends; no match says so; Esc closes the
    // bar and gives the grid the focus.
    void searchBarFindsCodesAndNames() {
        TestWindow w;
        QVERIFY(w.showActive());
        korslenta::ItemTable& t = w.table();
        const struct {
            int row;
            const char* code;
            const char* name;
        } items[] = {{1, "112", "Батон ХЛЕБНЫЙ"},
                     {2, "12", "Соль"},
                     {3, "7", "хлебцы"},
                     {4, "120", "Сыр"},
                     {14000, "14000", "Хлеб"}};
        for (const auto& item : items) {
            t.setText(0, item.row, QString::fromUtf8(item.code));
            t.setText(1, item.row, QString::fromUtf8(item.name));
        }
        w.grid().setFocus();
        QTest::keyClick(&w.grid(), Qt::Key_F, Qt::ControlModifier);
        auto& field = w.child<QLineEdit>("searchField");
        auto& status = w.child<QLabel>("searchStatus");
        QVERIFY(w.child<QWidget>("searchBar").isVisible());
        QCOMPARE(QApplication::focusWidget(), &field);

        w.type(QStringLiteral("ХЛЕБ"));
        const auto at = [&] { return QPoint(w.grid().currentCol(), w.grid().currentRow()); };
        QCOMPARE(at(), QPoint(1, 1));
        QCOMPARE(status.text(), QStringLiteral("1 из 3"));
        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            QPoint cell;
        } steps[] = {
            {Qt::Key_Return, Qt::NoModifier, {1, 3}},
            {Qt::Key_F3, Qt::NoModifier, {1, 14000}},
            {Qt::Key_F3, Qt::NoModifier, {1, 1}},
            {Qt::Key_F3, Qt::ShiftModifier, {1, 14000}},
            {Qt::Key_Return, Qt::ShiftModifier, {1, 3}},
        };
        for (const auto& step : steps) {
            QTest::keyClick(&field, step.key, step.modifiers);
            QCOMPARE(at(), step.cell);
        }
        QCOMPARE(status.text(), QStringLiteral("2 из 3"));

        field.setText(QStringLiteral("12"));
        QCOMPARE(at(), QPoint(0, 2));  // the code itself before the codes that hold it
        QCOMPARE(status.text(), QStringLiteral("1 из 3"));
        field.setText(QStringLiteral("молоко"));
        QCOMPARE(at(), QPoint(0, 2));
        QCOMPARE(status.text(), QStringLiteral("Не найдено"));
        QVERIFY(field.palette().color(QPalette::Base) != w.grid().palette().color(QPalette::Base));

        QTest::keyClick(&field, Qt::Key_Escape);
        QVERIFY(!w.child<QWidget>("searchBar").isVisible());
        QCOMPARE(QApplication::focusWidget(), &w.grid());
    }

    // Delete empties the selected cells, texts and marks, and one undo brings them all back.
    void deleteClearsTheSelectedCellsAsOneStep() {
        TestWindow w;
        QVERIFY(w.showActive());
        korslenta::ItemTable& t = w.table();
        for (int row = 1; row <= 3; ++row)
            for (int col = 0; col <= 2; ++col) t.setText(col, row, QString::number(col * 10 + row));
        t.setMarked(1, 2, true);
        w.grid().moveCurrent(0, 1);
        w.grid().selectionModel()->select(
            QItemSelection(w.grid().itemModel().index(1, 0), w.grid().itemModel().index(2, 1)),
            QItemSelectionModel::Select);
        w.grid().setFocus();
        QTest::keyClick(&w.grid(), Qt::Key_Delete);
        for (int row = 1; row <= 2; ++row)
            for (int col = 0; col <= 1; ++col) QCOMPARE(t.text(col, row), QString());
        QVERIFY(!t.marked(1, 2));
        QCOMPARE(t.text(2, 1), QStringLiteral("21"));
        QCOMPARE(t.text(0, 3), QStringLiteral("3"));

        w.action("undoAction").trigger();
        QCOMPARE(t.text(0, 1), QStringLiteral("1"));
        QCOMPARE(t.text(1, 2), QStringLiteral("12"));
        QVERIFY(t.marked(1, 2));
        QVERIFY(!w.action("undoAction").isEnabled());
    }

    // Tab and Shift+Tab out of the cell editor confirm the edit as Enter does, and move the focus.
    void tabOutOfTheEditorMarksTheCell_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Tab") << int(Qt::Key_Tab);
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab);
    }
    void tabOutOfTheEditorMarksTheCell() {
        QFETCH(int, key);
        TestWindow w;
        QVERIFY(w.showActive());
        w.grid().setFocus();
        w.grid().moveCurrent(2, 3);
        w.type(QStringLiteral("5"));
        w.press(key, QStringLiteral("\t"),
                key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(w.table().text(2, 3), QStringLiteral("5"));
        QVERIFY(w.table().marked(2, 3));
        QCOMPARE(w.table().editedCol(), -1);
        QVERIFY(QApplication::focusWidget() != &w.grid());
        // Text and mark are one edit: one undo takes both back.
        w.action("undoAction").trigger();
        QCOMPARE(w.table().text(2, 3), QString());
        QVERIFY(!w.table().marked(2, 3));
    }
};

QTEST_MAIN(HomeTest)
#include "WindowHomeTest.moc"
