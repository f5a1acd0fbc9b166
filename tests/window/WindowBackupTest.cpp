// The window keeps the register's table before it changes it.
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include "safety/WritePlan.h"
#include "tests/support/EmulatedRegister.h"
#include "tests/window/TestWindow.h"
#include "workbook/WorkbookReader.h"
#include "workbook/write/WorkbookWriter.h"

// Drives the real window against an emulated register and checks what the window reports, what
// reaches the register and which backup workbooks appear. All tests but the one with the
// unreadable file put the register's address into the window first. Dialog handlers and answers
// are set before the click or trigger that needs them, because the command runs to its end inside
// that call. Cells are addressed column first, and row 0 holds the headers, so items start at row
// 1.
class BackupTest : public QObject {
    Q_OBJECT

private slots:
    void writeBacksUpIntoTheStartFolder() {
        // The backup is looked for under w.dir, so a folder inherited from the caller's
        // environment must not be in force.
        qunsetenv("KORSLENTA_BACKUP_DIR");
        korslenta::testing::EmulatedRegister reg;
        reg.core.fillWithSamples(4);
        TestWindow w;
        w.address().setText(reg.address());
        w.table().setText(0, 1, QStringLiteral("2"));
        w.table().setText(1, 1, QStringLiteral("Новое"));
        // An item has eight columns, 0 to 7; the code and the name are set above, and the rest
        // only need some value.
        for (int c = 2; c < 8; ++c) w.table().setText(c, 1, QStringLiteral("1"));

        w.button("writeButton").click();

        const QDir backups(w.dir.filePath(QStringLiteral("backups")));
        const QStringList files = backups.entryList({QStringLiteral("*.xlsx")}, QDir::Files);
        QCOMPARE(files.size(), 1);
        QVERIFY(files[0].startsWith(QStringLiteral("ЭМ00000001-")));
        QVERIFY(w.logPane().toPlainText().contains(QStringLiteral("резервная копия: ") +
                                                   backups.filePath(files[0])));
        // The workbook holds the four items the register held before the write.
        const korslenta::WorkbookGrid grid = korslenta::readWorkbook(backups.filePath(files[0]));
        // Five rows are the header and the four samples; the single new item would have given two.
        QCOMPARE(grid.rows, 5);
        QVERIFY(grid.at(2, 1) != QStringLiteral("Новое"));
        QCOMPARE(w.boxes.back().text, QStringLiteral("завершено"));
    }

    // "Проверить запись" shows the plan and sends nothing; its "Записать" writes.
    void planBeforeTheWrite() {
        korslenta::testing::EmulatedRegister reg;
        reg.core.fillWithSamples(2);
        TestWindow w;
        w.address().setText(reg.address());
        // value(0) gives an empty list when the register holds no record, so the size check below
        // fails instead of an index running out of range.
        const QStringList held = korslenta::registerRecords(reg.tableText()).value(0);
        QCOMPARE(held.size(), 8);
        // Row 1 repeats the first held record except for its name, so the plan must call it
        // changed.
        w.table().setText(0, 1, held[0]);
        w.table().setText(1, 1, QStringLiteral("Другое имя"));
        for (int c = 2; c < 8; ++c) w.table().setText(c, 1, held[c]);
        // The samples have no code 999, so this row is new. The second sample has no row here and
        // counts as held only by the register.
        w.table().setText(0, 2, QStringLiteral("999"));
        w.table().setText(1, 2, QStringLiteral("Новый"));
        for (int c = 2; c < 8; ++c) w.table().setText(c, 2, QStringLiteral("1"));

        // The first pass closes the dialog with reject, the second with accept. Both must show the
        // same plan, since the first pass may not have changed the register.
        for (const bool write : {false, true}) {
            QString totals;
            QStringList kinds;
            whenModal<QDialog>([&](QDialog* dialog) {
                QCOMPARE(dialog->windowTitle(), QStringLiteral("Проверить запись"));
                totals = dialog->findChild<QLabel*>(QStringLiteral("planTotals"))->text();
                auto* items = dialog->findChild<QTreeWidget*>(QStringLiteral("planItems"));
                // Joins code, kind and detail with spaces, so each row of the plan can be compared
                // as one string.
                for (int i = 0; i < items->topLevelItemCount(); ++i)
                    kinds << items->topLevelItem(i)->text(1) + u' ' +
                                 items->topLevelItem(i)->text(2) + u' ' +
                                 items->topLevelItem(i)->text(3);
                write ? dialog->accept() : dialog->reject();
            });
            w.action("checkWriteAction").trigger();
            QVERIFY2(totals.contains(QStringLiteral("новых 1, изменится 1, без изменений 0; "
                                                    "только в РРО 1")),
                     qPrintable(totals));
            QCOMPARE(kinds.size(), 3);
            QCOMPARE(kinds[0], held[0] + QStringLiteral(" изменится название: ") + held[1] +
                                   QStringLiteral(" → Другое имя"));
            // A new item has no detail, which leaves the trailing space.
            QCOMPARE(kinds[1], QStringLiteral("999 новый "));
            // The count runs over both passes: it must still be 0 after the rejected plan, and the
            // two requests come from the accepted one.
            QCOMPARE(reg.count(QStringLiteral("POST")), write ? 2 : 0);
        }
        QVERIFY(reg.tableText().contains(QStringLiteral("Другое имя")));
    }

