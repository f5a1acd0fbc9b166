// What the window says about the register it works on: the question before "Удалить всё", the
// labels when the address changes, the counter over undo and redo, the box of a failed command.
#include <QApplication>
#include <QtTest>

#include "register/plu/RowComparison.h"
#include "tests/support/EmulatedRegister.h"
#include "tests/window/TestWindow.h"

class RegisterTest : public QObject {
    Q_OBJECT

private slots:
    // "Нет" (the default) sends nothing; "Да" empties the register after its backup.
    void deleteAllAsksFirst() {
        qunsetenv("KORSLENTA_BACKUP_DIR");
        korslenta::testing::EmulatedRegister reg;
        reg.core.fillWithSamples(3);
        TestWindow w;
        w.address().setText(reg.address());
        w.button("connectButton").click();
        QStringList questions;
        bool yes = false;
        w.askAnswers = [&](const QString& question) {
            questions << question;
            return yes;
        };

        w.button("deleteAllButton").click();
        QCOMPARE(questions,
                 QStringList{QStringLiteral("Удалить все товары из РРО %1 (ЭМ00000001)? Перед "
                                            "удалением будет сохранена копия таблицы.")
                                 .arg(reg.address())});
        QCOMPARE(reg.requestLog().size(), 1);  // the connect's request alone
        QVERIFY(w.boxes.empty());
        QCOMPARE(korslenta::registerRecords(reg.tableText()).size(), 3);

        yes = true;
        w.button("deleteAllButton").click();
        QCOMPARE(korslenta::registerRecords(reg.tableText()).size(), 0);
        QCOMPARE(w.boxes.back().text, QStringLiteral("завершено"));
    }

    // Tab from the grid goes to "Записать", never to "Удалить всё".
    void tabFromTheGridSkipsDeleteAll() {
        TestWindow w;
        QVERIFY(w.showActive());
        w.grid().setFocus();
        QTest::keyClick(&w.grid(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), &w.button("writeButton"));
        for (int i = 0; i < 6 && QApplication::focusWidget() != &w.grid(); ++i) {
            QVERIFY(QApplication::focusWidget() != &w.button("deleteAllButton") ||
                    i > 0);  // reached only after the address, far from the grid
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
    }

    // The model and serial of one register never stand beside the address of another.
    void labelsAreClearedWhenTheAddressChanges() {
        korslenta::testing::EmulatedRegister reg;
        TestWindow w;
        w.address().setText(reg.address());
        w.button("connectButton").click();
        QCOMPARE(w.label("serialLabel").text(), QStringLiteral("ЭМ00000001"));
        QCOMPARE(w.label("modelLabel").text(), QStringLiteral("Эмулятор РРО"));

        QTest::keyClick(&w.address(), Qt::Key_End);
        QTest::keyClick(&w.address(), Qt::Key_Backspace);
        QCOMPARE(w.label("modelLabel").text(), QStringLiteral("Марка"));
        QVERIFY(w.label("serialLabel").text() != QStringLiteral("ЭМ00000001"));
    }

    // The counter counts the rows the table holds after a read, its undo and its redo, and a
    // read that failed leaves it with the rows it kept.
    void counterFollowsTheTable() {
        korslenta::testing::EmulatedRegister reg;
        reg.core.fillWithSamples(300);
        TestWindow w;
        w.address().setText(reg.address());
        w.button("readButton").click();
        QCOMPARE(w.label("counterLabel").text(), QStringLiteral("300"));
        // The label takes its caption when the window next paints.
        w.action("undoAction").trigger();
        QTRY_COMPARE(w.label("counterLabel").text(), QStringLiteral("0"));
        w.action("redoAction").trigger();
        QTRY_COMPARE(w.label("counterLabel").text(), QStringLiteral("300"));

        QString gone;  // a register that is no longer there: its port refuses
        {
            korslenta::testing::EmulatedRegister closed;
            gone = closed.address();
        }
        w.address().setText(gone);
        w.button("readButton").click();
        QCOMPARE(w.table().text(0, 300), QStringLiteral("300"));
        QCOMPARE(w.label("counterLabel").text(), QStringLiteral("300"));
        // One box: the text of a failed request, its cause under it; no "завершено".
        QCOMPARE(w.boxes.back().caption, QStringLiteral("Ошибка"));
        QCOMPARE(w.boxes.back().text, QStringLiteral("Нет связи с РРО. Проверте настройки\n"
                                                     "причина: соединение отклонено"));
        QCOMPARE(w.boxes.size(), size_t(2));  // the read's "завершено", then this one
    }
};

QTEST_MAIN(RegisterTest)
#include "WindowRegisterTest.moc"
