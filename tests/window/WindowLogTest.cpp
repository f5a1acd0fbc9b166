// The log pane and the labels of the real window through a whole read of a register's table: the
// answer is kept whole in the pane, and the pane, once it can be seen, shows its end exactly as a
// plain text box laid out line by line would.
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>

#include <string>

#include "app/window/log/LogFile.h"
#include "app/window/log/LogPane.h"
#include "tests/support/LinkFixture.h"
#include "tests/window/TestWindow.h"

namespace {

// Codes counted down, so that the read has to sort them; every name differs.
std::string tableAnswer(int items) {
    std::string body = "[";
    for (int code = items; code >= 1; --code) {
        if (body.size() > 1) body += ',';
        body += "{\"Code\":" + std::to_string(code) + ",\"Name\":\"Хлеб ржаной " +
                std::to_string(code) +
                "\",\"Price\":12.5,\"Dep\":1,\"Grp\":2,\"Tax\":1,\"Qty\":0,\"Flg\":0}";
    }
    return body + "]";
}

// The pane's way of appending, done the plain way: the block laid out as it is inserted.
void appendLaidOut(QPlainTextEdit& pane, const QString& line) {
    QTextCursor cursor(pane.document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
    cursor.insertText(line);
    pane.verticalScrollBar()->setValue(pane.verticalScrollBar()->maximum());
}

}  // namespace

class LogTest : public QObject {
    Q_OBJECT

    QPlainTextEdit* focusInPane_ = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) focusInPane_ = qobject_cast<QPlainTextEdit*>(watched);
        return false;
    }

