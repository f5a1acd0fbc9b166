// Start-up, close, help commands and the command wrapper of the real main window.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <stdexcept>

#include "app/window/StartArguments.h"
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
        QCOMPARE(w.address().text(), QStringLiteral("192.168.0.2"));
        QCOMPARE(w.logPane().toPlainText(), QStringLiteral("\nзапуск программы"));
        QCOMPARE(w.grid().columnWidth(1), 300);
        QCOMPARE(w.grid().columnWidth(4), 46);

        // The checks below need the close first: they look for its results, the settings file and
        // one opened http page.
        QVERIFY(w.form->close());
        QVERIFY(QFile::exists(QDir(w.dir.path()).filePath("prog.ini")));
        QCOMPARE(korslenta::readAddress(w.dir.path()), QStringLiteral("192.168.0.2"));
        QCOMPARE(w.opened.size(), size_t(1));
        QCOMPARE(w.opened[0].scheme(), QStringLiteral("http"));
    }

    void emptyAddressIsKeptEmpty() {
        QTemporaryDir dir;
        {
            // The inner scope destroys the first window before the second is built on the same
            // folder. A saved empty address must stay distinct from a missing file, which gives
            // 192.168.0.2.
            TestWindow first(dir.path());
            first.address().clear();
            QVERIFY(first.form->close());
        }
        TestWindow second(dir.path());
        QCOMPARE(second.address().text(), QString());
    }

    void unwritableSettingsAreReportedAndTheWindowCloses() {
        QTemporaryDir dir;
        TestWindow w(QDir(dir.path()).filePath("gone"));
        QVERIFY(w.form->close());
        QCOMPARE(w.boxes.size(), size_t(1));
        QVERIFY(w.boxes[0].text.startsWith(QStringLiteral("Не удалось сохранить prog.ini: ")));
        QCOMPARE(w.boxes[0].caption, QStringLiteral("Ошибка"));
        QCOMPARE(w.opened.size(), size_t(1));  // the developer page all the same
    }

    // The menu entry's --desktop works in ~/korslenta, made when missing; from a shell the
    // current folder stays the start folder. A file is named relative to where it was started.
    void startFolderOfTheMenuEntryAndOfAShell() {
        QTemporaryDir home;
        QTemporaryDir here;
        const QString desktop = QDir(home.path()).filePath("korslenta");
        const QString file = QDir(here.path()).filePath("items.xlsx");
        const struct {
            QStringList arguments;
            QString startDir;
            QString file;
        } cases[] = {
            {{"korslenta"}, {}, {}},
            {{"korslenta", "items.xlsx"}, {}, file},
            {{"korslenta", "--desktop"}, desktop, {}},
            {{"korslenta", "--desktop", "items.xlsx"}, desktop, file},
            {{"korslenta", "--desktop", "/srv/price.ods"}, desktop, "/srv/price.ods"},
        };
        for (const auto& c : cases) {
            const korslenta::StartArguments start =
                korslenta::readStartArguments(c.arguments, here.path(), home.path());
            const QByteArray label = c.arguments.join(u' ').toUtf8();
            QVERIFY2(start.startDir == c.startDir, label);
            QVERIFY2(start.file == c.file, label);
            QVERIFY2(start.problem.isEmpty(), label);
        }
        QVERIFY(QFileInfo(desktop).isDir());

        // A file where the folder should be: the window stays where it was started, and says so.
        QTemporaryDir blocked;
        QFile inTheWay(QDir(blocked.path()).filePath("korslenta"));
        QVERIFY(inTheWay.open(QIODevice::WriteOnly));
        inTheWay.close();
        const korslenta::StartArguments start =
            korslenta::readStartArguments({"korslenta", "--desktop"}, here.path(), blocked.path());
        QCOMPARE(start.startDir, QString());
        QCOMPARE(start.problem,
                 QStringLiteral("папка %1 недоступна (это файл, а не папка): prog.ini и "
                                "резервные копии — в %2")
                     .arg(inTheWay.fileName(), here.path()));
    }

    void helpPagesComeFromTheStartDirectory() {
        TestWindow w;
        // Empty files are enough, as the test compares the URLs and not the page contents.
        for (const char* page : {"Help.mht", "Error.mht"}) {
            QFile file(QDir(w.dir.path()).filePath(page));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString elsewhere = QDir::tempPath();
        const QString before = QDir::currentPath();
        QDir::setCurrent(elsewhere);  // as a file dialog in another folder would have done
        w.action("connectionHelpAction").trigger();
        w.action("registerErrorsAction").trigger();
        // Restored before the checks, because a failing QCOMPARE returns at once and would leave
        // later tests in the wrong folder.
        QDir::setCurrent(before);
        QCOMPARE(w.opened.size(), size_t(2));
        QCOMPARE(w.opened[0], QUrl::fromLocalFile(QDir(w.dir.path()).filePath("Help.mht")));
        QCOMPARE(w.opened[1], QUrl::fromLocalFile(QDir(w.dir.path()).filePath("Error.mht")));

        w.action("aboutAction").trigger();
        QCOMPARE(w.boxes.back().caption, QStringLiteral("О программе"));
        QVERIFY(w.boxes.back().text.contains(QStringLiteral("КОРС-ЛЕНТА v1.0")));
        QVERIFY(w.boxes.back().text.contains(u'@'));
    }

    void failuresOfCommandsReachTheErrorBox() {
        TestWindow w;
        // Starts as true so that the test also fails if the command body never runs.
        bool enabledInside = true;
        bool nestedRan = false;
        w.form->runCommand([&] {
            enabledInside = w.button("readButton").isEnabled() ||
                            w.child<QMenu>("fileMenu").menuAction()->isEnabled();
            w.form->runCommand([&] { nestedRan = true; });  // no second command inside the first
            throw std::runtime_error("сбой при записи");
        });
        // Checked out here because QVERIFY inside the lambda would leave just the lambda, not the
        // test.
        QVERIFY(!enabledInside);
        QVERIFY(!nestedRan);
        QCOMPARE(w.boxes.size(), size_t(1));
        QCOMPARE(w.boxes[0].text, QStringLiteral("сбой при записи"));
        QCOMPARE(w.boxes[0].caption, QStringLiteral("Ошибка"));
        QVERIFY(w.button("readButton").isEnabled());

        // A real command whose failure is not caught by the command itself: the address list
        // request of the PC registration, to a loopback port where nothing listens.
        w.address().setText(QStringLiteral("127.0.0.1:1"));
        w.action("registerPcAction").trigger();
        // The box from the thrown exception is still in the list, so this failure must add at
        // least one more.
        QVERIFY(w.boxes.size() >= 2);
        QCOMPARE(w.boxes.back().caption, QStringLiteral("Ошибка"));
        QVERIFY(w.child<QMenu>("settingsMenu").menuAction()->isEnabled());

        w.action("clearAction").trigger();  // the program goes on
        QCOMPARE(w.boxes.back().caption, QStringLiteral("Ошибка"));
    }
};

QTEST_MAIN(FormTest)
#include "WindowFormTest.moc"
