// Start-up, close, help commands and the command wrapper of the real main window.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <stdexcept>

#include "core/Settings.h"
#include "tests/window/TestWindow.h"

class FormTest : public QObject {
    Q_OBJECT

private slots:
    void firstRunWithoutSettingsFile() {
        TestWindow w;
        QCOMPARE(w.form->windowTitle(), QStringLiteral("Программирование РРО  КОРС-ЛЕНТА v1.0"));
        QVERIFY(w.showActive());
        QCOMPARE(w.form->centralWidget()->size(), QSize(828, 587));
        QCOMPARE(w.form->edt1->text(), QStringLiteral("192.168.0.2"));
        QCOMPARE(w.form->RichEdit1->toPlainText(), QStringLiteral("\nзапуск программы"));
        QCOMPARE(w.form->StringGrid1->columnWidth(1), 300);
        QCOMPARE(w.form->StringGrid1->columnWidth(4), 46);

        QVERIFY(w.form->close());
        QVERIFY(QFile::exists(QDir(w.dir.path()).filePath("prog.ini")));
        QCOMPARE(korslenta::readAddress(w.dir.path()), QStringLiteral("192.168.0.2"));
        QCOMPARE(w.opened.size(), size_t(1));
        QCOMPARE(w.opened[0].scheme(), QStringLiteral("http"));
    }

    void emptyAddressIsKeptEmpty() {
        QTemporaryDir dir;
        {
            TestWindow first(dir.path());
            first.form->edt1->clear();
            QVERIFY(first.form->close());
        }
        TestWindow second(dir.path());
        QCOMPARE(second.form->edt1->text(), QString());
    }

    void unwritableSettingsAreReportedAndTheWindowCloses() {
        QTemporaryDir dir;
        TestWindow w(QDir(dir.path()).filePath("gone"));
        QVERIFY(w.form->close());
        QCOMPARE(w.boxes.size(), size_t(1));
        QVERIFY(w.boxes[0].text.startsWith(QStringLiteral("Unable to write to")));
        QCOMPARE(w.boxes[0].caption, QStringLiteral("Ошибка"));
        QCOMPARE(w.opened.size(), size_t(1));  // the developer page all the same
    }

    void helpPagesComeFromTheStartDirectory() {
        TestWindow w;
        for (const char* page : {"Help.mht", "Error.mht"}) {
            QFile file(QDir(w.dir.path()).filePath(page));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString elsewhere = QDir::tempPath();
        const QString before = QDir::currentPath();
        QDir::setCurrent(elsewhere);  // as a file dialog in another folder would have done
        w.form->N17->trigger();
        w.form->N18->trigger();
        QDir::setCurrent(before);
        QCOMPARE(w.opened.size(), size_t(2));
        QCOMPARE(w.opened[0], QUrl::fromLocalFile(QDir(w.dir.path()).filePath("Help.mht")));
        QCOMPARE(w.opened[1], QUrl::fromLocalFile(QDir(w.dir.path()).filePath("Error.mht")));

        w.form->N20->trigger();
        QCOMPARE(w.boxes.back().caption, QStringLiteral("О программе"));
        QVERIFY(w.boxes.back().text.contains(QStringLiteral("КОРС-ЛЕНТА v1.0")));
        QVERIFY(w.boxes.back().text.contains(u'@'));
    }

    void failuresOfCommandsReachTheErrorBox() {
        TestWindow w;
        bool enabledInside = true;
        bool nestedRan = false;
        w.form->runCommand([&] {
            enabledInside = w.form->считать->isEnabled() || w.form->N2->menuAction()->isEnabled();
            w.form->runCommand([&] { nestedRan = true; });  // no second command inside the first
            throw std::runtime_error("сбой при записи");
        });
        QVERIFY(!enabledInside);
        QVERIFY(!nestedRan);
        QCOMPARE(w.boxes.size(), size_t(1));
        QCOMPARE(w.boxes[0].text, QStringLiteral("сбой при записи"));
        QCOMPARE(w.boxes[0].caption, QStringLiteral("Ошибка"));
        QVERIFY(w.form->считать->isEnabled());

        // A real command whose failure is not caught by the command itself: the address list
        // request of the PC registration, to a loopback port where nothing listens.
        w.form->edt1->setText(QStringLiteral("127.0.0.1:1"));
        w.form->N15->trigger();
        QVERIFY(w.boxes.size() >= 2);
        QCOMPARE(w.boxes.back().caption, QStringLiteral("Ошибка"));
        QVERIFY(w.form->N13->menuAction()->isEnabled());

        w.form->N9->trigger();  // the program goes on
        QCOMPARE(w.boxes.back().caption, QStringLiteral("Ошибка"));
    }
};

QTEST_MAIN(FormTest)
#include "WindowFormTest.moc"
