// The window's controls and menus as designed: places, sizes, fonts, stacking and tab order.
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>

#include "app/window/MainWindow.h"
#include "app/window/commands/CommandRunner.h"
#include "app/window/desktop/WindowFonts.h"
#include "app/window/grid/ItemGrid.h"
#include "app/window/grid/SearchBar.h"
#include "app/window/log/LogPane.h"

namespace korslenta {

namespace {

const QColor kMoneyGreen(192, 220, 192);

// Windows gives Tahoma 8 pt a line of 13 pixels; Wine's Tahoma has the same widths but a shorter
// line, so a label of the window font keeps the design's height.
constexpr int kWindowFontLineHeight = 13;

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, int left, int top) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->move(left, top);
    label->setMinimumHeight(kWindowFontLineHeight);
    label->adjustSize();
    return label;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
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

QMenu* addMenu(QMenuBar* bar, const char* name, const QString& caption) {
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(QLatin1String(name));
    return menu;
}

// One command of a menu: its caption, object name, keys and what it runs, set in one place.
template <class Command>
QAction* addCommand(QWidget* menu, MainWindow* window, const char* name, const QString& caption,
                    Command command, const QList<QKeySequence>& keys = {}) {
    auto* action = new QAction(caption, menu);
    action->setObjectName(QLatin1String(name));
    action->setShortcuts(keys);
    QObject::connect(action, &QAction::triggered, window, command);
    menu->addAction(action);
    return action;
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

    modelLabel_ = makeLabel(surface_, "modelLabel", kModelCaption, 256, 8);
    counterLabel_ = new QLabel(QStringLiteral("0"), surface_);
    counterLabel_->setObjectName(QStringLiteral("counterLabel"));
    counterLabel_->setFont(counterFont());
    setTextColour(counterLabel_, QPalette::WindowText, Qt::blue);
    counterLabel_->move(384, 12);
    counterLabel_->adjustSize();
    serialLabel_ = makeLabel(surface_, "serialLabel", kSampleSerial, 256, 27);

    connectButton_ =
        makeButton(surface_, "connectButton", QStringLiteral("подключить"), {152, 8, 75, 25});
    readButton_ = makeButton(surface_, "readButton", QStringLiteral("Считать"), {448, 8, 75, 25});

    logPane_ = new LogPane(surface_);
    logPane_->setObjectName(QStringLiteral("logPane"));
    logPane_->setGeometry(8, 360, 809, 217);
    logPane_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    logPane_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    logPane_->setTabChangesFocus(true);
    // It lies behind the grid: nothing there to take the focus. The log window shows its lines.
    logPane_->setFocusPolicy(Qt::NoFocus);

    itemGrid_ = new ItemGrid(state_->table, surface_);
    itemGrid_->setObjectName(QStringLiteral("itemGrid"));
    itemGrid_->setGeometry(8, 46, 809, 533);
    setTextColour(itemGrid_, QPalette::Window, itemGrid_->palette().color(QPalette::Base));

    deleteAllButton_ =
        makeButton(surface_, "deleteAllButton", QStringLiteral("Удалить всё"), {726, 8, 75, 25});
    writeButton_ =
        makeButton(surface_, "writeButton", QStringLiteral("Записать"), {561, 8, 74, 25});
    setEnabledTextColour(writeButton_, QPalette::ButtonText, Qt::black);

    addressEdit_ = new QLineEdit(surface_);
    addressEdit_->setObjectName(QStringLiteral("addressEdit"));
    addressEdit_->setGeometry(25, 8, 121, 25);
    addressEdit_->setFont(addressFont());
    setTextColour(addressEdit_, QPalette::Text, Qt::blue);
    addressEdit_->installEventFilter(this);
    // The registers reached, in the margin left of the field: an arrow inside the field would
    // take the room of the last characters of an address with a port.
    addressHistoryButton_ = new QToolButton(surface_);
    addressHistoryButton_->setObjectName(QStringLiteral("addressHistoryButton"));
    addressHistoryButton_->setArrowType(Qt::DownArrow);
    addressHistoryButton_->setGeometry(4, 8, 20, 25);
    addressHistoryButton_->setFocusPolicy(Qt::NoFocus);
    addressHistoryButton_->setToolTip(QStringLiteral("Недавние РРО (Alt+↓)"));
    addressHistoryMenu_ = new QMenu(addressHistoryButton_);
    addressHistoryMenu_->setObjectName(QStringLiteral("addressHistoryMenu"));

    // Hidden until Ctrl+F; above every other control.
    searchBar_ = new SearchBar(*itemGrid_, surface_);

    openDialog_ = openDialogSettings();
    saveDialog_ = saveDialogSettings();
    restoreDialog_ = restoreDialogSettings();
}

// Window-wide keys are shown in the menu. A focused text field (the address, an open cell editor)
// keeps the editing keys for its own text.
void MainWindow::buildMenus() {
    using W = MainWindow;
    QMenuBar* bar = menuBar();
    barMarkAction_ = bar->addAction(QStringLiteral("|"));  // a separator on the bar; does nothing
    barMarkAction_->setObjectName(QStringLiteral("barMarkAction"));

    fileMenu_ = addMenu(bar, "fileMenu", QStringLiteral("Файл"));
    openWorkbookAction_ =
        addCommand(fileMenu_, this, "openWorkbookAction", QStringLiteral("Открыть"),
                   &W::openWorkbook, {QKeySequence(Qt::CTRL | Qt::Key_O)});
    saveWorkbookAction_ =
        addCommand(fileMenu_, this, "saveWorkbookAction", QStringLiteral("Сохранить"),
                   &W::saveWorkbook, {QKeySequence(Qt::CTRL | Qt::Key_S)});
    recentMenu_ = fileMenu_->addMenu(QStringLiteral("Недавние"));
    recentMenu_->setObjectName(QStringLiteral("recentMenu"));
    connect(recentMenu_, &QMenu::aboutToShow, this, &MainWindow::fillRecentMenu);
    exitAction_ = addCommand(fileMenu_, this, "exitAction", QStringLiteral("Выход"), &W::close,
                             {QKeySequence(Qt::CTRL | Qt::Key_Q)});

    editMenu_ = addMenu(bar, "editMenu", QStringLiteral("Правка"));
    copyAction_ = addCommand(editMenu_, this, "copyAction", QStringLiteral("Копировать"),
                             &W::copySelection, {QKeySequence::Copy});
    pasteAction_ = addCommand(editMenu_, this, "pasteAction", QStringLiteral("Вставить"),
                              &W::pasteClipboard, {QKeySequence::Paste});
    clearAction_ =
        addCommand(editMenu_, this, "clearAction", QStringLiteral("Очистить"), &W::clearItems);
    undoAction_ = addCommand(editMenu_, this, "undoAction", QStringLiteral("Отменить"), &W::undo,
                             {QKeySequence::Undo});
    redoAction_ = addCommand(
        editMenu_, this, "redoAction", QStringLiteral("Вернуть"), &W::redo,
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});

