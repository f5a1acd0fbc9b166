// The program's main window.
//
// The window was first laid out in a form designer, and its texts, bug reports and older notes
// use the designer's names. This table is the one place that maps them to ours; nothing else in
// the tree uses them.
//
// | Designer name             | Our name                                 | Menu text, caption     |
// |---------------------------|------------------------------------------|------------------------|
// | Unit1, TForm1, Form1      | MainWindow, its one instance in main()   | the window's caption   |
// | FormCreate                | startUp                                  |                        |
// | FormClose                 | saveAddressAndOpenDeveloperPage          |                        |
// | FormClick                 | switchEditingOff                         |                        |
// | edt1                      | addressEdit                              | the address            |
// | (none)                    | addressHistoryButton, showAddressHistory | the registers reached  |
// | Label1                    | modelLabel                               | "Марка", the model     |
// | Label2                    | counterLabel                             | "0", the counter       |
// | Label3                    | serialLabel                              | the serial number      |
// | подключить                | connectButton                            | "подключить"           |
// | подключитьClick           | connectToRegister                        |                        |
// | считать                   | readButton                               | "Считать"              |
// | считатьClick              | readTable                                |                        |
// | Записать                  | writeButton                              | "Записать"             |
// | ЗаписатьClick             | writeTable                               |                        |
// | Button3                   | deleteAllButton                          | "Удалить всё"          |
// | Button3Click              | deleteAll                                |                        |
// | StringGrid1               | itemGrid (ItemGrid)                      | the item table         |
// | StringGrid1Click          | ItemGrid::currentChanged                 | editing on             |
// | StringGrid1SetEditText    | ItemTableModel::setData                  | the pending edit       |
// | StringGrid1KeyPress       | applyTypingRules (table/)                | the typing rules       |
// | StringGrid1DrawCell       | CellDelegate::paint                      | the edit marks         |
// | StringGrid1MouseUp        | ItemGrid::mouseReleaseEvent              | the context menu       |
// | EditedCol, EditedRow      | ItemTable::editedCol, editedRow          |                        |
// | RichEdit1                 | logPane (LogPane)                        | the log                |
// | MainMenu1                 | menuBar()                                |                        |
// | N1                        | barMarkAction                            | "                      |
// | N2                        | fileMenu                                 | "Файл"                 |
// | N4, N4Click               | openWorkbookAction, openWorkbook         | "Открыть"              |
// | N5, N5Click               | saveWorkbookAction, saveWorkbook         | "Сохранить"            |
// | N6, N6Click               | exitAction, close                        | "Выход"                |
// | (none)                    | recentMenu, fillRecentMenu, openFile     | "Недавние"             |
// | N3                        | editMenu                                 | "Правка"               |
// | N7, N7Click               | copyAction, copySelection                | "Копировать"           |
// | N8, N8Click               | pasteAction, pasteClipboard              | "Вставить"             |
// | N9, N9Click               | clearAction, clearItems                  | "Очистить"             |
// | N21, N21Click             | undoAction, undo                         | "Отменить"             |
// | (none)                    | clearCellsAction, clearSelectedCells     | "Очистить ячейки", Del |
// | (none)                    | findAction, searchBar (SearchBar)        | "Найти…", Ctrl+F       |
// | (none)                    | findNextAction, findPreviousAction       | "Найти далее", F3      |
// | PopupMenu1                | gridMenu                                 | context menu           |
// | N10, N10Click             | gridCopyAction, copySelection            | "Копировать"           |
// | N11, N11Click             | gridPasteAction, pasteClipboard          | "Вставить"             |
// | N12, N12Click             | gridClearAction, clearItems              | "Очистить"             |
// | N13                       | settingsMenu                             | "Настройка"            |
// | N15, N15Click             | registerPcAction, registerPc             | "Регистрация ПК в РРО" |
// | N16, N16Click             | unregisterPcAction, unregisterPc         | "Отмена Регистрации"   |
// | (none)                    | findRegistersAction, findRegisters       | "Найти в сети…"        |
// | N14                       | helpMenu                                 | "Справка"              |
// | N17, N17Click             | connectionHelpAction, showConnectionHelp | "Подключение"          |
// | N18, N18Click             | registerErrorsAction, showRegisterErrors | "Ошибки РРО"           |
// | N19, N19Click             | developerPageAction, openDeveloperPage   | "О разработчике"       |
// | N20, N20Click             | aboutAction, showAbout                   | "О программе"          |
// | dlgOpen1, dlgSave1        | openDialog, saveDialog                   |                        |
// | CopyByf, pasteByf         | copySelection, pasteClipboard            |                        |
// | ShellSortC                | sortRowsByNumber (table/)                |                        |
// | IdHTTP1, IdCookieManager1 | none: a client per command               |                        |
// | httpsetup, BaseUrl        | RegisterLink::newClient, baseUrl         |                        |
// | IdHTTP1Authorization      | authorizationForPost (register/)         |                        |
// | DecodeUtf8Pairs           | decodeUtf8Pairs (http/)                  |                        |
// | CellName                  | cellName (workbook/)                     |                        |
// | SaveGridToWorkbook        | saveGridToWorkbook (workbook/)           |                        |
// | LoadGridFromWorkbook      | loadWorkbook (workbook/)                 |                        |
//
// The object name (QObject::objectName) of each control, menu and action is its name in the
// middle column; the member that holds it adds a trailing underscore.
#pragma once

