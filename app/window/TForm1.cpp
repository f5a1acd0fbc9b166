#include "app/window/TForm1.h"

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

using namespace korslenta;

namespace {

// The design's widths; start-up then widens the name column.
constexpr int kDesignColumnWidths[ItemTable::kDefaultColCount] = {64, 64, 64, 64, 46, 64, 64, 64};
constexpr int kNameColumnWidth = 300;

}  // namespace

TForm1::TForm1(WindowOptions options, QWidget* parent)
    : QMainWindow(parent), options_(std::move(options)), state_(std::make_unique<FormState>()) {
    // Remembered once: prog.ini and the help pages stay where the program was started, whatever
    // folder a file dialog visits later.
    if (options_.startDir.isEmpty()) options_.startDir = QDir::currentPath();
    if (!options_.messageBox) options_.messageBox = modalMessageBox();
    if (!options_.openUrl) options_.openUrl = desktopUrlOpener();
    state_->startDir = options_.startDir;

    setWindowTitle(kWindowCaption);
    buildControls();
    buildMenus();
    ui_ = std::make_unique<WindowUi>(WindowWidgets{this, RichEdit1, Label1, Label2, Label3, edt1},
                                     options_.messageBox);
    runner_ = std::make_unique<CommandRunner>(*ui_);
    wireCommands();
    arrangeTabOrder();
    FormCreate();
}

// The controls go first: the grid's model reads the table, which the state below owns.
TForm1::~TForm1() {
    delete surface_;
}

CommandContext TForm1::context() {
    return CommandContext{*ui_, state_->table, state_->link};
}

void TForm1::runCommand(const std::function<void()>& command) {
    runner_->run(command);
    if (closePending_ && !runner_->running()) {
        closePending_ = false;
        close();
    }
}

void TForm1::FormCreate() {
    ui_->log(QStringLiteral("запуск программы"));
    for (int col = 0; col < ItemTable::kDefaultColCount; ++col)
        StringGrid1->setColumnWidth(col, kDesignColumnWidths[col]);
    StringGrid1->setColumnWidth(1, kNameColumnWidth);
    appendHeaders(state_->table);
    edt1->setText(readAddress(state_->startDir));
}

void TForm1::FormClose() {
    try {
        writeAddress(state_->startDir, edt1->text());
    } catch (const std::exception& e) {
        // The address is lost for the next start; the user is told, and the window still closes.
        ui_->messageBox(QString::fromUtf8(e.what()), kCaptionError);
    }
    options_.openUrl(QUrl(QString::fromUtf8(build::kDeveloperUrl)));
}

void TForm1::FormClick() {
    state_->table.setEditing(false);
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (runner_->running()) {  // a command that lets events through is still at work
        closePending_ = true;
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TForm1::showEvent(QShowEvent* event) {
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

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == surface_ && event->type() == QEvent::MouseButtonPress) FormClick();
    return QMainWindow::eventFilter(watched, event);
}
