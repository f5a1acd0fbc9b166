#include <QApplication>

#include "app/window/MainWindow.h"
#include "app/window/desktop/QtTranslations.h"
#include "startup/HeapReserve.h"

int main(int argc, char* argv[]) {
    korslenta::reserveHeapForTables();
    QApplication app(argc, argv);
    korslenta::installQtTranslations();
    korslenta::MainWindow window;
    window.show();
    // A file named on the command line (a file manager's "Open with") opens as "Открыть" does,
    // once the window has offered back a table a crash left (which the file would replace).
    if (const QStringList args = QApplication::arguments(); args.size() > 1)
        QMetaObject::invokeMethod(
            &window, [&window, file = args[1]] { window.openFile(file); }, Qt::QueuedConnection);
    return app.exec();
}
