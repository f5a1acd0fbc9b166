// Register commands of the real window against a loopback register that accepts and never
// answers: the window stays alive meanwhile, Esc ends the command at once, and closing the
// window asks first.
#include <QCursor>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <string>

#include "table/TableHistory.h"
#include "tests/support/RecordingPeer.h"
#include "tests/window/TestWindow.h"

using korslenta::TableSnapshot;
using korslenta::testing::RecordingPeer;

namespace {

const RecordingPeer::Answer kNever{"", false, true};

// Runs action once condition holds, looking every 10 ms (from inside the command's event loop).
void once(std::function<bool()> condition, std::function<void()> action) {
    QTimer::singleShot(10, [condition, action] {
        if (condition())
            action();
        else
            once(condition, action);
    });
}

}  // namespace

class CommandTest : public QObject {
    Q_OBJECT

private slots:
    void escEndsAHangingReadAtOnceAndKeepsTheTable() {
        RecordingPeer peer;
        peer.setRepeatingAnswer(kNever);
        TestWindow w;
        QVERIFY(w.showActive());
        w.table().setText(0, 1, QStringLiteral("7"));
        w.table().setText(1, 1, QStringLiteral("Соль"));
        w.table().setMarked(1, 1, true);
        w.askAnswers = [](const QString&) { return true; };  // replace what the test typed
        const TableSnapshot before = TableSnapshot::of(w.table());
        w.address().setText(QString::fromStdString(peer.address()));

        bool busyInside = false;
        QElapsedTimer sinceEsc;
        once([&] { return peer.connectionCount() > 0; },
             [&] {
                 busyInside = !w.button("readButton").isEnabled() &&
                              !w.button("writeButton").isEnabled() && !w.grid().isEnabled() &&
                              QApplication::overrideCursor() &&
                              QApplication::overrideCursor()->shape() == Qt::BusyCursor &&
                              w.action("cancelAction").isEnabled();
                 sinceEsc.start();
                 QTest::keyClick(w.form.get(), Qt::Key_Escape);
             });
        w.button("readButton").click();
        const qint64 afterEsc = sinceEsc.elapsed();

        QVERIFY(busyInside);
        QVERIFY2(afterEsc < 1000, qPrintable(QString::number(afterEsc)));
        // One box, which says what happened; the log says the same.
        const QString cancelled = QStringLiteral("Команда отменена: отменено пользователем");
        QVERIFY(w.logPane().toPlainText().endsWith(cancelled));
        QCOMPARE(w.boxes.size(), size_t(1));
        QCOMPARE(w.boxes[0].text, cancelled);
        QCOMPARE(TableSnapshot::of(w.table()), before);
        QVERIFY(w.button("readButton").isEnabled());
        QVERIFY(w.grid().isEnabled());
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!w.action("cancelAction").isEnabled());
    }

    // Esc in the search bar closes the bar, and only that: the read goes on until Esc outside
    // the bar stops it.
    void escInTheSearchBarLeavesTheCommandRunning() {
        RecordingPeer peer;
        peer.setRepeatingAnswer(kNever);
        TestWindow w;
        QVERIFY(w.showActive());
        w.address().setText(QString::fromStdString(peer.address()));
        w.action("findAction").trigger();
        auto& field = w.child<QLineEdit>("searchField");
        QCOMPARE(QApplication::focusWidget(), &field);

        int cancels = 0;
        connect(&w.action("cancelAction"), &QAction::triggered, this, [&] { ++cancels; });
        bool barClosed = false;
        int cancelsInTheBar = -1;
        once([&] { return peer.connectionCount() > 0; },
             [&] {
                 QTest::keyClick(&field, Qt::Key_Escape);
                 barClosed = !w.child<QWidget>("searchBar").isVisible();
                 cancelsInTheBar = cancels;
                 QTest::keyClick(w.form.get(), Qt::Key_Escape);
             });
        w.button("readButton").click();

        QVERIFY(barClosed);
        QCOMPARE(cancelsInTheBar, 0);
        QCOMPARE(cancels, 1);
        QCOMPARE(w.boxes.size(), size_t(1));
        QCOMPARE(w.boxes[0].text, QStringLiteral("Команда отменена: отменено пользователем"));
    }

    // The second batch hangs: the closing box names the rows that went out and the batch that
    // may or may not have arrived.
    void aCancelledWriteSaysWhatWasSent() {
        qunsetenv("KORSLENTA_BACKUP_DIR");  // the backup goes into the start folder
        RecordingPeer peer;
        peer.scriptAnswers({{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n[]"},
                            {"HTTP/1.1 200 OK\r\nContent-Length: 14\r\n\r\n{\"serial\":\"A\"}"},
                            {"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\n[]", true},
                            kNever});
        TestWindow w;
        for (int row = 1; row <= 150; ++row) {
            w.table().setText(0, row, QString::number(row));
            w.table().setText(1, row, QStringLiteral("Товар"));
            for (int c = 2; c < 8; ++c) w.table().setText(c, row, QStringLiteral("1"));
        }
        w.address().setText(QString::fromStdString(peer.address()));
        once([&] { return peer.requests().size() >= 4; },
             [&] { w.action("cancelAction").trigger(); });
        w.button("writeButton").click();

        QVERIFY(!w.boxes.empty());
        QCOMPARE(w.boxes.back().caption, QStringLiteral("Корс-Лента"));
        QCOMPARE(w.boxes.back().text,
                 QStringLiteral("запись прервана пользователем: в РРО отправлены строки 1–100 из "
                                "150; пакет строк 101–150 прерван, РРО мог его принять"));
        QVERIFY(w.logPane().toPlainText().endsWith(w.boxes.back().text));
        QCOMPARE(peer.requests().size(), size_t(4));
    }

    // Only every other row differs from the register: the batches leave gaps between their
    // rows, and the box names the rows of the batch that hangs, not the next hundred.
    void aCancelledWriteOfChangesNamesTheRowsOfItsBatch() {
        qunsetenv("KORSLENTA_BACKUP_DIR");
        QString held = QStringLiteral("[");
        TestWindow w;
        for (int row = 1; row <= 300; ++row) {
            const QString code = QString::number(row);
            held += QStringLiteral(
                        "{\"Code\":%1,\"Name\":\"Товар\",\"Price\":1,\"Dep\":1,\"Grp\":1,"
                        "\"Tax\":1,\"Qty\":0,\"Flg\":0},")
                        .arg(code);
            const QStringList cells{
                code, QStringLiteral("Товар"), row % 2 ? "2" : "1", "1", "1", "1", "0", "0"};
            for (int col = 0; col < cells.size(); ++col) w.table().setText(col, row, cells[col]);
        }
        held.back() = u']';
        const std::string table = held.toStdString();
        RecordingPeer peer;
        peer.scriptAnswers({{"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(table.size()) +
                             "\r\n\r\n" + table},
                            {"HTTP/1.1 200 OK\r\nContent-Length: 14\r\n\r\n{\"serial\":\"A\"}"},
                            {"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\n[]", true},
                            kNever});
        w.address().setText(QString::fromStdString(peer.address()));
        once([&] { return peer.requests().size() >= 4; },
             [&] { w.action("cancelAction").trigger(); });
        w.action("writeChangesAction").trigger();

        QVERIFY(!w.boxes.empty());
        QCOMPARE(w.boxes.back().text,
                 QStringLiteral("запись прервана пользователем: в РРО отправлены изменения строк "
                                "1–199 из 300; пакет изменений строк 201–299 прерван, РРО мог его "
                                "принять"));
        QCOMPARE(peer.requests().size(), size_t(4));
    }

    // Esc while the backup asks for the register's serial: nothing goes out, and the box says so
    // instead of naming a batch the register "may have taken".
    void aWriteCancelledDuringItsBackupSendsNothing() {
        qunsetenv("KORSLENTA_BACKUP_DIR");
        RecordingPeer peer;
        peer.scriptAnswers({{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n[]"}, kNever});
        TestWindow w;
        w.table().setText(0, 1, QStringLiteral("1"));
        w.table().setText(1, 1, QStringLiteral("Товар"));
        for (int c = 2; c < 8; ++c) w.table().setText(c, 1, QStringLiteral("1"));
        w.address().setText(QString::fromStdString(peer.address()));
        once([&] { return peer.requests().size() >= 2; },
             [&] { w.action("cancelAction").trigger(); });
        w.button("writeButton").click();

        QVERIFY(!w.boxes.empty());
        QCOMPARE(
            w.boxes.back().text,
            QStringLiteral("Изменение РРО отменено, ничего не отправлено: отменено пользователем"));
        QCOMPARE(peer.requests().size(), size_t(2));
        QVERIFY(!QDir(w.dir.filePath(QStringLiteral("backups"))).exists());
    }

    void closingDuringACommandAsksThenCancelsAndCloses() {
        RecordingPeer peer;
        peer.setRepeatingAnswer(kNever);
        TestWindow w;
        QVERIFY(w.showActive());
        w.address().setText(QString::fromStdString(peer.address()));
        QStringList questions;
        bool answer = false;
        w.askAnswers = [&](const QString& text) {
            questions << text;
            return answer;
        };
        once([&] { return peer.connectionCount() > 0; },
             [&] {
                 QVERIFY(!w.form->close());  // "Нет": the command goes on
                 QVERIFY(w.form->isVisible());
                 answer = true;
                 w.form->close();
             });
        w.button("connectButton").click();

        QCOMPARE(questions, QStringList(2, QStringLiteral("Прервать команду и выйти?")));
        QTRY_VERIFY(!w.form->isVisible());
        QVERIFY(w.logPane().toPlainText().contains(QStringLiteral("отменено пользователем")));
        QCOMPARE(w.opened.size(), size_t(1));  // the close went its usual way
    }
};

QTEST_MAIN(CommandTest)
#include "WindowCommandTest.moc"
