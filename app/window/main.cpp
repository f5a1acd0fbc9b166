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
    // A file named on the command line (a file manager's "Open with") opens as "Открыть" does.
    if (const QStringList args = QApplication::arguments(); args.size() > 1)
        window.openFile(args[1]);
    return app.exec();
}