    // Delete empties the selected cells of the grid; in a text field it deletes a character.
    clearCellsAction_ =
        addCommand(editMenu_, this, "clearCellsAction", QStringLiteral("Очистить ячейки"),
                   &W::clearSelectedCells, {QKeySequence(Qt::Key_Delete)});

    // The search bar over the grid: a code or a name.
    editMenu_->addSeparator();
    findAction_ = addCommand(editMenu_, this, "findAction", QStringLiteral("Найти…"),
                             [this] { searchBar_->open(); }, {QKeySequence::Find});
    findNextAction_ = addCommand(editMenu_, this, "findNextAction", QStringLiteral("Найти далее"),
                                 [this] { searchBar_->findNext(); }, {QKeySequence(Qt::Key_F3)});
    findPreviousAction_ =
        addCommand(editMenu_, this, "findPreviousAction", QStringLiteral("Найти ранее"),
                   [this] { searchBar_->findPrevious(); }, {QKeySequence(Qt::SHIFT | Qt::Key_F3)});

    // Commands of the register beyond the design's buttons.
    registerMenu_ = addMenu(bar, "registerMenu", QStringLiteral("РРО"));
    checkWriteAction_ = addCommand(registerMenu_, this, "checkWriteAction",
                                   QStringLiteral("Проверить запись"), &W::checkWrite);
    writeChangesAction_ = addCommand(registerMenu_, this, "writeChangesAction",
                                     QStringLiteral("Записать изменения"), &W::writeChanges);
    restoreAction_ = addCommand(registerMenu_, this, "restoreAction",
                                QStringLiteral("Восстановить из копии…"), &W::restoreFromBackup);
    registerMenu_->addSeparator();
    findRegistersAction_ = addCommand(registerMenu_, this, "findRegistersAction",
                                      QStringLiteral("Найти в сети…"), &W::findRegisters);