    // A backup workbook goes back onto the register after a question naming both.
    void restoreFromABackup() {
        qunsetenv("KORSLENTA_BACKUP_DIR");
        korslenta::testing::EmulatedRegister reg;
        reg.core.fillWithSamples(4);
        TestWindow w;
        w.address().setText(reg.address());
        korslenta::ItemTable saved;
        korslenta::appendHeaders(saved);
        for (int row = 1; row <= 2; ++row) {
            // Codes 701 and 702 tell the restored items from the register's samples.
            saved.setText(0, row, QString::number(700 + row));
            saved.setText(1, row, QStringLiteral("Из копии %1").arg(row));
            for (int c = 2; c < 8; ++c) saved.setText(c, row, QStringLiteral("1"));
        }
        const QString file = w.dir.filePath(QStringLiteral("копия.xlsx"));
        QVERIFY(korslenta::saveGridToWorkbook(saved, QStringLiteral("ЗН"), file));
        w.table().setText(0, 1, QStringLiteral("5"));  // the window's own table stays
        QStringList questions;
        // Answers yes and keeps the text, so that the number of questions and their wording can be
        // checked afterwards.
        w.askAnswers = [&](const QString& question) {
            questions << question;
            return true;
        };

        chooseInFileDialog(file);
        w.action("restoreAction").trigger();

        QCOMPARE(questions.size(), 1);
        QVERIFY2(questions[0].contains(reg.address()) &&
                     questions[0].contains(QStringLiteral("«копия.xlsx»")),
                 qPrintable(questions[0]));
        // One box closes the restore: its summary, no "завершено" of its steps before it.
        QCOMPARE(w.boxes.size(), size_t(1));
        // Only the start is compared; the total after "из" is left open.
        QVERIFY2(w.boxes.back().text.startsWith(QStringLiteral("восстановлено товаров: 2 из ")),
                 qPrintable(w.boxes.back().text));
        const QString table = reg.tableText();
        QVERIFY(table.contains(QStringLiteral("Из копии 1")) &&
                table.contains(QStringLiteral("Из копии 2")));
        // The restore replaces the table instead of adding to it: four samples and two restored
        // items would make six.
        QCOMPARE(korslenta::registerRecords(table).size(), 2);
        QCOMPARE(w.table().text(0, 1), QStringLiteral("5"));
        const QDir backups(w.dir.filePath(QStringLiteral("backups")));
        // The restore itself backs up what it is about to replace. The chosen file lies one folder
        // higher and is not counted.
        QCOMPARE(backups.entryList({QStringLiteral("*.xlsx")}, QDir::Files).size(), 1);
    }

    // A backup that cannot be read stops the restore before its question, with the cause.
    void restoreOfAnUnreadableFileAsksNothing() {
        TestWindow w;
        const QString file = w.dir.filePath(QStringLiteral("пустая.xlsx"));
        // Opening for writing creates the file with no bytes in it, and the temporary QFile closes
        // it at the end of the statement.
        QVERIFY(QFile(file).open(QIODevice::WriteOnly));
        bool asked = false;
        // The assignment is also the answer, so a question would be noted and agreed to.
        w.askAnswers = [&](const QString&) { return asked = true; };

        chooseInFileDialog(file);
        w.action("restoreAction").trigger();

        QVERIFY(!asked);
        QCOMPARE(w.boxes.size(), size_t(1));
        QCOMPARE(w.boxes[0].text, QStringLiteral("Файл не прочитан: файл пуст"));
        QCOMPARE(w.boxes[0].caption, QStringLiteral("Ошибка"));
    }

