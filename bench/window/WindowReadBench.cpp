// The window's "Считать" timed through the window's own code path: the real main window with all
// its widgets on Qt's offscreen platform, the button clicked, the time taken when the closing box
// would appear. The box is recorded instead of shown, so nothing waits for a user; before the time
// is taken the events the read left pending (layout, repaints of the shown window) are processed,
// as a modal box's own event loop would process them while it opens.
//
//     window_read_bench ADDRESS [--no-show]
//
// Prints one line: the milliseconds from the click to the box, the resident set size after the
// read and its peak, in KiB, and the box's text. Exits 1 when the box is not "завершено".
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include "app/window/MainWindow.h"
#include "startup/HeapReserve.h"

namespace {

// A line of /proc/self/status ("VmRSS:", "VmHWM:") in KiB; 0 where there is none.
long statusKib(const QByteArray& key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ')[0].toLong();
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_read_bench ADDRESS [--no-show]\n");
        return 2;
    }
    korslenta::reserveHeapForTables();  // as the window program does before anything else
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString address = QString::fromLocal8Bit(argv[1]);
    const bool show = !(argc > 2 && QByteArray(argv[2]) == "--no-show");

    QTemporaryDir startDir;  // prog.ini of the run goes here, not into the caller's directory
    QElapsedTimer clock;
    qint64 boxMs = -1;
    QString boxText;
    korslenta::WindowOptions options;
    options.startDir = startDir.path();
    options.openUrl = [](const QUrl&) {};
    options.messageBox = [&](QWidget*, const QString& text, const QString&, const QString&) {
        if (boxMs >= 0) return;
        QApplication::processEvents();
        boxMs = clock.elapsed();
        boxText = text;
    };

    korslenta::MainWindow form(options);
    form.findChild<QLineEdit*>(QStringLiteral("addressEdit"))->setText(address);
    if (show) {
        form.show();
        if (!QTest::qWaitForWindowExposed(&form)) return 2;
    }
    QApplication::processEvents();

    clock.start();
    form.findChild<QPushButton*>(QStringLiteral("readButton"))->click();

    const long rss = statusKib("VmRSS:");
    const long peak = statusKib("VmHWM:");
    std::printf("%lld %ld %ld %s\n", static_cast<long long>(boxMs), rss, peak,
                boxText.toUtf8().constData());
    return boxText == QStringLiteral("завершено") ? 0 : 1;
}
