/*
 * Splits the command line into a file to open and a folder to work in. A desktop folder that
 * cannot be used is not fatal: startDir stays empty and problem carries the reason.
 */
#include "app/window/StartArguments.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "core/FileErrors.h"

namespace korslenta {

StartArguments readStartArguments(const QStringList& arguments, const QString& currentDir,
                                  const QString& homeDir) {
    StartArguments start;
    QStringList rest = arguments.mid(1);
    // Only the first argument counts as the option: in "a.xls --desktop" it is ignored.
    const bool desktop = !rest.isEmpty() && rest.first() == kDesktopOption;
    if (desktop) rest.removeFirst();
    if (!rest.isEmpty()) start.file = QFileInfo(QDir(currentDir), rest.first()).absoluteFilePath();
    if (!desktop) return start;

    const QString folder = QDir(homeDir).filePath(kDesktopFolder);
    std::error_code error;
    // The error_code overload does not throw; the check below decides, whatever error holds.
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), error);
    if (QFileInfo(folder).isDir() && QFileInfo(folder).isWritable()) {
        start.startDir = folder;
        return start;
    }
    // An existing folder that is not writable leaves error at zero, so EACCES supplies the text.
    const QString why = QFileInfo::exists(folder) && !QFileInfo(folder).isDir()
                            ? QStringLiteral("это файл, а не папка")
                            : systemErrorText(error ? error.value() : EACCES);
    start.problem = QStringLiteral("папка %1 недоступна (%2): prog.ini и резервные копии — в %3")
                        .arg(folder, why, currentDir);
    return start;
}

}  // namespace korslenta
