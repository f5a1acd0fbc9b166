// The window's "Считать" where the technician sees it: the real window on the X display it is
// given (Xvfb with a window manager), the button clicked with the mouse, the time taken when the
// closing box has been painted on the display. Each run of the window is followed by one run of
// korslenta-cli read of the same register, so that a change in the machine's speed falls on both.
//
//     window_display_bench ADDRESS CLI RUNS READS
//
// Prints one line per run ("run N window_ms W cli_ms C"), then, after READS reads in all (the
// runs included) in the same window, the resident set size in KiB ("rss_kib R") and the time from
// choosing "Журнал" to its window painted ("journal_ms J"). Exits 1 when a box was not
// "завершено".
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/window/MainWindow.h"
#include "bench/window/ProcessStatus.h"
#include "startup/HeapReserve.h"

namespace {

// Takes the time of the first paint of a window of the watched kind once it is shown, and then
// closes a box (a box waits for the user otherwise).
class PaintWatch : public QObject {
public:
    QElapsedTimer clock;
    qint64 paintedMs = -1;
    QString boxText;
    QString watchedName;  // object name of the window watched; empty: message boxes

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || paintedMs >= 0) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !widget->isWindow()) return false;
        if (watchedName.isEmpty()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box) return false;
            // Painted once this paint is done, and shown on the display once the event loop
            // turns; the box is closed from there.
            QTimer::singleShot(0, box, [this, box] {
                paintedMs = clock.elapsed();
                boxText = box->text();
                box->done(QMessageBox::Ok);
            });
            paintedMs = -2;  // taken in a moment
            return false;
        }
        if (widget->objectName() != watchedName) return false;
        QTimer::singleShot(0, widget, [this] { paintedMs = clock.elapsed(); });
        paintedMs = -2;
        return false;
    }
};

qint64 cliReadMs(const QString& cli, const QString& address) {
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(cli, {QStringLiteral("-a"), address, QStringLiteral("read")});
    process.waitForFinished(-1);
    return clock.elapsed();
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: window_display_bench ADDRESS CLI RUNS READS\n");
        return 2;
    }
    korslenta::reserveHeapForTables();
    QApplication app(argc, argv);
    const QString address = QString::fromLocal8Bit(argv[1]);
    const QString cli = QString::fromLocal8Bit(argv[2]);
    const int runs = std::atoi(argv[3]);
    const int reads = std::max(runs, std::atoi(argv[4]));

    QTemporaryDir startDir;
    korslenta::WindowOptions options;
    options.startDir = startDir.path();
    options.logFile = startDir.filePath(QStringLiteral("korslenta.log"));
    options.openUrl = [](const QUrl&) {};
    korslenta::MainWindow form(options);
    form.findChild<QLineEdit*>(QStringLiteral("addressEdit"))->setText(address);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return 2;
    QTest::qWait(200);  // the window manager has placed and framed the window

    PaintWatch watch;
    app.installEventFilter(&watch);
    auto* readButton = form.findChild<QPushButton*>(QStringLiteral("readButton"));
    int failed = 0;
    for (int read = 1; read <= reads; ++read) {
        watch.paintedMs = -1;
        watch.boxText.clear();
        watch.clock.start();
        QTest::mouseClick(readButton, Qt::LeftButton);
        if (watch.boxText != QStringLiteral("завершено")) {
            ++failed;
            std::fprintf(stderr, "read %d: %s\n", read, watch.boxText.toUtf8().constData());
        }
        if (read <= runs)
            std::printf("run %d window_ms %lld cli_ms %lld\n", read,
                        static_cast<long long>(watch.paintedMs),
                        static_cast<long long>(cliReadMs(cli, address)));
        std::fflush(stdout);
        QTest::qWait(50);  // the technician looks at the table before the next click
    }
    std::printf("rss_kib %ld\n", statusKib("VmRSS:"));

    watch.watchedName = QStringLiteral("logWindow");
    watch.paintedMs = -1;
    watch.clock.start();
    form.findChild<QAction*>(QStringLiteral("logWindowAction"))->trigger();
    while (watch.paintedMs < 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::printf("journal_ms %lld\n", static_cast<long long>(watch.paintedMs));
    return failed == 0 ? 0 : 1;
}
