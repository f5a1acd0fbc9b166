#include "app/window/MainWindow.h"

#include <QCloseEvent>
#include <QDir>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>

#include <exception>

#include "app/window/BuildInfo.h"
#include "app/window/CommandRunner.h"
#include "app/window/ItemGrid.h"
#include "app/window/LogPane.h"
#include "core/Settings.h"

namespace korslenta {

namespace {

// The design's widths; start-up then widens the name column.
constexpr int kDesignColumnWidths[ItemTable::kDefaultColCount] = {64, 64, 64, 64, 46, 64, 64, 64};
constexpr int kNameColumnWidth = 300;

}  // namespace

MainWindow::MainWindow(WindowOptions options, QWidget* parent)
    : QMainWindow(parent), options_(std::move(options)), state_(std::make_unique<WindowState>()) {
    // Remembered once: prog.ini and the help pages stay where the program was started, whatever
    // folder a file dialog visits later.
    if (options_.startDir.isEmpty()) options_.startDir = QDir::currentPath();
    if (!options_.messageBox) options_.messageBox = modalMessageBox();
    if (!options_.openUrl) options_.openUrl = desktopUrlOpener();
    state_->startDir = options_.startDir;

    setWindowTitle(kWindowCaption);
    buildControls();
    buildMenus();
    nameObjects();
    ui_ = std::make_unique<WindowUi>(
        WindowWidgets{this, logPane_, modelLabel_, counterLabel_, serialLabel_, addressEdit_},
        options_.messageBox);
    runner_ = std::make_unique<CommandRunner>(*ui_);
    wireCommands();
    arrangeTabOrder();
    startUp();
}

// The controls go first: the grid's model reads the table, which the state below owns.
MainWindow::~MainWindow() {
    delete surface_;
}

CommandContext MainWindow::context() {
    return CommandContext{*ui_, state_->table, state_->link};
}

void MainWindow::runCommand(const std::function<void()>& command) {
    runner_->run(command);
    if (closePending_ && !runner_->running()) {
        closePending_ = false;
        close();
    }
}

void MainWindow::startUp() {
    ui_->log(QStringLiteral("запуск программы"));
    for (int col = 0; col < ItemTable::kDefaultColCount; ++col)
        itemGrid_->setColumnWidth(col, kDesignColumnWidths[col]);
    itemGrid_->setColumnWidth(kNameColumn, kNameColumnWidth);
    appendHeaders(state_->table);
    addressEdit_->setText(readAddress(state_->startDir));
}

void MainWindow::saveAddressAndOpenDeveloperPage() {
    try {
        writeAddress(state_->startDir, addressEdit_->text());
    } catch (const std::exception& e) {
        // The address is lost for the next start; the user is told, and the window still closes.
        ui_->messageBox(QString::fromUtf8(e.what()), kCaptionError);
    }
    options_.openUrl(QUrl(QString::fromUtf8(build::kDeveloperUrl)));
}

void MainWindow::switchEditingOff() {
    state_->table.setEditing(false);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (runner_->running()) {  // a command that lets events through is still at work
        closePending_ = true;
        event->ignore();
        return;
    }
    saveAddressAndOpenDeveloperPage();
    event->accept();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (centred_) return;
    centred_ = true;
    // The menu bar's height is known only now; the client area keeps the design's size.
    layout()->activate();
    resize(size() + (kClientSize - centralWidget()->size()));
    if (const QScreen* desktop = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(desktop->availableGeometry().center());
        move(frame.topLeft());
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == surface_ && event->type() == QEvent::MouseButtonPress) switchEditingOff();
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace korslenta
