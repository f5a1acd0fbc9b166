// The log pane and the labels of the real window through a whole read of a register's table: the
// answer is kept whole in the pane, and the pane, once it can be seen, shows its end exactly as a
// plain text box laid out line by line would.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>

#include <string>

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
        w.button("readButton").click();
        focusedInside = focusInPane_;

        QCOMPARE(w.boxes.size(), size_t(1));
        QCOMPARE(w.boxes[0].text, QStringLiteral("завершено"));
        QCOMPARE(w.boxes[0].caption, QStringLiteral("Корс-Лента"));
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
            QCOMPARE(pane.toPlainText(), plain.toPlainText());
            QVERIFY(plain.verticalScrollBar()->maximum() > 20);
            // Once painted, the pane has the same range.
            QTRY_COMPARE(pane.verticalScrollBar()->maximum(), plain.verticalScrollBar()->maximum());
            QCOMPARE(pane.verticalScrollBar()->value(), pane.verticalScrollBar()->maximum());
        }
    }
};

QTEST_MAIN(LogTest)
#include "WindowLogTest.moc"
