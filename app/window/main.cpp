#include <QApplication>
#include <QDir>

#include "app/window/MainWindow.h"
#include "app/window/StartArguments.h"
#include "app/window/desktop/QtTranslations.h"
#include "startup/HeapReserve.h"

int main(int argc, char* argv[]) {
    korslenta::reserveHeapForTables();
    QApplication app(argc, argv);
    korslenta::installQtTranslations();
    const korslenta::StartArguments start = korslenta::readStartArguments(
        QApplication::arguments(), QDir::currentPath(), QDir::homePath());
    // The start folder is the current folder too, as for a start from a shell in it.
    if (!start.startDir.isEmpty()) QDir::setCurrent(start.startDir);
    korslenta::WindowOptions options;
    options.startDir = start.startDir;
    korslenta::MainWindow window(options);
    if (!start.problem.isEmpty()) window.ui().log(start.problem);
    window.show();
    // A file named on the command line (a file manager's "Open with") opens as "Открыть" does,
    // once the window has offered back a table a crash left (which the file would replace).
    if (!start.file.isEmpty())
        QMetaObject::invokeMethod(
            &window, [&window, file = start.file] { window.openFile(file); }, Qt::QueuedConnection);
    return app.exec();
}
