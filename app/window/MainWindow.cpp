#include "app/window/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QTimer>

#include <exception>
#include <optional>

#include "app/credentials/KeyringCredentialStore.h"
#include "app/window/BuildInfo.h"
#include "app/window/commands/BackgroundCommand.h"
#include "app/window/commands/CommandRunner.h"
#include "app/window/desktop/LayoutMemory.h"
#include "app/window/desktop/StateFolder.h"
#include "app/window/grid/ItemGrid.h"
#include "app/window/log/LogFile.h"
#include "app/window/log/LogPane.h"
#include "app/window/log/LogWindow.h"
#include "app/window/registers/AddressHistory.h"
#include "app/window/unsaved/UnsavedWork.h"
#include "core/Settings.h"

namespace korslenta {

namespace {

// The design's widths; start-up then widens the name column.
constexpr int kDesignColumnWidths[ItemTable::kDefaultColCount] = {64, 64, 64, 64, 46, 64, 64, 64};
constexpr int kNameColumnWidth = 300;
constexpr QSize kGridSize(809, 533);
constexpr QSize kLogPaneSize(809, 217);

}  // namespace

MainWindow::MainWindow(WindowOptions options, QWidget* parent)
    : QMainWindow(parent), options_(std::move(options)), state_(std::make_unique<WindowState>()) {
    // Remembered once: prog.ini and the help pages stay where the program was started, whatever
    // folder a file dialog visits later.
    if (options_.startDir.isEmpty()) options_.startDir = QDir::currentPath();
    if (!options_.messageBox) options_.messageBox = modalMessageBox();
    if (!options_.ask) options_.ask = modalQuestion();
    if (!options_.askToSave) options_.askToSave = modalSaveQuestion();
    if (options_.stateDir.isEmpty()) options_.stateDir = defaultStateFolder();
    if (!options_.openUrl) options_.openUrl = desktopUrlOpener();
    state_->startDir = options_.startDir;
    credentials_ =
        options_.credentials ? options_.credentials : std::make_shared<KeyringCredentialStore>();
    defaultCredentials_ = {state_->link.settings().user, state_->link.settings().password};
    settings_ =
        options_.userSettingsFile.isEmpty()
            ? std::make_unique<QSettings>(QStringLiteral("korslenta"), QStringLiteral("korslenta"))
            : std::make_unique<QSettings>(options_.userSettingsFile, QSettings::IniFormat);
    addressHistory_ = std::make_unique<AddressHistory>(*settings_);
    setAcceptDrops(true);

    setWindowTitle(kWindowCaption);
    buildControls();
    buildMenus();
    ui_ = std::make_unique<WindowUi>(
        WindowWidgets{this, logPane_, modelLabel_, counterLabel_, serialLabel_, addressEdit_},
        options_.messageBox);
    ui_->setCredentialHandlers(
        [this](const QString& user) { return askCredentials(user, true); },
        [this](const Credentials& credentials) { keepCredentials(credentials); });
    runner_ = std::make_unique<CommandRunner>(*ui_);
    logFile_ = std::make_unique<LogFile>(options_.logFile.isEmpty()
                                             ? QDir(options_.stateDir).filePath(kLogFileName)
                                             : options_.logFile);
    ui_->addLogListener([this](const QString& line) {
        const std::optional<QString> fileFailed = logFile_->append(line, addressEdit_->text());
        if (logWindow_) logWindow_->appendLine(line);
        if (fileFailed) ui_->log(*fileFailed);
    });
    wireCommands();
    arrangeTabOrder();
    startUp();
    unsaved_ = std::make_unique<UnsavedWork>(
        state_->table, options_.stateDir, [this](const QString& error) {
            ui_->log(error.isEmpty()
                         ? QStringLiteral("таблица снова сохраняется на случай сбоя")
                         : QStringLiteral("таблица не сохраняется на случай сбоя: ") + error);
        });
    // The first command finds the register's credentials at hand.
    QTimer::singleShot(0, this, [this] { credentials_->lookAhead(registerKeyNow()); });
}

// The controls go first: the grid's model reads the table, which the state below owns.
MainWindow::~MainWindow() {
    delete surface_;
}

void MainWindow::runCommand(const std::function<void()>& command) {
    runner_->run(command);
    ui_->flushLog();
    // A connect may have named the register: its credentials are looked for before they are
    // needed.
    credentials_->lookAhead(registerKeyNow());
    // The table a change replaced is packed for the history once the command's boxes are over.
    QTimer::singleShot(0, this, [this] { state_->history.compact(); });
    updateUndoActions();
    if (closePending_ && !runner_->running()) {
        closePending_ = false;
        close();
    }
}

void MainWindow::runInBackground(TableUse use, const std::function<void(CommandContext&)>& command,
                                 const std::function<void()>& afterwards) {
    runCommand([&] {
        ItemTable& table = state_->table;
        std::optional<TableHistory::Step> step;
        if (use == TableUse::Changes) step.emplace(state_->history, table);
        // The command's own table: the grid keeps showing the window's while it is filled.
        ItemTable scratch;
        if (use == TableUse::Changes) scratch.setContents(table.contents());
        scratch.setEditing(table.editing());
        ItemTable& commandTable = use == TableUse::Reads ? table : scratch;

        cancellation_.reset();
        state_->link.setCancellation(&cancellation_);
        state_->link.beginCommand();
        takeCredentials();
        // Typing into the table or the address would be lost or come too late for the command.
        const QPointer<QWidget> focused = QApplication::focusWidget();
        itemGrid_->closeOpenEditor();
        itemGrid_->setEnabled(false);
        addressEdit_->setEnabled(false);
        cancelAction_->setEnabled(true);
        QApplication::setOverrideCursor(Qt::BusyCursor);
        const auto restore = qScopeGuard([&] {
            QApplication::restoreOverrideCursor();
            cancelAction_->setEnabled(false);
            itemGrid_->setEnabled(true);
            addressEdit_->setEnabled(true);
            if (focused && !QApplication::focusWidget()) focused->setFocus();
        });
        // The window's table takes the command's as it stands whenever the command stops for a
        // box (it waits meanwhile, so its table holds still), and at its end.
        const auto takeResult = [&] {
            if (use != TableUse::Changes) return;
            // Taken whenever the command changed its table: comparing every cell first (a read
            // of the table the window holds already) costs more than the grid's repaint of the
            // same texts, which keeps its current cell and scroll position all the same.
            ItemTable::Contents result = scratch.contents();
            if (!result.sharedWith(table.contents())) table.setContents(std::move(result));
        };
        BackgroundCommand(*ui_, takeResult).run([&](CommandUi& ui) {
            CommandContext ctx{ui, commandTable, state_->link};
            command(ctx);
        });
        takeResult();
        if (!commandTable.editing()) table.setEditing(false);
        if (afterwards) afterwards();
    });
}

void MainWindow::cancelCommand() {
    cancellation_.cancel();
}

void MainWindow::showLog() {
    if (!logWindow_) {
        logWindow_ = new LogWindow(this, cancelAction_);
        ui_->flushLog();
        logWindow_->setLog(logPane_->toPlainText());
    }
    logWindow_->open();
}

// The other controls keep their places; the grid and the log pane behind it keep the design's
// margins to the right and bottom edges, so they grow with the window and stand as designed at
// the design's size.
void MainWindow::followSurfaceSize() {
    if (!itemGrid_ || !logPane_) return;  // still being built
    const QSize grown = surface_->size() - kClientSize;
    itemGrid_->resize(kGridSize + grown.expandedTo(QSize(0, 0)));
    logPane_->resize(kLogPaneSize + grown.expandedTo(QSize(0, 0)));
}

void MainWindow::openMenuBar() {
    menuBar()->setActiveAction(fileMenu_->menuAction());
}

void MainWindow::startUp() {
    ui_->log(QStringLiteral("запуск программы"));
    for (int col = 0; col < ItemTable::kDefaultColCount; ++col)
        itemGrid_->setColumnWidth(col, kDesignColumnWidths[col]);
    itemGrid_->setColumnWidth(kNameColumn, kNameColumnWidth);
    restoreColumnWidths(*settings_, *itemGrid_->horizontalHeader());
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
    if (runner_->running()) {  // a command is still at work: it ends first, then the window closes
        event->ignore();
        if (closePending_) return;
        if (!cancelAction_->isEnabled()) {
            closePending_ = true;
            return;
        }
        if (options_.ask(this, QStringLiteral("Прервать команду и выйти?"), kCaptionProgram)) {
            cancelCommand();
            if (runner_->running())
                closePending_ = true;
            else  // it ended while the question was open
                QMetaObject::invokeMethod(
                    this, [this] { close(); }, Qt::QueuedConnection);
        }
        return;
    }
    if (!mayCloseOverUnsavedTable()) {
        event->ignore();
        return;
    }
    if (centred_) rememberLayout(*settings_, *this, *itemGrid_->horizontalHeader());
    saveAddressAndOpenDeveloperPage();
    unsaved_->closing();
    event->accept();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (centred_) return;
    centred_ = true;
    // Once the window can be seen behind the question.
    QMetaObject::invokeMethod(this, &MainWindow::offerLeftTable, Qt::QueuedConnection);
    // The menu bar's height is known only now; the client area keeps the design's size, unless
    // the user gave the window another one last time.
    layout()->activate();
    if (restoreWindowPlace(*settings_, *this)) return;
    resize(size() + (kClientSize - centralWidget()->size()));
    if (const QScreen* desktop = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(desktop->availableGeometry().center());
        move(frame.topLeft());
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == surface_ && event->type() == QEvent::MouseButtonPress) switchEditingOff();
    if (watched == surface_ && event->type() == QEvent::Resize) followSurfaceSize();
    // The address field opens its drop-down as a combo box does: Alt+Down, F4, or Down.
    if (watched == addressEdit_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool opens = key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down &&
                                                        (key->modifiers() & ~Qt::AltModifier) == 0);
        if (opens) {
            showAddressHistory();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace korslenta