private slots:
    // A window open all day logs hundreds of whole tables: the pane keeps the newest lines
    // within its budget, whole, and the last line whatever its size (a small budget here).
    void paneKeepsTheNewestLinesWithinItsBudget() {
        korslenta::LogPane pane(nullptr, 60);
        const QString answer(20, u'x');
        for (int i = 0; i < 10; ++i) {
            pane.appendLine(QStringLiteral("ответ %1").arg(i));
            pane.appendLine(answer);
        }
        QVERIFY(pane.document()->characterCount() <= 60);
        QCOMPARE(pane.toPlainText(),
                 QStringLiteral("ответ 8\n") + answer + QStringLiteral("\nответ 9\n") + answer);

        const QString huge(100, u'y');
        pane.appendLine(huge);
        QCOMPARE(pane.toPlainText(), huge);
    }

    void readKeepsTheWholeAnswerInTheLogAndFitsTheCounter() {
        constexpr int kItems = 2500;
        const std::string body = tableAnswer(kItems);
        korslenta::testing::RecordingPeer peer;
        peer.setRepeatingAnswer({korslenta::testing::answer200(body)});
        TestWindow w;
        QVERIFY(w.showActive());
        w.address().setText(QString::fromStdString(peer.address()));

        w.button("readButton").setFocus();
        QPlainTextEdit* focusedInside = nullptr;
        w.logPane().installEventFilter(this);
        QString codeUnderTheBox;
        QString logUnderTheBox;
        w.onBox = [&] {
            codeUnderTheBox = w.table().text(0, 1);
            logUnderTheBox = w.logPane().toPlainText();
        };
        w.button("readButton").click();
        focusedInside = focusInPane_;

        QCOMPARE(w.boxes.size(), size_t(1));
        QCOMPARE(w.boxes[0].text, QStringLiteral("завершено"));
        QCOMPARE(w.boxes[0].caption, QStringLiteral("Корс-Лента"));
        QCOMPARE(codeUnderTheBox, QStringLiteral("1"));  // "завершено" over the table read
        // The box comes before the pane and the file take the answer's long line, which they
        // have, in its place, once the command is over.
        QVERIFY(logUnderTheBox.endsWith(QStringLiteral("\nответ РРО:")));
        const QString log = w.logPane().toPlainText();
        QVERIFY(log.endsWith(QStringLiteral("\nответ РРО:\n") + QString::fromStdString(body)));
        QVERIFY(log.contains(QStringLiteral("\nчтение кодов из РРО\nGet запрос /cgi/tbl/PLU\n")));

        // The disabled button did not hand the focus on to the pane (whose cursor would then
        // need the whole answer laid out), and has it back.
        QVERIFY(!focusedInside);
        QCOMPARE(QApplication::focusWidget(), &w.button("readButton"));

        QLabel* counter = &w.label("counterLabel");
        QCOMPARE(counter->text(), QString::number(kItems));
        QCOMPARE(counter->size(), counter->sizeHint());  // sized to the last caption
        QCOMPARE(w.table().text(0, 1), QStringLiteral("1"));
        QCOMPARE(w.table().text(1, kItems), QStringLiteral("Хлеб ржаной %1").arg(kItems));
    }

    // Ctrl+L opens "Журнал": the log so far, then every new line; Ctrl+F and Enter find text.
    // The pane behind the grid takes no focus.
    void logWindowFollowsTheLogAndFinds() {
        TestWindow w;
        QVERIFY(w.showActive());
        QCOMPARE(w.logPane().focusPolicy(), Qt::NoFocus);
        QTest::keyClick(w.form.get(), Qt::Key_L, Qt::ControlModifier);
        auto* window = w.form->findChild<QWidget*>(QStringLiteral("logWindow"));
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Журнал"));
        auto* view = window->findChild<QPlainTextEdit*>(QStringLiteral("logView"));
        QCOMPARE(view->toPlainText(), QStringLiteral("\nзапуск программы"));

        w.form->ui().log(QStringLiteral("Нет связи с РРО"));
        w.form->ui().log(QStringLiteral("причина: соединение отклонено"));
        QVERIFY(view->toPlainText().endsWith(
            QStringLiteral("\nНет связи с РРО\nпричина: соединение отклонено")));

        // The offscreen platform leaves the main window active; a desktop activates the new one.
        QApplication::setActiveWindow(window);
        QCOMPARE(QApplication::activeWindow(), window);
        view->setFocus();
        QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
        auto* search = window->findChild<QLineEdit*>(QStringLiteral("logSearch"));
        QCOMPARE(window->focusWidget(), search);
        search->setText(QStringLiteral("причина"));
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(view->textCursor().selectedText(), QStringLiteral("причина"));
        QCOMPARE(view->textCursor().block().text(),
                 QStringLiteral("причина: соединение отклонено"));

        QTest::keyClick(w.form.get(), Qt::Key_L, Qt::ControlModifier);  // raised, not made twice
        QCOMPARE(w.form->findChildren<QWidget*>(QStringLiteral("logWindow")).size(), 1);
    }

    // The log window shows a long answer in short blocks, so that showing its end lays out only
    // what can be seen; "Копировать всё" copies the lines as they were logged.
    void logWindowFoldsLongLinesAndCopiesThemWhole() {
        TestWindow w;
        const QString answer = QString::fromStdString(tableAnswer(300));
        QVERIFY(answer.size() > 3 * korslenta::LogPane::kFoldedLength);
        w.form->ui().log(answer);  // before the window is made
        w.action("logWindowAction").trigger();
        auto* window = w.form->findChild<QWidget*>(QStringLiteral("logWindow"));
        QVERIFY(window);
        w.form->ui().log(answer);  // while it is open
        w.form->ui().log(QStringLiteral("ответ РРО:"));
        auto& view = *window->findChild<QPlainTextEdit*>(QStringLiteral("logView"));
        // The long line, and the one after it, come a moment later, in their order.
        QTRY_VERIFY(view.toPlainText().endsWith(QStringLiteral("\nответ РРО:")));
        for (QTextBlock block = view.document()->firstBlock(); block.isValid();
             block = block.next())
            QVERIFY(block.length() <= korslenta::LogPane::kFoldedLength + 1);

        QGuiApplication::clipboard()->clear();
        for (QPushButton* button : window->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Копировать всё")) button->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), w.logPane().toPlainText());
        QVERIFY(QGuiApplication::clipboard()->text().endsWith(answer + u'\n' + answer +
                                                              QStringLiteral("\nответ РРО:")));
    }

    // Every line goes to the file too, stamped, readable by its owner alone, a request line with
    // the register's address; past the size limit the file starts anew beside the five before.
    void logFileKeepsEveryLineAndRotates() {
        QString path;
        {
            TestWindow w;
            path = w.dir.filePath(QStringLiteral("korslenta.log"));
            w.form->ui().log(QStringLiteral("ответ РРО:"));
            w.address().setText(QStringLiteral("10.0.0.7:8080"));
            w.form->ui().log(QStringLiteral("Get запрос /cgi/tbl/PLU"));
            QFile file(path);
            constexpr QFile::Permissions kOthers = QFile::ReadGroup | QFile::WriteGroup |
                                                   QFile::ExeGroup | QFile::ReadOther |
                                                   QFile::WriteOther | QFile::ExeOther;
            QCOMPARE(file.permissions() & kOthers, QFile::Permissions());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
            QCOMPARE(lines.size(), 4);  // three lines and the end of the last
            QVERIFY2(
                lines[2].endsWith(QStringLiteral(" РРО 10.0.0.7:8080: Get запрос /cgi/tbl/PLU")),
                qPrintable(lines[2]));
            QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d "
                                                       "запуск программы$"))
                         .match(lines[0])
                         .hasMatch(),
                     qPrintable(lines[0]));
            QVERIFY(lines[1].endsWith(QStringLiteral(" ответ РРО:")));
        }
        QTemporaryDir dir;
        const QString big = dir.filePath(QStringLiteral("korslenta.log"));
        korslenta::LogFile log(big);
        const QString line(1024 * 1024, u'x');
        // Four lines fill a file: 31 lines are seven rotations and three lines in the eighth file.
        for (int i = 0; i < 31; ++i) log.append(line);
        for (int n = 1; n <= 5; ++n) {
            const QFileInfo rotated(big + u'.' + QString::number(n));
            QVERIFY(rotated.exists());
            QVERIFY(rotated.size() >= korslenta::LogFile::kRotateBytes);
        }
        QVERIFY(!QFile::exists(big + QStringLiteral(".6")));
        QVERIFY(QFileInfo(big).size() < 4 * 1024 * 1024);
    }

    // A log file that cannot be written costs the window its lines there, and the first one
    // tells why.
    void unwritableLogFileSaysWhyOnce() {
        QTemporaryDir dir;
        const QString plain = dir.filePath(QStringLiteral("plain.txt"));
        QFile file(plain);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const struct {
            QString path;
            QString cause;
        } cases[] = {
            {dir.path(), QStringLiteral("это папка, а не файл (EISDIR)")},
            {plain + QStringLiteral("/korslenta.log"),
             QStringLiteral("это файл, а не папка (EEXIST)")},
        };
        for (const auto& c : cases) {
            korslenta::LogFile log(c.path);
            QCOMPARE(
                log.append(QStringLiteral("запуск программы")),
                std::optional<QString>(
                    QStringLiteral("журнал не записывается в файл %1: %2").arg(c.path, c.cause)));
            QCOMPARE(log.append(QStringLiteral("ответ РРО:")), std::optional<QString>());
        }
    }

    // The pane lies beneath the grid at the window's sizes; here it is raised above it, as any
    // pane that can be seen, next to a plain text box of the same size and font.
    void aSeenPaneShowsItsEndAsAPlainTextBoxWould() {
        TestWindow w;
        korslenta::LogPane& pane = w.logPane();
        pane.raise();
        QPlainTextEdit plain(pane.parentWidget());
        plain.setGeometry(pane.geometry().translated(0, -300));
        plain.setFont(pane.font());
        plain.setVerticalScrollBarPolicy(pane.verticalScrollBarPolicy());
        plain.setLineWrapMode(pane.lineWrapMode());
        plain.setPlainText(pane.toPlainText());
        QVERIFY(w.showActive());

        const QString longLine = QString::fromStdString(tableAnswer(300));
        const QStringList lines = {longLine, QStringLiteral("ответ РРО:"),
                                   QStringLiteral("a\r\nb\rc"), longLine};
        for (const QString& line : lines) {
            w.form->ui().log(line);
            appendLaidOut(plain, QString(line)
                                     .replace(QLatin1String("\r\n"), QLatin1String("\n"))
                                     .replace(u'\r', u'\n'));
            QTRY_COMPARE(pane.toPlainText(), plain.toPlainText());
            QVERIFY(plain.verticalScrollBar()->maximum() > 20);
            // Once painted, the pane has the same range.
            QTRY_COMPARE(pane.verticalScrollBar()->maximum(), plain.verticalScrollBar()->maximum());
            QCOMPARE(pane.verticalScrollBar()->value(), pane.verticalScrollBar()->maximum());
        }
    }
};

QTEST_MAIN(LogTest)
#include "WindowLogTest.moc"
