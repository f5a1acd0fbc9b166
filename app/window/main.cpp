#include <QApplication>

#include "app/window/QtTranslations.h"
#include "app/window/TForm1.h"
#include "startup/HeapReserve.h"

int main(int argc, char* argv[]) {
    korslenta::reserveHeapForTables();
    QApplication app(argc, argv);
    korslenta::installQtTranslations();
    TForm1 Form1;
    Form1.show();
    return app.exec();
}
