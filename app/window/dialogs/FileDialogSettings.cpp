#include "app/window/dialogs/FileDialogSettings.h"

#include <QDir>
#include <QFileDialog>

namespace korslenta {

FileDialogSettings openDialogSettings() {
    return {FileDialogSettings::Kind::Open, QStringLiteral("Открыть"), QStringLiteral("*.xls*"),
            QStringLiteral("*.xls* *.ods *.csv;;*.xls*;;*.ods;;*.csv")};
}

FileDialogSettings saveDialogSettings() {
    return {FileDialogSettings::Kind::Save, QStringLiteral("Сохранить как"),
            QStringLiteral("KL .xlsx"), QStringLiteral("*.xls*")};
}

FileDialogSettings restoreDialogSettings() {
    return {FileDialogSettings::Kind::Open, QStringLiteral("Восстановить из копии"),
            QStringLiteral("*.xlsx"), QStringLiteral("*.xlsx;;*.xls* *.ods *.csv")};
}

QString FileDialogSettings::choose(QWidget* parent, const QString& startDir) {
    // A wildcard as the first name only sets the filter; the dialog then starts in startDir.
    const bool wildcard = fileName.contains(u'*');
    const QString start = wildcard ? startDir : QDir(startDir).absoluteFilePath(fileName);
    const QString chosen = kind == Kind::Open
                               ? QFileDialog::getOpenFileName(parent, caption, start, filter)
                               : QFileDialog::getSaveFileName(parent, caption, start, filter);
    if (!chosen.isEmpty()) fileName = chosen;
    return chosen;
}

}  // namespace korslenta
