// The window keeps the register's table before it changes it.
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

#include "tests/support/EmulatedRegister.h"
#include "tests/window/TestWindow.h"
#include "workbook/WorkbookReader.h"

class BackupTest : public QObject {
    Q_OBJECT

private slots:
    void writeBacksUpIntoTheStartFolder() {
        qunsetenv("KORSLENTA_BACKUP_DIR");
        korslenta::testing::EmulatedRegister reg;
        reg.core.fillWithSamples(4);
        TestWindow w;
        w.address().setText(reg.address());
        w.table().setText(0, 1, QStringLiteral("2"));
        w.table().setText(1, 1, QStringLiteral("Новое"));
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
        QCOMPARE(grid.rows, 5);
        QVERIFY(grid.at(2, 1) != QStringLiteral("Новое"));
        QCOMPARE(w.boxes.back().text, QStringLiteral("завершено"));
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
        QCOMPARE(w.table().text(0, 4), QStringLiteral("4"));
        w.table().setText(2, 3, QStringLiteral("999,5"));

        w.action("writeChangesAction").trigger();
        const QString log = w.logPane().toPlainText();
        QVERIFY(log.contains(QStringLiteral("без изменений: 3")));
        QCOMPARE(log.count(QStringLiteral("загрузка 3")), 1);
        QVERIFY(log.contains(QStringLiteral("\"Price\":999.5")));
        QCOMPARE(w.boxes.back().text, QStringLiteral("завершено"));
        const QDir backups(w.dir.filePath(QStringLiteral("backups")));
        QCOMPARE(backups.entryList({QStringLiteral("*.xlsx")}, QDir::Files).size(), 1);

        w.action("writeChangesAction").trigger();
        const QString again = w.logPane().toPlainText().mid(log.size());
        QVERIFY(again.contains(QStringLiteral("без изменений: 4")));
        QVERIFY(!again.contains(QStringLiteral("загрузка")));
        QCOMPARE(w.boxes.back().text, QStringLiteral("завершено"));
        QCOMPARE(backups.entryList({QStringLiteral("*.xlsx")}, QDir::Files).size(), 1);
    }
};

QTEST_MAIN(BackupTest)
#include "WindowBackupTest.moc"
