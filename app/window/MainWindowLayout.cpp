// The window's controls and menus as designed: places, sizes, fonts, stacking and tab order.
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include "app/window/MainWindow.h"
#include "app/window/commands/CommandRunner.h"
#include "app/window/desktop/WindowFonts.h"
#include "app/window/grid/ItemGrid.h"
#include "app/window/log/LogPane.h"

namespace korslenta {

namespace {

const QColor kMoneyGreen(192, 220, 192);

// Windows gives Tahoma 8 pt a line of 13 pixels; Wine's Tahoma has the same widths but a shorter
// line, so a label of the window font keeps the design's height.
constexpr int kWindowFontLineHeight = 13;

QLabel* makeLabel(QWidget* parent, const QString& caption, int left, int top) {
    auto* label = new QLabel(caption, parent);
    label->move(left, top);
    label->setMinimumHeight(kWindowFontLineHeight);
    label->adjustSize();
    return label;
}

QPushButton* makeButton(QWidget* parent, const QString& caption, QRect geometry) {
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(geometry);
    return button;
}

void setTextColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

// Only while enabled: a button switched off during a command keeps the style's grey and does not
// look clickable.
void setEnabledTextColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Active, role, colour);
    palette.setColor(QPalette::Inactive, role, colour);
    widget->setPalette(palette);
}

}  // namespace

// Creation order is stacking order: later controls lie above earlier ones.
void MainWindow::buildControls() {
    setFont(windowFont());
    surface_ = new QWidget(this);
    surface_->setAutoFillBackground(true);
    setTextColour(surface_, QPalette::Window, kMoneyGreen);
    surface_->installEventFilter(this);
    setCentralWidget(surface_);

    modelLabel_ = makeLabel(surface_, kModelCaption, 256, 8);
    counterLabel_ = new QLabel(QStringLiteral("0"), surface_);
    counterLabel_->setFont(counterFont());
    setTextColour(counterLabel_, QPalette::WindowText, Qt::blue);
    counterLabel_->move(384, 12);
    counterLabel_->adjustSize();
    serialLabel_ = makeLabel(surface_, kSampleSerial, 256, 27);

    connectButton_ = makeButton(surface_, QStringLiteral("подключить"), {152, 8, 75, 25});
    readButton_ = makeButton(surface_, QStringLiteral("Считать"), {448, 8, 75, 25});

    logPane_ = new LogPane(surface_);
    logPane_->setGeometry(8, 360, 809, 217);
    logPane_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    logPane_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    logPane_->setTabChangesFocus(true);
    // It lies behind the grid: nothing there to take the focus. The log window shows its lines.
    logPane_->setFocusPolicy(Qt::NoFocus);

    itemGrid_ = new ItemGrid(state_->table, surface_);
    itemGrid_->setGeometry(8, 46, 809, 533);
    setTextColour(itemGrid_, QPalette::Window, itemGrid_->palette().color(QPalette::Base));

    deleteAllButton_ = makeButton(surface_, QStringLiteral("Удалить всё"), {726, 8, 75, 25});
    writeButton_ = makeButton(surface_, QStringLiteral("Записать"), {561, 8, 74, 25});
    setEnabledTextColour(writeButton_, QPalette::ButtonText, Qt::black);

    addressEdit_ = new QLineEdit(surface_);
    addressEdit_->setGeometry(25, 8, 121, 25);
    addressEdit_->setFont(addressFont());
    setTextColour(addressEdit_, QPalette::Text, Qt::blue);

    openDialog_ = openDialogSettings();
    saveDialog_ = saveDialogSettings();
    restoreDialog_ = restoreDialogSettings();
}

