// The workbook commands: the file dialog first; a cancelled dialog ends the command. A file opened
// or saved joins the recent files of the "Файл" menu.
#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QSettings>

#include "app/window/MainWindow.h"
#include "app/window/dialogs/ColumnMappingDialog.h"
#include "app/window/unsaved/UnsavedWork.h"
#include "workbook/WorkbookCommands.h"

namespace korslenta {

namespace {

const QString kRecentFilesKey = QStringLiteral("recentFiles");
constexpr int kRecentFiles = 10;

// The first local file among dropped URLs, or an empty text.
QString droppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls()) return {};
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) return url.toLocalFile();
    return {};
}

}  // namespace

void MainWindow::openWorkbook() {
    runCommand([this] {
        const QString fileName = openDialog_.choose(this, state_->startDir);
        if (!fileName.isEmpty()) loadFile(fileName);
    });
}

void MainWindow::openFile(const QString& fileName) {
    runCommand([&] { loadFile(QFileInfo(fileName).absoluteFilePath()); });
}

void MainWindow::loadFile(const QString& fileName) {
    if (!mayReplaceUnsavedTable(
            QStringLiteral("Открыть «%1» вместо них?").arg(QFileInfo(fileName).fileName())))
        return;
    const auto step = rememberTable();
    // A price list not in the table's layout asks how to read its columns, unless the user kept
    // an answer for its headers.
    const ImportOutcome loaded = loadWorkbook(
        ui(), state_->table, fileName, [&](const WorkbookGrid& sheet, const ColumnMapping& found) {
            return askPriceListColumns(this, ui(), *settings_, sheet, found);
        });
    if (!loaded.loaded) return;
    rememberRecentFile(fileName);
    // The table is the workbook's, which stays where it is: closing now loses nothing.
    unsaved_->markClean();
}

void MainWindow::saveWorkbook() {
    runCommand([this] { (void)saveChosenWorkbook(); });
}

bool MainWindow::saveChosenWorkbook() {
    const QString fileName = saveDialog_.choose(this, state_->startDir);
    if (fileName.isEmpty()) return false;
    if (!korslenta::saveWorkbook(ui(), state_->table, fileName).saved) return false;
    rememberRecentFile(fileName);
    unsaved_->markClean();
    return true;
}

QStringList MainWindow::recentFiles() const {
    return settings_->value(kRecentFilesKey).toStringList();
}

void MainWindow::rememberRecentFile(const QString& fileName) {
    QStringList files = recentFiles();
    files.removeAll(fileName);
    files.prepend(fileName);
    settings_->setValue(kRecentFilesKey, files.mid(0, kRecentFiles));
}

void MainWindow::fillRecentMenu() {
    recentMenu_->clear();
    const QStringList files = recentFiles();
    for (const QString& file : files) {
        QAction* action = recentMenu_->addAction(file);
        connect(action, &QAction::triggered, this, [this, file] { openFile(file); });
    }
    if (files.isEmpty()) recentMenu_->addAction(QStringLiteral("(нет)"))->setEnabled(false);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!droppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QString file = droppedFile(event->mimeData());
    if (file.isEmpty()) return;
    event->acceptProposedAction();
    // The drag's source waits for the drop to end: the workbook opens once it has.
    QMetaObject::invokeMethod(
        this, [this, file] { openFile(file); }, Qt::QueuedConnection);
}

}  // namespace korslenta
