// The window as a Linux desktop program: Qt's own texts in Russian, the save dialog's overwrite
// question, help pages of our own, undo of table-wide changes and the grid's editing keys, and
// the design's fonts fitting their controls.
#include <QAbstractButton>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

#include <functional>

#include "app/window/desktop/QtTranslations.h"
#include "emulator/EmulatorServer.h"
#include "table/TableHistory.h"
#include "tests/window/TestWindow.h"

using korslenta::TableSnapshot;

namespace {

// Searches the dialog's children at every depth and skips buttons without text, such as those with
// only an icon. The texts keep any & mark, so a caller that compares whole captions has to allow
// for it.
QStringList buttonTexts(QWidget* dialog) {
    QStringList texts;
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        if (!button->text().isEmpty()) texts << button->text();
    return texts;
}

// Replaces whatever the file held. The bytes are on disk when the call returns, because the QFile
// closes as it goes out of scope. A failed open marks the running test as failed but returns only
// from this helper.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace

// QtTest runs the private slots in the order they stand here. Tests that need a window build their
// own TestWindow, so table, history and opened pages start afresh. The translations and the
// clipboard are shared by the whole process, and a test that pastes therefore sets the clipboard
// itself first.
class DesktopTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the other slots. The Russian captions they compare depend on it, and if it
    // fails QtTest runs none of them.
    void initTestCase() { QVERIFY(korslenta::installQtTranslations()); }