void MainWindow::buildMenus() {
    QMenuBar* bar = menuBar();
    barMarkAction_ = bar->addAction(QStringLiteral("|"));  // a separator on the bar; does nothing
    fileMenu_ = bar->addMenu(QStringLiteral("Файл"));
    openWorkbookAction_ = fileMenu_->addAction(QStringLiteral("Открыть"));
    saveWorkbookAction_ = fileMenu_->addAction(QStringLiteral("Сохранить"));
    exitAction_ = fileMenu_->addAction(QStringLiteral("Выход"));
    editMenu_ = bar->addMenu(QStringLiteral("Правка"));
    copyAction_ = editMenu_->addAction(QStringLiteral("Копировать"));
    pasteAction_ = editMenu_->addAction(QStringLiteral("Вставить"));
    clearAction_ = editMenu_->addAction(QStringLiteral("Очистить"));
    undoAction_ = editMenu_->addAction(QStringLiteral("Отменить"));
    redoAction_ = editMenu_->addAction(QStringLiteral("Вернуть"));
    // Window-wide keys, shown in the menu. A focused text field (the address, an open cell
    // editor) keeps them for its own text.
    copyAction_->setShortcut(QKeySequence::Copy);
    pasteAction_->setShortcut(QKeySequence::Paste);
    undoAction_->setShortcut(QKeySequence::Undo);
    redoAction_->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    // Commands of the register beyond the design's buttons.
    registerMenu_ = bar->addMenu(QStringLiteral("РРО"));
    checkWriteAction_ = registerMenu_->addAction(QStringLiteral("Проверить запись"));
    writeChangesAction_ = registerMenu_->addAction(QStringLiteral("Записать изменения"));
    restoreAction_ = registerMenu_->addAction(QStringLiteral("Восстановить из копии…"));
    // Not disabled while a command runs: the log is most wanted then.
    viewMenu_ = bar->addMenu(QStringLiteral("Вид"));
    logWindowAction_ = viewMenu_->addAction(QStringLiteral("Журнал"));
    logWindowAction_->setShortcut(Qt::CTRL | Qt::Key_L);
    logWindowAction_->setShortcutContext(Qt::ApplicationShortcut);
    settingsMenu_ = bar->addMenu(QStringLiteral("Настройка"));
    registerPcAction_ = settingsMenu_->addAction(QStringLiteral("Регистрация ПК в РРО"));
    unregisterPcAction_ = settingsMenu_->addAction(QStringLiteral("Отмена Регистрации"));
    registerPasswordAction_ = settingsMenu_->addAction(QStringLiteral("Пароль РРО…"));
    helpMenu_ = bar->addMenu(QStringLiteral("Справка"));
    connectionHelpAction_ = helpMenu_->addAction(QStringLiteral("Подключение"));
    registerErrorsAction_ = helpMenu_->addAction(QStringLiteral("Ошибки РРО"));
    developerPageAction_ = helpMenu_->addAction(QStringLiteral("О разработчике"));
    aboutAction_ = helpMenu_->addAction(QStringLiteral("О программе"));

    // Esc stops a running register command wherever the focus is in the program's windows.
    cancelAction_ = new QAction(QStringLiteral("Отмена"), this);
    cancelAction_->setShortcut(Qt::Key_Escape);
    cancelAction_->setShortcutContext(Qt::ApplicationShortcut);
    cancelAction_->setEnabled(false);
    addAction(cancelAction_);

    gridMenu_ = new QMenu(this);
    gridCopyAction_ = gridMenu_->addAction(QStringLiteral("Копировать"));
    gridPasteAction_ = gridMenu_->addAction(QStringLiteral("Вставить"));
    gridClearAction_ = gridMenu_->addAction(QStringLiteral("Очистить"));
    itemGrid_->setPopupMenu(gridMenu_);
    // Shown in the menu; the keys themselves are the window's (the edit menu's).
    for (auto [action, key] : {std::pair{gridCopyAction_, QKeySequence::Copy},
                               std::pair{gridPasteAction_, QKeySequence::Paste}}) {
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetShortcut);
    }

    // The client area has the design's size; the menu bar comes on top of it.
    resize(kClientSize.width(), kClientSize.height() + bar->sizeHint().height());
}

