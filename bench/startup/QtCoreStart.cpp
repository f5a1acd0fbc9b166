// Links Qt Core and nothing of ours, makes one QString and prints it: a process start no program
// built on Qt Core can beat. The command-line tool's help is timed against it and /bin/true.
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    const QString line = QString::fromUtf8(argc > 0 ? argv[0] : "qt_core_start");
    std::puts(line.toUtf8().constData());
    return 0;
}
