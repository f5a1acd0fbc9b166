#pragma once

#include <QString>

class QWidget;

namespace korslenta {

// One of the window's file dialogs: what it shows first and the name chosen last. Choosing a file
// never changes the process's current directory.
struct FileDialogSettings {
    enum class Kind { Open, Save };

    Kind kind;
    QString caption;
    QString fileName;  // shown when the dialog opens; the name chosen last, once there is one
    QString filter;

    // Shows the dialog in startDir (or where the last name lies); gives the chosen file or an
    // empty text when the user cancels. Choosing an existing file in the save dialog asks before
    // it is replaced: one wrong click must not lose a workbook.
    QString choose(QWidget* parent, const QString& startDir);
};

FileDialogSettings openDialogSettings();
FileDialogSettings saveDialogSettings();
// A backup workbook to put back onto the register.
FileDialogSettings restoreDialogSettings();

}  // namespace korslenta