// Tests, accessibility tools and style sheets find each control by the name it has here.
void MainWindow::nameObjects() {
    const std::pair<QObject*, const char*> names[] = {
        {modelLabel_, "modelLabel"},
        {counterLabel_, "counterLabel"},
        {serialLabel_, "serialLabel"},
        {connectButton_, "connectButton"},
        {readButton_, "readButton"},
        {logPane_, "logPane"},
        {itemGrid_, "itemGrid"},
        {deleteAllButton_, "deleteAllButton"},
        {writeButton_, "writeButton"},
        {addressEdit_, "addressEdit"},
        {barMarkAction_, "barMarkAction"},
        {fileMenu_, "fileMenu"},
        {openWorkbookAction_, "openWorkbookAction"},
        {saveWorkbookAction_, "saveWorkbookAction"},
        {exitAction_, "exitAction"},
        {editMenu_, "editMenu"},
        {copyAction_, "copyAction"},
        {pasteAction_, "pasteAction"},
        {clearAction_, "clearAction"},
        {undoAction_, "undoAction"},
        {redoAction_, "redoAction"},
        {registerMenu_, "registerMenu"},
        {checkWriteAction_, "checkWriteAction"},
        {writeChangesAction_, "writeChangesAction"},
        {restoreAction_, "restoreAction"},
        {viewMenu_, "viewMenu"},
        {logWindowAction_, "logWindowAction"},
        {settingsMenu_, "settingsMenu"},
        {registerPcAction_, "registerPcAction"},
        {unregisterPcAction_, "unregisterPcAction"},
        {registerPasswordAction_, "registerPasswordAction"},
        {helpMenu_, "helpMenu"},
        {connectionHelpAction_, "connectionHelpAction"},
        {registerErrorsAction_, "registerErrorsAction"},
        {developerPageAction_, "developerPageAction"},
        {aboutAction_, "aboutAction"},
        {cancelAction_, "cancelAction"},
        {gridMenu_, "gridMenu"},
        {gridCopyAction_, "gridCopyAction"},
        {gridPasteAction_, "gridPasteAction"},
        {gridClearAction_, "gridClearAction"},
    };
    for (const auto& [object, name] : names) object->setObjectName(QString::fromLatin1(name));
}

void MainWindow::wireCommands() {
    connect(connectButton_, &QPushButton::clicked, this, &MainWindow::connectToRegister);
    connect(readButton_, &QPushButton::clicked, this, &MainWindow::readTable);
    connect(writeButton_, &QPushButton::clicked, this, &MainWindow::writeTable);
    connect(deleteAllButton_, &QPushButton::clicked, this, &MainWindow::deleteAll);
    connect(addressEdit_, &QLineEdit::textChanged, this, &MainWindow::forgetRegister);
    connect(exitAction_, &QAction::triggered, this, &QWidget::close);
    connect(cancelAction_, &QAction::triggered, this, &MainWindow::cancelCommand);
    const std::pair<QAction*, void (MainWindow::*)()> actions[] = {
        {openWorkbookAction_, &MainWindow::openWorkbook},
        {saveWorkbookAction_, &MainWindow::saveWorkbook},
        {copyAction_, &MainWindow::copySelection},
        {pasteAction_, &MainWindow::pasteClipboard},
        {clearAction_, &MainWindow::clearItems},
        {gridCopyAction_, &MainWindow::copySelection},
        {gridPasteAction_, &MainWindow::pasteClipboard},
        {gridClearAction_, &MainWindow::clearItems},
        {undoAction_, &MainWindow::undo},
        {redoAction_, &MainWindow::redo},
        {checkWriteAction_, &MainWindow::checkWrite},
        {writeChangesAction_, &MainWindow::writeChanges},
        {restoreAction_, &MainWindow::restoreFromBackup},
        {logWindowAction_, &MainWindow::showLog},
        {registerPcAction_, &MainWindow::registerPc},
        {unregisterPcAction_, &MainWindow::unregisterPc},
        {registerPasswordAction_, &MainWindow::setRegisterPassword},
        {connectionHelpAction_, &MainWindow::showConnectionHelp},
        {registerErrorsAction_, &MainWindow::showRegisterErrors},
        {developerPageAction_, &MainWindow::openDeveloperPage},
        {aboutAction_, &MainWindow::showAbout},
    };
    for (const auto& [action, command] : actions)
        connect(action, &QAction::triggered, this, command);
    itemGrid_->setHistory(&state_->history);
    connect(itemGrid_, &ItemGrid::edited, this, &MainWindow::updateUndoActions);
    updateUndoActions();

    for (QWidget* button : {connectButton_, readButton_, deleteAllButton_, writeButton_})
        runner_->guard(button);
    for (QMenu* menu : {fileMenu_, editMenu_, registerMenu_, settingsMenu_, helpMenu_})
        runner_->guard(menu->menuAction());
    for (QAction* action : gridMenu_->actions()) runner_->guard(action);
}

// "Удалить всё" comes last, after the address: Tab from a cell never lands on it, so a habit of
// spreadsheets (type, Tab, Space) cannot reach it.
void MainWindow::arrangeTabOrder() {
    QWidget* const order[] = {connectButton_, readButton_,  itemGrid_,
                              writeButton_,   addressEdit_, deleteAllButton_};
    for (size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

}  // namespace korslenta
