#pragma once

#include <QMainWindow>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

#include "app/window/FileDialogSettings.h"
#include "app/window/LogPane.h"
#include "app/window/PageOpener.h"
#include "app/window/WindowUi.h"
#include "register/RegisterLink.h"
#include "table/ItemTable.h"
#include "table/TableHistory.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;

namespace korslenta {

class CommandRunner;
class ItemGrid;

inline const QString kWindowCaption = QStringLiteral("Программирование РРО  КОРС-ЛЕНТА v1.0");
inline constexpr QSize kClientSize(828, 587);

// What a window is started with; tests replace the boxes and the page opener.
struct WindowOptions {
    QString startDir;               // empty: the current directory at start-up
    MessageBoxFunction messageBox;  // empty: modal boxes
    UrlOpener openUrl;              // empty: the desktop's opener
};

// The window's own state: the item table and the register link (BaseUrl and the current
// client), and the directory where prog.ini and the help pages lie.
struct FormState {
    ItemTable table;
    TableHistory history;  // the table before its last reads, imports, pastes and clears
    RegisterLink link;
    QString startDir;
};

}  // namespace korslenta

// The main window. Its controls are members under their design names; each command is a member
// function that hands the work to the core (the wiring lives in the Form*Commands files).
// Handlers with Cyrillic names are plain member functions: they are connected by pointer.
class TForm1 : public QMainWindow {
public:
    explicit TForm1(korslenta::WindowOptions options = {}, QWidget* parent = nullptr);
    ~TForm1() override;

    // Controls and menus, in the design's order.
    QPushButton* подключить = nullptr;
    QPushButton* считать = nullptr;
    korslenta::LogPane* RichEdit1 = nullptr;
    korslenta::ItemGrid* StringGrid1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Записать = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QAction* N1 = nullptr;
    QMenu* N2 = nullptr;
    QMenu* N3 = nullptr;
    QAction *N4 = nullptr, *N5 = nullptr, *N6 = nullptr;
    QAction *N7 = nullptr, *N8 = nullptr, *N9 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction *N10 = nullptr, *N11 = nullptr, *N12 = nullptr;
    QMenu* N13 = nullptr;
    korslenta::FileDialogSettings dlgOpen1;
    korslenta::FileDialogSettings dlgSave1;
    QLineEdit* edt1 = nullptr;
    QMenu* N14 = nullptr;
    QAction *N15 = nullptr, *N16 = nullptr, *N17 = nullptr, *N18 = nullptr, *N19 = nullptr,
            *N20 = nullptr;
    QAction* N21 = nullptr;  // "Отменить", after the design's items of "Правка"

    korslenta::FormState& state() { return *state_; }
    korslenta::CommandUi& ui() { return *ui_; }

    // Every command runs through here: one at a time, failures reach the error box.
    void runCommand(const std::function<void()>& command);

    // Register commands.
    void подключитьClick();
    void считатьClick();
    void ЗаписатьClick();
    void Button3Click();
    void N15Click();
    void N16Click();
    // Workbook commands.
    void N4Click();
    void N5Click();
    // Clipboard, clear and the numeric row sort.
    void CopyByf();
    void pasteByf();
    void N9Click();
    void ShellSortC(int Cols, int startInd, int endInd);
    // Undo of table-wide changes: each such command records the table first (one line in its
    // wrapper); the step is dropped again when the command changed nothing.
    [[nodiscard]] korslenta::TableHistory::Step rememberTable();
    void N21Click();
    // Help and exit.
    void N6Click();
    void N17Click();
    void N18Click();
    void N19Click();
    void N20Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void wireCommands();
    void wireGridKeys();
    void arrangeTabOrder();
    void FormCreate();
    void FormClose();
    void FormClick();
    korslenta::CommandContext context();

    korslenta::WindowOptions options_;
    std::unique_ptr<korslenta::FormState> state_;
    std::unique_ptr<korslenta::WindowUi> ui_;
    std::unique_ptr<korslenta::CommandRunner> runner_;
    QWidget* surface_ = nullptr;
    bool centred_ = false;
    bool closePending_ = false;
};
