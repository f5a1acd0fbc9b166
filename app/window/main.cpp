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
    return app.exec();
}