    // Not disabled while a command runs: the log is most wanted then.
    viewMenu_ = addMenu(bar, "viewMenu", QStringLiteral("Вид"));
    logWindowAction_ = addCommand(viewMenu_, this, "logWindowAction", QStringLiteral("Журнал"),
                                  &W::showLog, {QKeySequence(Qt::CTRL | Qt::Key_L)});
    logWindowAction_->setShortcutContext(Qt::ApplicationShortcut);

    settingsMenu_ = addMenu(bar, "settingsMenu", QStringLiteral("Настройка"));
    registerPcAction_ = addCommand(settingsMenu_, this, "registerPcAction",
                                   QStringLiteral("Регистрация ПК в РРО"), &W::registerPc);
    unregisterPcAction_ = addCommand(settingsMenu_, this, "unregisterPcAction",
                                     QStringLiteral("Отмена Регистрации"), &W::unregisterPc);
    registerPasswordAction_ = addCommand(settingsMenu_, this, "registerPasswordAction",
                                         QStringLiteral("Пароль РРО…"), &W::setRegisterPassword);

    helpMenu_ = addMenu(bar, "helpMenu", QStringLiteral("Справка"));
    connectionHelpAction_ =
        addCommand(helpMenu_, this, "connectionHelpAction", QStringLiteral("Подключение"),
                   &W::showConnectionHelp, {QKeySequence(Qt::Key_F1)});
    registerErrorsAction_ = addCommand(helpMenu_, this, "registerErrorsAction",
                                       QStringLiteral("Ошибки РРО"), &W::showRegisterErrors);
    developerPageAction_ = addCommand(helpMenu_, this, "developerPageAction",
                                      QStringLiteral("О разработчике"), &W::openDeveloperPage);
    aboutAction_ =
        addCommand(helpMenu_, this, "aboutAction", QStringLiteral("О программе"), &W::showAbout);

    // Esc stops a running register command wherever the focus is in the program's windows.
    cancelAction_ = addCommand(this, this, "cancelAction", QStringLiteral("Отмена"),
                               &W::cancelCommand, {QKeySequence(Qt::Key_Escape)});
    cancelAction_->setShortcutContext(Qt::ApplicationShortcut);
    cancelAction_->setEnabled(false);

    // F10 opens the menu bar at its first menu, as on other Linux desktops.
    openMenuBarAction_ = addCommand(this, this, "openMenuBarAction", QStringLiteral("Меню"),
                                    &W::openMenuBar, {QKeySequence(Qt::Key_F10)});

    gridMenu_ = new QMenu(this);
    gridMenu_->setObjectName(QStringLiteral("gridMenu"));
    gridCopyAction_ = addCommand(gridMenu_, this, "gridCopyAction", QStringLiteral("Копировать"),
                                 &W::copySelection, {QKeySequence::Copy});
    gridPasteAction_ = addCommand(gridMenu_, this, "gridPasteAction", QStringLiteral("Вставить"),
                                  &W::pasteClipboard, {QKeySequence::Paste});
    gridClearAction_ =
        addCommand(gridMenu_, this, "gridClearAction", QStringLiteral("Очистить"), &W::clearItems);
    // Shown in the menu; the keys themselves are the window's (the edit menu's).
    for (QAction* action : {gridCopyAction_, gridPasteAction_})
        action->setShortcutContext(Qt::WidgetShortcut);
    itemGrid_->setPopupMenu(gridMenu_);

    // The client area has the design's size; the menu bar comes on top of it.
    resize(kClientSize.width(), kClientSize.height() + bar->sizeHint().height());
}

void MainWindow::wireCommands() {
    connect(connectButton_, &QPushButton::clicked, this, &MainWindow::connectToRegister);
    connect(readButton_, &QPushButton::clicked, this, &MainWindow::readTable);
    connect(writeButton_, &QPushButton::clicked, this, &MainWindow::writeTable);
    connect(deleteAllButton_, &QPushButton::clicked, this, &MainWindow::deleteAll);
    connect(addressEdit_, &QLineEdit::returnPressed, this, &MainWindow::connectToRegister);
    connect(addressEdit_, &QLineEdit::textChanged, this, &MainWindow::forgetRegister);
    connect(addressHistoryButton_, &QToolButton::clicked, this, &MainWindow::showAddressHistory);
    itemGrid_->setHistory(&state_->history);
    connect(itemGrid_, &ItemGrid::edited, this, &MainWindow::updateUndoActions);
    updateUndoActions();

    for (QWidget* control : std::initializer_list<QWidget*>{
             connectButton_, readButton_, deleteAllButton_, writeButton_, addressHistoryButton_})
        runner_->guard(control);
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
