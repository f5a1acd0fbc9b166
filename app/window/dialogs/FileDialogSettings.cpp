#include "app/window/dialogs/FileDialogSettings.h"

#include <QDir>
#include <QFileDialog>

namespace korslenta {

namespace {

const QString kExcelFilter = QStringLiteral("Книги Excel (*.xlsx *.xlsm *.xls)");
const QString kAllFilesFilter = QStringLiteral("Все файлы (*)");

// Every kind of table the window reads, each under its own name.
QString readableFilter() {
    return QStringList{kExcelFilter, QStringLiteral("Таблицы OpenDocument (*.ods)"),
                       QStringLiteral("Текст (*.csv *.tsv *.txt)"), kAllFilesFilter}
        .join(QStringLiteral(";;"));
}

}  // namespace

FileDialogSettings openDialogSettings() {
    return {FileDialogSettings::Kind::Open, QStringLiteral("Открыть"), QStringLiteral("*.xls*"),
            readableFilter()};
}

// The window saves Excel workbooks only.
FileDialogSettings saveDialogSettings() {
    return {FileDialogSettings::Kind::Save, QStringLiteral("Сохранить как"),
            QStringLiteral("KL .xlsx"), kExcelFilter + QStringLiteral(";;") + kAllFilesFilter};
}

FileDialogSettings restoreDialogSettings() {
    return {FileDialogSettings::Kind::Open, QStringLiteral("Восстановить из копии"),
            QStringLiteral("*.xlsx"), readableFilter()};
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