#include <QMainWindow>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

#include "app/credentials/CredentialStore.h"
#include "app/window/commands/WindowUi.h"
#include "app/window/dialogs/FileDialogSettings.h"
#include "app/window/help/PageOpener.h"
#include "app/window/registers/DiscoverDialog.h"
#include "http/Cancellation.h"
#include "register/RegisterLink.h"
#include "table/ItemTable.h"
#include "table/TableHistory.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSettings;
class QToolButton;

namespace korslenta {

class AddressHistory;
class CommandRunner;
class ItemGrid;
class SearchBar;
class LogFile;
class LogPane;
class LogWindow;
class UnsavedWork;

inline const QString kWindowCaption = QStringLiteral("Программирование РРО  КОРС-ЛЕНТА v1.0");
inline constexpr QSize kClientSize(828, 587);
// The labels' captions until a connect names the register.
inline const QString kModelCaption = QStringLiteral("Марка");
inline const QString kSampleSerial = QStringLiteral("ЗН12345678");

// What a window is started with; tests replace the boxes and the page opener.
struct WindowOptions {
    QString startDir;                // empty: the current directory at start-up
    MessageBoxFunction messageBox;   // empty: modal boxes
    QuestionFunction ask;            // empty: modal questions
    SaveQuestionFunction askToSave;  // empty: the modal "Сохранить изменения?"
    QString stateDir;   // empty: defaultStateFolder(), for the log file and the table not saved
    QString logFile;    // empty: korslenta.log in stateDir
    UrlOpener openUrl;  // empty: the desktop's opener
    QString userSettingsFile;  // empty: the user's settings of korslenta (the price lists'
                               // columns kept)
    // Each register's user and password; empty: the desktop's keyring (KeyringCredentialStore).
    std::shared_ptr<CredentialStore> credentials;
    // Where "Найти в сети…" looks; empty: the /24 networks of this PC (localNetworkRanges) on
    // port 80.
    std::function<DiscoverScope()> discoverScope;
};

// The window's own state: the item table and the register link (the base URL and the current
// client), and the directory where prog.ini and the help pages lie.
struct WindowState {
    ItemTable table;
    TableHistory history;  // the table-wide changes and the user's cell edits, for undo and redo
    RegisterLink link;
    QString startDir;
};

// The main window: the address, the labels, the command buttons, the item grid and the log pane.
// Each command is a member function that hands the work to the core; the commands of each group
// live in their own file (RegisterActions, SafetyActions, WorkbookActions, TableActions,
// HelpActions), and MainWindowLayout makes the controls and the menus, each menu command with its
// caption, object name, keys and member in one place.
class MainWindow : public QMainWindow {
public:
    explicit MainWindow(WindowOptions options = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    ItemTable& table() { return state_->table; }
    CommandUi& ui() { return *ui_; }

    // Every command runs through here: one at a time, failures reach the error box.
    void runCommand(const std::function<void()>& command);
    // Opens a workbook as "Открыть" does once the file is chosen (the command line, a drop, the
    // recent files).
    void openFile(const QString& fileName);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void wireCommands();
    void arrangeTabOrder();
    // A register command runs on a thread of its own (BackgroundCommand): meanwhile the window
    // paints, every control that starts a command is disabled, the cursor is busy, and Esc or
    // "Отмена" cancels the request at once. What the command does with the item table:
    enum class TableUse {
        None,     // nothing beyond switching editing off
        Reads,    // reads it (the grid is disabled, so nothing changes it meanwhile)
        Changes,  // replaces it: the command works on a copy that the table takes at the end
    };
    // `afterwards` runs on the GUI thread once the window's table holds the command's result.
    void runInBackground(TableUse use, const std::function<void(CommandContext&)>& command,
                         const std::function<void()>& afterwards = {});

    void cancelCommand();
    // Each register's credentials: set from the menu, asked for when the register refuses the
    // ones held, kept per register (credentials_, or for the run when not to be remembered).
    void setRegisterPassword();
    void takeCredentials();
    std::optional<Credentials> askCredentials(const QString& user, bool refused);
    void keepCredentials(const Credentials& credentials);
    QString registerKeyNow() const;
    // "РРО <адрес> (<серийный номер>)", the serial when a connect named it.
    QString registerName() const;
    QString knownSerial() const;
    // The address changed: the labels no longer name the register.
    void forgetRegister();
    // The counter shows the codes the table holds (after undo and redo).
    void countCodes();
    // The safety net: the plan of a write, a register put back from a backup.
    void checkWrite();
    void restoreFromBackup();
    void showLog();
    void startUp();
    void saveAddressAndOpenDeveloperPage();
    void switchEditingOff();

    // Registers at hand: the drop-down of the registers reached, each connect that named one and
    // each read joining it, and the search of this PC's networks.
    void showAddressHistory();
    void fillAddressHistoryMenu();
    void rememberRegister(const QString& address);
    void findRegisters();
    QString knownModel() const;

    // Register commands.
    void connectToRegister();
    void readTable();
    void writeTable();
    // "Записать изменения": the write of only the rows the register does not hold as they are.
    void writeChanges();
    // Either write, after the backup of the register's table.
    void writeRows(bool changedOnly);
    void deleteAll();
    void registerPc();
    void unregisterPc();
    // Workbook commands.
    void openWorkbook();
    void loadFile(const QString& fileName);
    void saveWorkbook();
    // The save dialog, then the save; false when the dialog was cancelled or the save failed.
    bool saveChosenWorkbook();
    // The last files opened or saved, newest first, kept in the user's settings.
    QStringList recentFiles() const;
    void rememberRecentFile(const QString& fileName);
    void fillRecentMenu();
    // Clipboard, clear and undo.
    void copySelection();
    void pasteClipboard();
    void clearItems();
    // Empties the texts and marks of the selected cells, as one step of the history.
    void clearSelectedCells();
    // Undo and redo. Each table-wide command records the table first (one line in its wrapper);
    // the step is dropped again when the command changed nothing. Cell edits are recorded by the
    // grid.
    [[nodiscard]] TableHistory::Step rememberTable();
    void undo();
    void redo();
    void updateUndoActions();
    // The table not saved: the questions before it is lost or replaced, and the table a window
    // left when it ended without closing, offered back once this window is shown.
    [[nodiscard]] bool mayCloseOverUnsavedTable();
    [[nodiscard]] bool mayReplaceUnsavedTable(const QString& question);
    void offerLeftTable();
    // Help.
    void showConnectionHelp();
    void showRegisterErrors();
    void openDeveloperPage();
    void showAbout();
    void openHelpPage(const QString& page);
    void openMenuBar();
    void followSurfaceSize();

    WindowOptions options_;
    std::unique_ptr<WindowState> state_;
    std::unique_ptr<WindowUi> ui_;
    std::unique_ptr<CommandRunner> runner_;
    std::unique_ptr<LogFile> logFile_;
    std::unique_ptr<QSettings> settings_;
    std::unique_ptr<AddressHistory> addressHistory_;
    std::unique_ptr<UnsavedWork> unsaved_;
    LogWindow* logWindow_ = nullptr;  // made when first opened
    bool centred_ = false;
    bool closePending_ = false;
    Cancellation cancellation_;
    std::shared_ptr<CredentialStore> credentials_;
    SessionCredentialStore runOnly_;  // given without "Запомнить": for this run
    Credentials defaultCredentials_;  // KORSLENTA_USER / KORSLENTA_PASSWORD
    bool rememberGiven_ = false;      // what the user gave last is to be remembered

    // Controls, in creation (stacking) order.
    QWidget* surface_ = nullptr;
    QLabel* modelLabel_ = nullptr;
    QLabel* counterLabel_ = nullptr;
    QLabel* serialLabel_ = nullptr;
    QPushButton* connectButton_ = nullptr;
    QPushButton* readButton_ = nullptr;
    LogPane* logPane_ = nullptr;
    ItemGrid* itemGrid_ = nullptr;
    QPushButton* deleteAllButton_ = nullptr;
    QPushButton* writeButton_ = nullptr;
    QLineEdit* addressEdit_ = nullptr;
    QToolButton* addressHistoryButton_ = nullptr;
    QMenu* addressHistoryMenu_ = nullptr;
    SearchBar* searchBar_ = nullptr;
    FileDialogSettings openDialog_;
    FileDialogSettings saveDialog_;
    FileDialogSettings restoreDialog_;

    // Menus.
    QAction* barMarkAction_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QAction* openWorkbookAction_ = nullptr;
    QAction* saveWorkbookAction_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QAction* exitAction_ = nullptr;
    QMenu* editMenu_ = nullptr;
    QAction* copyAction_ = nullptr;
    QAction* pasteAction_ = nullptr;
    QAction* clearAction_ = nullptr;
    QAction* clearCellsAction_ = nullptr;
    QAction* findAction_ = nullptr;
    QAction* findNextAction_ = nullptr;
    QAction* findPreviousAction_ = nullptr;
    QAction* undoAction_ = nullptr;
    QAction* redoAction_ = nullptr;
    QAction* writeChangesAction_ = nullptr;
    QMenu* settingsMenu_ = nullptr;
    QAction* registerPcAction_ = nullptr;
    QAction* unregisterPcAction_ = nullptr;
    QAction* registerPasswordAction_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QAction* connectionHelpAction_ = nullptr;
    QAction* registerErrorsAction_ = nullptr;
    QAction* developerPageAction_ = nullptr;
    QAction* aboutAction_ = nullptr;
    QMenu* registerMenu_ = nullptr;
    QAction* checkWriteAction_ = nullptr;
    QAction* restoreAction_ = nullptr;
    QAction* findRegistersAction_ = nullptr;
    QMenu* viewMenu_ = nullptr;
    QAction* logWindowAction_ = nullptr;
    QAction* cancelAction_ = nullptr;
    QAction* openMenuBarAction_ = nullptr;
    QMenu* gridMenu_ = nullptr;
    QAction* gridCopyAction_ = nullptr;
    QAction* gridPasteAction_ = nullptr;
    QAction* gridClearAction_ = nullptr;
};

}  // namespace korslenta
