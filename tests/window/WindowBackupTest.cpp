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
};

QTEST_MAIN(BackupTest)
#include "WindowBackupTest.moc"
