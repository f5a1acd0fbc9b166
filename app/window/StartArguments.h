#pragma once

#include <QString>
#include <QStringList>

namespace korslenta {

// The option of the desktop's menu entry: the window starts in the folder kDesktopFolder of the
// home folder (made when missing), so that prog.ini, the help pages and backups/ stay together
// there. A desktop entry cannot say "~" itself.
inline const QString kDesktopOption = QStringLiteral("--desktop");
inline const QString kDesktopFolder = QStringLiteral("korslenta");

// What the program was started with.
struct StartArguments {
    QString startDir;  // the folder to work in; empty: the current folder, as from a shell
    QString file;      // to open as "Открыть" does, made absolute; empty: none
    QString problem;   // for the log: why the desktop's folder could not be had
};

// Reads the command line (the program's name first): `[--desktop] [FILE]`. A file is named
// relative to the folder the program was started in, also when --desktop moves on. With
// --desktop the folder is made here.
StartArguments readStartArguments(const QStringList& arguments, const QString& currentDir,
                                  const QString& homeDir);

}  // namespace korslenta
