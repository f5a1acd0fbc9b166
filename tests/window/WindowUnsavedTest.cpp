// The table the technician has not saved: the question before the window closes over it or a
// read replaces it, and the file that keeps it against a crash, offered to the next window.
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <functional>
#include <memory>

#include "table/SnapshotFile.h"
#include "tests/support/EmulatedRegister.h"
#include "tests/window/TestWindow.h"
#include "workbook/WorkbookReader.h"

using korslenta::SaveAnswer;
using korslenta::testing::EmulatedRegister;

namespace {

const QString kRestoreQuestion =
    QStringLiteral("Восстановить таблицу, не сохранённую при прошлом запуске?");

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Types the cells of one row from column 0 on, each confirmed with Enter (marked).
void typeRow(TestWindow& w, int row, const QStringList& cells) {
    w.grid().setFocus();
    w.grid().moveCurrent(0, row);
    for (const QString& cell : cells) {
        w.type(cell);
        w.enter();
    }
}

// An item the register takes.
void typeItem(TestWindow& w, int row, const QString& code, const QString& name) {
    typeRow(w, row, {code, name, "12.50", "1", "1", "1", "0", "0"});
}

void readFrom(TestWindow& w, EmulatedRegister& reg) {
    w.address().setText(reg.address());
    w.button("readButton").click();
    QCOMPARE(w.boxes.back().text, QStringLiteral("завершено"));
}

QStringList unsavedFiles(const QString& home) {
    return QDir(QDir(home).filePath("state")).entryList({"unsaved-*.json"}, QDir::Files);
}

}  // namespace

class UnsavedTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("KORSLENTA_BACKUP_DIR", backups_.path().toUtf8()); }

    // Whatever the user did that closing would lose asks first; what is kept elsewhere (in the
    // register, in a workbook) or was taken back does not.
    void closeAsksOnlyWhenWorkWouldBeLost_data() {
        using Steps = std::function<void(TestWindow&, EmulatedRegister&)>;
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<bool>("asks");
        QTest::newRow("nothing done") << Steps([](TestWindow&, EmulatedRegister&) {}) << false;
        QTest::newRow("a typed edit")
            << Steps([](TestWindow& w, EmulatedRegister&) { typeRow(w, 3, {"5"}); }) << true;
        QTest::newRow("a typed edit taken back") << Steps([](TestWindow& w, EmulatedRegister&) {
            typeRow(w, 3, {"5"});
            w.action("undoAction").trigger();
        }) << false;
        QTest::newRow("a paste") << Steps([](TestWindow& w, EmulatedRegister&) {
            QGuiApplication::clipboard()->setText("9\tМолоко\r\n");
            w.action("pasteAction").trigger();
        }) << true;
        QTest::newRow("a read") << Steps(readFrom) << false;
        QTest::newRow("a clear after a read") << Steps([](TestWindow& w, EmulatedRegister& reg) {
            readFrom(w, reg);
            w.action("clearAction").trigger();
        }) << true;
        QTest::newRow("an edit after a read") << Steps([](TestWindow& w, EmulatedRegister& reg) {
            readFrom(w, reg);
            typeRow(w, 2, {"77"});
        }) << true;
        QTest::newRow("an edit read over") << Steps([](TestWindow& w, EmulatedRegister& reg) {
            typeRow(w, 3, {"5"});
            w.askAnswers = [](const QString&) { return true; };
            readFrom(w, reg);
        }) << false;
        QTest::newRow("an edit written") << Steps([](TestWindow& w, EmulatedRegister& reg) {
            typeItem(w, 1, "501", "Сыр");
            w.address().setText(reg.address());
            w.button("writeButton").click();
            QCOMPARE(w.boxes.back().text, QStringLiteral("завершено"));
        }) << false;
        // The write stops at the first row without a code: what stands below it is not written.
        QTest::newRow("a row below a gap not written")
            << Steps([](TestWindow& w, EmulatedRegister& reg) {
                   typeItem(w, 1, "501", "Сыр");
                   typeItem(w, 3, "503", "Масло");
                   w.address().setText(reg.address());
                   w.button("writeButton").click();
               })
            << true;
        QTest::newRow("an edit saved") << Steps([](TestWindow& w, EmulatedRegister&) {
            typeRow(w, 3, {"5"});
            chooseInFileDialog(w.dir.filePath("saved.xlsx"));
            w.action("saveWorkbookAction").trigger();
            QVERIFY(QFile::exists(w.dir.filePath("saved.xlsx")));
        }) << false;
        QTest::newRow("an import") << Steps([](TestWindow& w, EmulatedRegister&) {
            writeFile(w.dir.filePath("items.csv"), "код;название\n7;Соль\n");
            chooseInFileDialog(w.dir.filePath("items.csv"));
            w.action("openWorkbookAction").trigger();
            QCOMPARE(w.table().text(1, 1), QStringLiteral("Соль"));
        }) << false;
    }
    void closeAsksOnlyWhenWorkWouldBeLost() {
        using Steps = std::function<void(TestWindow&, EmulatedRegister&)>;
        QFETCH(Steps, steps);
        QFETCH(bool, asks);
        EmulatedRegister reg;
        reg.core.fillWithSamples(3);
        TestWindow w;
        QVERIFY(w.showActive());
        steps(w, reg);
        w.saveAnswer = SaveAnswer::cancel;
        QCOMPARE(w.form->close(), !asks);
        QCOMPARE(int(w.saveQuestions.size()), asks ? 1 : 0);
    }

    void eachAnswerOfTheCloseQuestion_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("chosenFile");  // in the save dialog; empty: cancelled
        QTest::addColumn<bool>("closes");
        QTest::newRow("Сохранить") << int(SaveAnswer::save) << "kept.xlsx" << true;
        QTest::newRow("Сохранить, dialog cancelled") << int(SaveAnswer::save) << "" << false;
        QTest::newRow("Не сохранять") << int(SaveAnswer::discard) << "" << true;
        QTest::newRow("Отмена") << int(SaveAnswer::cancel) << "" << false;
    }
    void eachAnswerOfTheCloseQuestion() {
        QFETCH(int, answer);
        QFETCH(QString, chosenFile);
        QFETCH(bool, closes);
        TestWindow w;
        QVERIFY(w.showActive());
        typeRow(w, 3, {"5", "Сыр"});
        w.saveAnswer = SaveAnswer(answer);
        const bool saves = w.saveAnswer == SaveAnswer::save;
        if (saves && !chosenFile.isEmpty()) chooseInFileDialog(w.dir.filePath(chosenFile));
        if (saves && chosenFile.isEmpty())
            whenModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });

        QCOMPARE(w.form->close(), closes);
        QCOMPARE(w.form->isVisible(), !closes);
        QCOMPARE(w.saveQuestions,
                 QStringList{QStringLiteral("Сохранить изменения?\n\nВ таблице есть изменения, не "
                                            "сохранённые в файл и не записанные в РРО "
                                            "(изменённых ячеек: 2).")});
        if (!chosenFile.isEmpty())
            QCOMPARE(korslenta::readWorkbook(w.dir.filePath(chosenFile)).at(3, 1),
                     QStringLiteral("Сыр"));
        // The close went its usual way, or not at all.
        QCOMPARE(w.opened.size(), size_t(closes ? 1 : 0));
    }

    // "Считать" over edits asks first; "Нет" sends nothing and keeps them.
    void readOverEditsAsksFirst_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Нет") << false;
        QTest::newRow("Да") << true;
    }
    void readOverEditsAsksFirst() {
        QFETCH(bool, yes);
        EmulatedRegister reg;
        reg.core.fillWithSamples(3);
        TestWindow w;
        QVERIFY(w.showActive());
        typeRow(w, 3, {"5"});
        QStringList questions;
        w.askAnswers = [&](const QString& question) {
            questions << question;
            return yes;
        };
        w.address().setText(reg.address());
        w.button("readButton").click();

        QCOMPARE(questions, QStringList{QStringLiteral(
                                "В таблице есть изменения, не сохранённые в файл и не записанные "
                                "в РРО (изменённых ячеек: 1).\n\nСчитать таблицу из РРО вместо "
                                "них?")});
        QCOMPARE(reg.requestLog().isEmpty(), !yes);
        QCOMPARE(w.table().text(0, 3), yes ? QStringLiteral("3") : QStringLiteral("5"));
        QCOMPARE(w.table().marked(0, 3), !yes);
    }

    // Typed edits reach a file of the user's state folder; a second window leaves that file
    // alone while its window runs; once that window has ended without its close (a crash, a
    // kill), the next window offers the table back, as one step of undo.
    void aTableLeftByAWindowThatEndedIsOfferedBack() {
        QTemporaryDir home;
        auto first = std::make_unique<TestWindow>(TestWindow::UserHome{home.path()});
        QVERIFY(first->showActive());
        typeRow(*first, 3, {"5", "Сыр"});
        QTRY_COMPARE_WITH_TIMEOUT(unsavedFiles(home.path()).size(), 1, 10000);
        const QString kept = QDir(home.filePath("state")).filePath(unsavedFiles(home.path())[0]);
        // Read and written by its owner (the user running the test) alone.
        constexpr QFile::Permissions kOwner =
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
        QCOMPARE(QFile::permissions(kept) & ~kOwner, QFile::Permissions());
        QVERIFY(QFile::permissions(kept) & QFile::ReadOwner);

        {
            TestWindow second(TestWindow::UserHome{home.path()});
            QStringList asked;
            second.askAnswers = [&](const QString& question) { return asked << question, true; };
            QVERIFY(second.showActive());
            QCoreApplication::processEvents();
            QCOMPARE(asked, QStringList());
            QVERIFY(second.form->close());
        }
        QCOMPARE(unsavedFiles(home.path()).size(), 1);

        first.reset();  // no close: the file stays
        TestWindow third(TestWindow::UserHome{home.path()});
        QStringList asked;
        third.askAnswers = [&](const QString& question) { return asked << question, true; };
        QVERIFY(third.showActive());
        QTRY_COMPARE(asked.size(), 1);
        QVERIFY2(asked[0].startsWith(kRestoreQuestion + QStringLiteral("\n\nСохранена ")),
                 qPrintable(asked[0]));
        QVERIFY2(asked[0].endsWith(QStringLiteral("товаров: 1, изменённых ячеек: 2.")),
                 qPrintable(asked[0]));
        korslenta::ItemTable& t = third.table();
        QCOMPARE(t.text(1, 3), QStringLiteral("Сыр"));
        QVERIFY(t.marked(0, 3) && t.marked(1, 3));
        QTRY_COMPARE(third.label("counterLabel").text(), QStringLiteral("1"));

        third.action("undoAction").trigger();
        QCOMPARE(t.text(0, 3), QString());
        QVERIFY(!t.marked(1, 3));
        QVERIFY(!third.action("undoAction").isEnabled());
        QTRY_COMPARE(third.label("counterLabel").text(), QStringLiteral("0"));
        third.action("redoAction").trigger();
        QCOMPARE(t.text(1, 3), QStringLiteral("Сыр"));

        // The same file holds the table until the window closes, and goes with the close.
        QCOMPARE(unsavedFiles(home.path()), QStringList{QFileInfo(kept).fileName()});
        third.saveAnswer = SaveAnswer::discard;
        QVERIFY(third.form->close());
        QCOMPARE(unsavedFiles(home.path()), QStringList());
    }

    // A file not wanted goes; one that is not such a table is refused with its cause and set
    // aside, and the window starts with its own empty table.
    void aLeftFileNotWantedOrNotReadable_data() {
        korslenta::ItemTable table;
        korslenta::appendHeaders(table);
        table.setText(1, 1, QStringLiteral("Соль"));
        const QByteArray good = korslenta::snapshotFileBytes(korslenta::TableSnapshot::of(table));
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("refusal");  // empty: offered, and refused by the user
        QTest::newRow("not wanted") << good << "";
        QTest::newRow("cut short") << good.left(good.size() / 2) << "не JSON";
        QTest::newRow("another program's JSON")
            << QByteArray(R"({"Code":1,"Name":"x"})") << "не таблица, сохранённая korslenta";
        QTest::newRow("a later version")
            << QByteArray(good).replace("\"version\":1", "\"version\":2")
            << "версия 2 не поддерживается";
    }
    void aLeftFileNotWantedOrNotReadable() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, refusal);
        QTemporaryDir home;
        const QString left = QDir(home.filePath("state")).filePath("unsaved-1-1.json");
        writeFile(left, bytes);
        TestWindow w(TestWindow::UserHome{home.path()});
        QStringList asked;
        w.askAnswers = [&](const QString& question) { return asked << question, false; };
        QVERIFY(w.showActive());
        QTRY_COMPARE(int(asked.size() + w.boxes.size()), 1);

        QCOMPARE(w.table().text(1, 1), QString());
        QVERIFY(!QFile::exists(left));
        QCOMPARE(QFile::exists(left + ".damaged"), !refusal.isEmpty());
        if (refusal.isEmpty()) {
            QVERIFY(asked[0].startsWith(kRestoreQuestion));
            return;
        }
        QCOMPARE(w.boxes[0].caption, QStringLiteral("Ошибка"));
        QVERIFY2(w.boxes[0].text.startsWith(
                     QStringLiteral("Таблица, не сохранённая при прошлом запуске, не "
                                    "восстановлена: файл %1 не прочитан: ")
                         .arg(left)) &&
                     w.boxes[0].text.contains(refusal),
                 qPrintable(w.boxes[0].text));
        // Set aside: the next window says nothing about it.
        TestWindow next(TestWindow::UserHome{home.path()});
        QVERIFY(next.showActive());
        QCoreApplication::processEvents();
        QVERIFY(next.boxes.empty());
    }

    // A state folder that cannot be made: the log says the table is not kept, once.
    void aTableThatCannotBeKeptIsLogged() {
        QTemporaryDir home;
        writeFile(QDir(home.path()).filePath("state"), "a file where the folder would be");
        TestWindow w(TestWindow::UserHome{home.path()});
        QVERIFY(w.showActive());
        typeRow(w, 3, {"5"});
        const QString line = QStringLiteral(
                                 "таблица не сохраняется на случай сбоя: не удалось "
                                 "создать файл в папке %1")
                                 .arg(QDir(home.path()).filePath("state"));
        QTRY_VERIFY_WITH_TIMEOUT(w.logPane().toPlainText().contains(line), 10000);
        QCOMPARE(w.logPane().toPlainText().count(line), 1);
    }

private:
    QTemporaryDir backups_;
};

QTEST_MAIN(UnsavedTest)
#include "WindowUnsavedTest.moc"