    void qtOwnTextsAreRussian() {
        QLineEdit field;
        // The caller owns the menu that createStandardContextMenu returns, hence the unique_ptr.
        std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        QStringList items;
        // An item's text may carry its keys after a tab and an & before its access letter. Both
        // are cut, so "&Копировать\tCtrl+C" would become "Копировать".
        for (QAction* action : menu->actions())
            if (!action->isSeparator()) items << action->text().section(u'\t', 0, 0).remove(u'&');
        QVERIFY2(items.contains(QStringLiteral("Выделить всё")), qPrintable(items.join('|')));
        QVERIFY2(!items.join(' ').contains(QStringLiteral("Select")), qPrintable(items.join('|')));

        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Корс-Лента"), QStringLiteral("x"),
                        QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.button(QMessageBox::Yes)->text().remove(u'&'), QStringLiteral("Да"));
        QCOMPARE(box.button(QMessageBox::No)->text().remove(u'&'), QStringLiteral("Нет"));
    }

    // A workbook of the same name is already there: the dialog asks, in Russian, and "Нет" keeps
    // the dialog open instead of handing the name on.
    void saveDialogAsksBeforeReplacingAFile() {
        TestWindow w;
        // No name is typed in this test, so the question comes only if the dialog itself proposes
        // this name in this folder.
        writeFile(QDir(w.dir.path()).filePath("KL .xlsx"), "old");
        bool confirms = false;
        QStringList dialogButtons;
        QString question;
        whenModal<QFileDialog>([&](QFileDialog* dialog) {
            confirms = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
            dialogButtons = buttonTexts(dialog);
            // Set before accept() is called, because accept() does not return until the question
            // inside it has been answered.
            whenModal<QMessageBox>([&](QMessageBox* box) {
                question = box->text();
                box->button(QMessageBox::No)->click();
            });
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the file dialog's own version still runs, with its overwrite check.
            static_cast<QDialog*>(dialog)
                ->accept();  // the question runs inside; "Нет" keeps the dialog open
            QVERIFY(dialog->isVisible());
            // The dialog is still open after "Нет" and has to be closed for the trigger below to
            // return.
            dialog->reject();
        });
        w.action("saveWorkbookAction").trigger();
        QVERIFY(confirms);
        QVERIFY2(question.contains(QStringLiteral("KL .xlsx")) &&
                     question.contains(QStringLiteral("существует")),
                 qPrintable(question));
        QVERIFY2(dialogButtons.contains(QStringLiteral("Отмена")),
                 qPrintable(dialogButtons.join('|')));
        // The three bytes of "old" are still there, so nothing was written over them.
        QCOMPARE(QFile(QDir(w.dir.path()).filePath("KL .xlsx")).size(), 3);
        QVERIFY(w.boxes.empty());
    }

    void helpOpensOurOwnPagesWithoutAPageInTheStartFolder() {
        TestWindow w;
        w.action("connectionHelpAction").trigger();
        w.action("registerErrorsAction").trigger();
        QVERIFY(w.opened.empty());
        // Pairs each page's object name with the heading that must open its text and also be its
        // window title.
        const struct {
            const char* page;
            QString heading;
        } pages[] = {{"help:Help", QStringLiteral("Подключение к РРО")},
                     {"help:Error", QStringLiteral("Ошибки РРО")}};
        for (const auto& p : pages) {
            auto* browser = w.form->findChild<QTextBrowser*>(p.page);
            QVERIFY2(browser, p.page);
            QVERIFY(browser->isVisible());
            // The browser is found as a child of the form, yet it must be a window of its own and
            // not lie inside the form.
            QVERIFY(browser->isWindow());
            QVERIFY2(browser->toPlainText().startsWith(p.heading),
                     qPrintable(browser->toPlainText()));
            QCOMPARE(browser->windowTitle(), p.heading);
        }
        w.action("connectionHelpAction").trigger();  // raised again, not made twice
        QCOMPARE(w.form->findChildren<QTextBrowser*>().size(), 2);
    }

    // The help page names every command of the menus and every button by its caption, and the
    // keys of each, so that a command added later is not left out of it.
    void helpNamesEveryCommand() {
        TestWindow w;
        w.action("connectionHelpAction").trigger();
        const QString help = w.form->findChild<QTextBrowser*>("help:Help")->toPlainText();
        // Gathers all the gaps before failing, so that one run lists every caption the page lacks.
        QStringList missing;
        const auto expect = [&](const QString& text) {
            if (!help.contains(text)) missing << text;
        };
        // A std::function, because the lambda calls itself for submenus; a submenu's title is
        // checked on entry to that call.
        std::function<void(const QMenu&)> walk = [&](const QMenu& menu) {
            expect(menu.title().remove(u'&'));
            for (const QAction* action : menu.actions()) {
                if (action->isSeparator()) continue;
                if (action->menu()) {
                    walk(*action->menu());
                    continue;
                }
                expect(action->text().remove(u'&'));
                // QKeySequence writes the key as "Del" while the page spells it out, so "Del" is
                // looked up as "Delete".
                for (const QKeySequence& keys : action->shortcuts())
                    expect(
                        keys.toString().replace(QStringLiteral("Del"), QStringLiteral("Delete")));
            }
        };
        for (const QAction* bar : w.form->menuBar()->actions())
            if (bar->menu()) walk(*bar->menu());
        // The grid's context menu does not hang on the menu bar, so the loop above does not reach
        // it.
        walk(w.child<QMenu>("gridMenu"));
        // Buttons are listed by hand: a new one is checked only once its name is added here.
        for (const char* button : {"connectButton", "readButton", "writeButton", "deleteAllButton"})
            expect(w.button(button).text());
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(" | ")));
    }

    // QtTest runs the test below once for each row. The string picks the branch there, and "clear"
    // is the one that falls through to the last else, so a new command needs a branch of its own.
    void undoAfterEachTableWideCommand_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("read") << "read";
        QTest::newRow("import") << "import";
        QTest::newRow("paste") << "paste";
        QTest::newRow("clear") << "clear";
    }
    void undoAfterEachTableWideCommand() {
        QFETCH(QString, command);
        TestWindow w;
        w.askAnswers = [](const QString&) { return true; };  // replace what the test typed
        auto& t = w.table();
        t.setText(0, 1, "1");
        t.setText(1, 1, "Хлеб");
        // Marks are set on two cells, so that undo has to bring back marks as well as text.
        t.setMarked(1, 1, true);
        t.setText(0, 2, "2");
        t.setMarked(2, 2, true);

        if (command == "read") {
            // The lambda is called on the spot to build options whose log discards its lines.
            korslenta::emulator::RegisterCore core{[] {
                korslenta::emulator::RegisterOptions o;
                o.log = [](const std::string&) {};
                return o;
            }()};
            core.fillWithSamples(3);
            korslenta::emulator::ServerOptions options;
            // Port 0 lets the system choose a free port; server.port() gives the real one after
            // start().
            options.listen.port = 0;
            korslenta::emulator::EmulatorServer server(core, options);
            server.start();
            w.address().setText(QStringLiteral("127.0.0.1:%1").arg(server.port()));
            w.button("readButton").click();
            QCOMPARE(w.label("counterLabel").text(), QStringLiteral("3"));
        } else if (command == "import") {
            const QString csv = QDir(w.dir.path()).filePath("items.csv");
            writeFile(csv, "код;название\n7;Соль\n");
            chooseInFileDialog(csv);
            w.action("openWorkbookAction").trigger();
        } else if (command == "paste") {
            // A tab parts columns and a line break parts rows. Pasted at column 0 of row 1, this
            // puts 9 and "Молоко" into row 1 and 8 into row 2.
            QGuiApplication::clipboard()->setText("9\tМолоко\n8");
            w.grid().moveCurrent(0, 1);
            w.action("pasteAction").trigger();
        } else {
            w.action("clearAction").trigger();
        }
        // The command must have changed something, or the undo checks below would prove nothing.
        QVERIFY2(t.text(1, 1) != "Хлеб" || t.text(0, 2) != "2", qPrintable(t.text(1, 1)));
        const TableSnapshot afterCommand = TableSnapshot::of(t);

        // A name typed after the command is its own step: taken back first, never with the
        // command, and both come back.
        QVERIFY(w.showActive());
        w.grid().setFocus();
        w.grid().moveCurrent(1, 5);
        w.type(QStringLiteral("Сыр"));
        w.enter();
        QCOMPARE(t.text(1, 5), QStringLiteral("Сыр"));
        QVERIFY(t.marked(1, 5));
        w.action("undoAction").trigger();
        QCOMPARE(TableSnapshot::of(t), afterCommand);

        // The second undo takes back the command itself. No step may remain after it, so the cells
        // set directly at the start are not steps of the history.
        w.action("undoAction").trigger();
        QVERIFY(!w.action("undoAction").isEnabled());
        QVERIFY(w.action("redoAction").isEnabled());
        QCOMPARE(t.text(0, 1), QStringLiteral("1"));
        QCOMPARE(t.text(1, 1), QStringLiteral("Хлеб"));
        QCOMPARE(t.text(0, 2), QStringLiteral("2"));
        QVERIFY(t.marked(1, 1));
        QVERIFY(t.marked(2, 2));
        // Row 3 was empty before the command; a read of three items fills it, and undo has to
        // empty it again.
        QCOMPARE(t.text(0, 3), QString());
        QCOMPARE(t.text(0, 0), QStringLiteral("код"));
        // Undo must restore the contents without changing the table's dimensions or its header
        // row.
        QCOMPARE(t.rowCount(), 15000);
        QCOMPARE(t.colCount(), 8);
        QCOMPARE(t.fixedRows(), 1);

        w.action("redoAction").trigger();
        QCOMPARE(TableSnapshot::of(t), afterCommand);
        // Redo goes in the order the steps were made: the command first, then the typed name.
        w.action("redoAction").trigger();
        QCOMPARE(t.text(1, 5), QStringLiteral("Сыр"));
        QVERIFY(t.marked(1, 5));
        QVERIFY(!w.action("redoAction").isEnabled());
    }

    void undoItemsComeAfterTheDesignsItemsWithTheirKeys() {
        TestWindow w;
        QStringList items;
        // An action without keys leaves a trailing space, and a separator, which has neither text
        // nor keys, becomes a single space.
        for (QAction* action : w.child<QMenu>("editMenu").actions())
            items << action->text() + u' ' + action->shortcut().toString();
        QCOMPARE(items,
                 (QStringList{"Копировать Ctrl+C", "Вставить Ctrl+V", "Очистить ",
                              "Отменить Ctrl+Z", "Вернуть Ctrl+Y", "Очистить ячейки Del", " ",
                              "Найти… Ctrl+F", "Найти далее F3", "Найти ранее Shift+F3"}));
        QVERIFY(!w.action("undoAction").isEnabled());
        QVERIFY(!w.action("redoAction").isEnabled());
    }

    // Ctrl+C, Ctrl+V, Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z in the grid run the menu's commands;
    // twelve steps go back and forth.
    void standardKeysInTheGrid() {
        TestWindow w;
        QVERIFY(w.showActive());
        w.grid().setFocus();
        w.table().setText(0, 1, "5");
        w.grid().moveCurrent(0, 1);
        QTest::keyClick(&w.grid(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("5\r\n"));

        // Each paste overwrites the same cell and is a step of its own, so the cell runs from 101
        // to 112.
        for (int i = 1; i <= 12; ++i) {
            QGuiApplication::clipboard()->setText(QString::number(100 + i));
            QTest::keyClick(&w.grid(), Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(w.table().text(0, 1), QString::number(100 + i));
        }
        // After the first undo the cell shows 111, after the eleventh 101, and the twelfth brings
        // back the 5 from before the pastes.
        for (int i = 11; i >= 0; --i) {
            QTest::keyClick(&w.grid(), Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(w.table().text(0, 1), i == 0 ? QStringLiteral("5") : QString::number(100 + i));
        }
        // Odd steps use Ctrl+Y and even ones Ctrl+Shift+Z, so both keys must move through the same
        // history.
        for (int i = 1; i <= 12; ++i) {
            if (i % 2)
                QTest::keyClick(&w.grid(), Qt::Key_Y, Qt::ControlModifier);
            else
                QTest::keyClick(&w.grid(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            QCOMPARE(w.table().text(0, 1), QString::number(100 + i));
        }
    }

    // A short text must not leave the caption cut in the title bar ("Ко… та").
    void boxesHoldTheirCaption() {
        for (const QString& caption : {QStringLiteral("Корс-Лента"), QStringLiteral("Ошибка"),
                                       QStringLiteral("О программе")}) {
            int width = 0;
            whenModal<QMessageBox>([&](QMessageBox* box) {
                // The width is taken while the box is open, and accept() then lets the blocking
                // call below return.
                width = box->width();
                box->accept();
            });
            korslenta::modalMessageBox()(nullptr, QStringLiteral("завершено"), caption, {});
            QFont title = QApplication::font();
            title.setBold(true);
            // The caption in a title bar's bold font, beside three title bar buttons.
            QVERIFY2(width >= QFontMetrics(title).horizontalAdvance(caption) + 3 * 24,
                     qPrintable(QStringLiteral("%1: %2").arg(caption).arg(width)));
        }
    }

    // The counter at its widest and a full address with a port fit the design's rectangles.
    void designFontsFitTheirControls() {
        TestWindow w;
        QVERIFY(w.showActive());
        QCOMPARE(w.label("modelLabel").size(), QSize(32, 13));
        QCOMPARE(w.label("counterLabel").size(), QSize(11, 24));
        QCOMPARE(w.label("serialLabel").size(), QSize(62, 13));
        // 15000 is the table's full row count, so the counter needs no more than five digits.
        w.label("counterLabel").setText("15000");
        w.label("counterLabel").adjustSize();
        QVERIFY2(
            w.label("counterLabel").geometry().right() < w.button("readButton").geometry().left(),
            qPrintable(QString::number(w.label("counterLabel").geometry().right())));

        QLineEdit* address = &w.address();
        address->setText("127.0.0.1:41747");
        address->setCursorPosition(0);
        // QLineEdit keeps cursorRect() protected, so the cursor's place is asked for through the
        // input method query.
        const auto cursorX = [address] {
            return address->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        };
        const int start = cursorX();
        address->setCursorPosition(address->text().size());
        const int end = cursorX();
        // A text wider than the field would scroll as the cursor goes to its end, and the cursor
        // would travel less than the text's width. Equal distances mean the whole address is
        // visible.
        QCOMPARE(end - start, address->fontMetrics().horizontalAdvance(address->text()));
    }
};

QTEST_MAIN(DesktopTest)
#include "WindowDesktopTest.moc"
