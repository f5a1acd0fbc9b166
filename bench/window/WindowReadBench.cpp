// The window's "Считать" timed through the window's own code path: the real main window with all
// its widgets on Qt's offscreen platform, the button clicked, the time taken when the closing box
// would appear. The box is recorded instead of shown, so nothing waits for a user; before the time
// is taken the events the read left pending (layout, repaints of the shown window) are processed,
// as a modal box's own event loop would process them while it opens.
//
//     window_read_bench ADDRESS [--no-show]
//     window_read_bench ADDRESS --soak READS WRITES
//
// Prints one line: the milliseconds from the click to the box, the resident set size after the
// read and its peak, in KiB, and the box's text. Exits 1 when the box is not "завершено".
//
// With --soak the same window stays open for READS clicks of "Считать" and WRITES clicks of
// "Записать" (each writing back the table just read, with the window's backup before it), the
// writes spread evenly among the reads, as a window left open all day would see them. Prints the
// resident set size in KiB before the first click, after the first tenth of the clicks and after
// the last, then the peak, the number of commands, how many did not end in "завершено" and the
// seconds taken. Exits 1 when any did not.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/window/MainWindow.h"
#include "bench/window/ProcessStatus.h"
#include "startup/HeapReserve.h"

namespace {

// READS reads and WRITES writes in one window, the writes spread among the reads.
int soak(korslenta::MainWindow& form, int reads, int writes, QString& boxText) {
    auto* readButton = form.findChild<QPushButton*>(QStringLiteral("readButton"));
    auto* writeButton = form.findChild<QPushButton*>(QStringLiteral("writeButton"));
    const int total = reads + writes;
    const int tenth = std::max(1, total / 10);
    QElapsedTimer clock;
    clock.start();
    const long start = statusKib("VmRSS:");
    long afterTenth = start;
    int failed = 0;
    int writesDone = 0;
    for (int done = 1; done <= total; ++done) {
        // The write goes after the read whose share of the writes it is, never before a read.
        const int readsDone = done - writesDone - 1;
        const bool write = writesDone < writes && readsDone > 0 &&
                           std::int64_t(readsDone) * writes >= std::int64_t(writesDone + 1) * reads;
        boxText.clear();
        (write ? writeButton : readButton)->click();
        if (write) ++writesDone;
        if (boxText != QStringLiteral("завершено")) {
            ++failed;
            std::fprintf(stderr, "%s %d: %s\n", write ? "write" : "read", done,
                         boxText.toUtf8().constData());
        }
        if (done == tenth) afterTenth = statusKib("VmRSS:");
    }
    std::printf(
        "rss_kib start %ld after_tenth %ld end %ld peak %ld commands %d reads %d writes %d "
        "failed %d seconds %.1f\n",
        start, afterTenth, statusKib("VmRSS:"), statusKib("VmHWM:"), total, total - writesDone,
        writesDone, failed, clock.elapsed() / 1000.0);
    return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: window_read_bench ADDRESS [--no-show | --soak READS WRITES]\n");
        return 2;
    }
    korslenta::reserveHeapForTables();  // as the window program does before anything else
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString address = QString::fromLocal8Bit(argv[1]);
    const bool show = !(argc > 2 && QByteArray(argv[2]) == "--no-show");
    const bool soaking = argc > 4 && QByteArray(argv[2]) == "--soak";

    QTemporaryDir startDir;  // prog.ini of the run goes here, not into the caller's directory
    QElapsedTimer clock;
    qint64 boxMs = -1;
    QString boxText;
    korslenta::WindowOptions options;
    options.startDir = startDir.path();
    options.openUrl = [](const QUrl&) {};
    options.messageBox = [&](QWidget*, const QString& text, const QString&, const QString&) {
        if (soaking) {
            if (boxText.isEmpty()) boxText = text;
            return;
        }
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
    if (soaking) return soak(form, std::atoi(argv[3]), std::atoi(argv[4]), boxText);

    clock.start();
    form.findChild<QPushButton*>(QStringLiteral("readButton"))->click();

    const long rss = statusKib("VmRSS:");
    const long peak = statusKib("VmHWM:");
    std::printf("%lld %ld %ld %s\n", static_cast<long long>(boxMs), rss, peak,
                boxText.toUtf8().constData());
    return boxText == QStringLiteral("завершено") ? 0 : 1;
}