    // A table the register holds as it is: "Записать" is off and says why; the checkbox hides
    // every row that would stay as it is.
    void planWithNothingToWrite() {
        korslenta::testing::EmulatedRegister reg;
        reg.core.fillWithSamples(2);
        TestWindow w;
        w.address().setText(reg.address());
        w.button("readButton").click();
        // Without its code the row drops out of the plan, and the second item counts as held only
        // by the register.
        w.table().setText(0, 2, QString());  // the register's second item stays, unnamed here
        // These starting values are the opposite of what is expected, so the checks below fail if
        // the dialog never opens.
        bool writeEnabled = true;
        QString reason;
        int shown = -1;
        int shownOnlyChanges = -1;
        whenModal<QDialog>([&](QDialog* dialog) {
            auto* write = dialog->findChild<QPushButton*>(QStringLiteral("planWrite"));
            writeEnabled = write->isEnabled();
            auto* why = dialog->findChild<QLabel*>(QStringLiteral("planNothingToWrite"));
            // isVisibleTo asks whether the label would show along with its dialog; a hidden label
            // leaves the reason empty, and the comparison below fails.
            reason = why->isVisibleTo(dialog) ? why->text() : QString();
            auto* items = dialog->findChild<QTreeWidget*>(QStringLiteral("planItems"));
            const auto visibleRows = [items] {
                int n = 0;
                for (int i = 0; i < items->topLevelItemCount(); ++i)
                    n += items->topLevelItem(i)->isHidden() ? 0 : 1;
                return n;
            };
            shown = visibleRows();
            dialog->findChild<QCheckBox*>(QStringLiteral("planChangesOnly"))->setChecked(true);
            // Counted again in the same dialog, so the difference from the first count comes from
            // the checkbox alone.
            shownOnlyChanges = visibleRows();
            dialog->reject();
        });
        w.action("checkWriteAction").trigger();
        QVERIFY(!writeEnabled);
        QCOMPARE(reason, QStringLiteral("Записать нечего: РРО уже хранит каждый товар таблицы."));
        QCOMPARE(shown, 2);  // one row unchanged, one code only the register holds
        QCOMPARE(shownOnlyChanges, 0);
    }

    // "Записать изменения" sends only what the register does not hold as it is; with nothing
    // left to change it sends nothing and takes no backup.
    void writeChangesSendsOnlyWhatDiffers() {
        qunsetenv("KORSLENTA_BACKUP_DIR");
        korslenta::testing::EmulatedRegister reg;
        reg.core.fillWithSamples(4);
        TestWindow w;
        w.address().setText(reg.address());
        w.button("readButton").click();
        // Shows that the read filled rows 1 to 4. The counts below rest on this: four items, one
        // edited, three unchanged.
        QCOMPARE(w.table().text(0, 4), QStringLiteral("4"));
        // Column 2 is the price, typed with a decimal comma; the request must carry it as the JSON
        // number 999.5.
        w.table().setText(2, 3, QStringLiteral("999,5"));

        w.action("writeChangesAction").trigger();
        const QString log = w.logPane().toPlainText();
        QVERIFY(log.contains(QStringLiteral("без изменений: 3")));
        QCOMPARE(log.count(QStringLiteral("загрузка 3")), 1);
        QVERIFY(log.contains(QStringLiteral("\"Price\":999.5")));
        QCOMPARE(w.boxes.back().text, QStringLiteral("отправлено: 1, без изменений: 3"));
        const QDir backups(w.dir.filePath(QStringLiteral("backups")));
        QCOMPARE(backups.entryList({QStringLiteral("*.xlsx")}, QDir::Files).size(), 1);

        // The register now holds 999.5 as well, so all four rows match and nothing is left to
        // send.
        w.action("writeChangesAction").trigger();
        // The log's earlier length cuts off the first run, whose "загрузка 3" would otherwise
        // spoil the check that nothing was loaded.
        const QString again = w.logPane().toPlainText().mid(log.size());
        QVERIFY(again.contains(QStringLiteral("без изменений: 4")));
        QVERIFY(!again.contains(QStringLiteral("загрузка")));
        QCOMPARE(w.boxes.back().text,
                 QStringLiteral("ничего не отправлено: РРО уже хранит каждый товар"));
        // Still the one workbook from the first run.
        QCOMPARE(backups.entryList({QStringLiteral("*.xlsx")}, QDir::Files).size(), 1);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included here as
// well.
QTEST_MAIN(BackupTest)
#include "WindowBackupTest.moc"
